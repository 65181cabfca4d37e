// A wire refused because no kind would serve every link of the nodes it joins is refused in words
// that name the terminals weighed: the reader that cannot be served and what feeds it, or the two
// readers that take no kind in common and the node that can give only one of them.

#include "EffectTestSupport.h"

#include "effects/VyxNodeGraph.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QImage>

#include <gtest/gtest.h>

using KelNodes::Node;
using KelNodes::Terminal;

namespace {

Terminal* wordsEnd(Node* node, char const* name)
{
    return node->getTerminal(QString::fromLatin1(name));
}

// The words of a refused wire, after checking that it was refused and changed nothing.
std::string refusedWords(KelVyxNodes::VyxNodeGraph& root, Terminal* output, Terminal* input)
{
    const QString before = EffectTest::wiring(&root).join(QLatin1Char('\n'));
    const QString why = input->refusal(output);
    EXPECT_EQ(output->refusal(input).toStdString(), why.toStdString()) << "drawn from the output, told otherwise";
    EXPECT_NE(output->connect(input), 0) << "taken";
    EXPECT_EQ(EffectTest::wiring(&root).join(QLatin1Char('\n')).toStdString(), before.toStdString());
    return why.toStdString();
}

} // namespace

TEST(RefusalWords, TwoReadersOfAConvertedChannelThatTakeNoKindInCommonAreNamed)
{
    const QImage photo = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    KelVyxNodes::VyxNodeGraph root;
    ASSERT_EQ(root.setUp(&photo), 0);
    // Convert 3D to 1D offers its channel and its colour, so either reader alone is served: the
    // Sharpen feeds a Blur into the picture's colour, and would feed an Emboss into its alpha.
    Node* convert = root.addNode(QStringLiteral("operator.convert3dto1d"), -1);
    Node* sharpen = root.addNode(QStringLiteral("operator.sharpen"), -1);
    Node* blur = root.addNode(QStringLiteral("operator.blur"), -1);
    Node* emboss = root.addNode(QStringLiteral("operator.emboss"), -1);
    ASSERT_TRUE(convert && sharpen && blur && emboss);
    Node* picture = root.destinationNode();
    wordsEnd(picture, "alpha")->disconnectAll();
    ASSERT_EQ(wordsEnd(root.sourceNode(), "rgb")->connect(wordsEnd(convert, "rgb")), 0);
    ASSERT_EQ(wordsEnd(convert, "out")->connect(wordsEnd(sharpen, "in")), 0);
    ASSERT_EQ(wordsEnd(sharpen, "out")->connect(wordsEnd(blur, "in")), 0);
    ASSERT_EQ(wordsEnd(blur, "out")->connect(wordsEnd(picture, "rgb")), 0);
    ASSERT_EQ(wordsEnd(emboss, "out")->connect(wordsEnd(picture, "alpha")), 0);
    EXPECT_EQ(refusedWords(root, wordsEnd(sharpen, "out"), wordsEnd(emboss, "in")),
              "\"Filtered Image\" (alpha) takes one channel and \"Filtered Image\" (rgb) takes colour, and "
              "\"Sharpen\" can give only one of them.");
    // The other way round, the Emboss fed first, the alpha's wire is refused naming its ends.
    wordsEnd(picture, "alpha")->disconnectAll();
    ASSERT_EQ(wordsEnd(sharpen, "out")->connect(wordsEnd(emboss, "in")), 0);
    EXPECT_EQ(refusedWords(root, wordsEnd(emboss, "out"), wordsEnd(picture, "alpha")),
              "\"Emboss\" (out) gives colour, and \"Filtered Image\" (alpha) takes one channel.");
}

TEST(RefusalWords, AReaderTheSourceCannotServeIsNamedWithTheSource)
{
    const QImage photo = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    KelVyxNodes::VyxNodeGraph root;
    ASSERT_EQ(root.setUp(&photo), 0);
    Node* blur = root.addNode(QStringLiteral("operator.blur"), -1);
    Node* levels = root.addNode(QStringLiteral("operator.levels"), -1);
    ASSERT_TRUE(blur && levels);
    Node* picture = root.destinationNode();
    wordsEnd(picture, "alpha")->disconnectAll();
    // Through two nodes: the Levels reads what the Blur carries.
    ASSERT_EQ(wordsEnd(blur, "out")->connect(wordsEnd(levels, "source")), 0);
    ASSERT_EQ(wordsEnd(levels, "out")->connect(wordsEnd(picture, "alpha")), 0);
    EXPECT_EQ(refusedWords(root, wordsEnd(root.sourceNode(), "rgb"), wordsEnd(blur, "in")),
              "\"Original Image\" (rgb) gives colour, and \"Filtered Image\" (alpha), which would read it through "
              "\"Levels\", takes one channel.");
    // Dropped on the Levels' own input in place of the Blur's wire: the same words from either end.
    EXPECT_EQ(refusedWords(root, wordsEnd(root.sourceNode(), "rgb"), wordsEnd(levels, "source")),
              "\"Original Image\" (rgb) gives colour, and \"Filtered Image\" (alpha), which would read it through "
              "\"Levels\", takes one channel.");
    // The matte is taken.
    EXPECT_EQ(wordsEnd(root.sourceNode(), "alpha")->connect(wordsEnd(blur, "in")), 0);
}

// Two nodes of one name in the effect: the words tell which one a refusal means, by an input of
// its own and what feeds it, or else by what it feeds, or else by the order they were added in.
TEST(RefusalWords, TwoLevelsOfTheSameNameAreToldApart)
{
    const QImage photo = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    KelVyxNodes::VyxNodeGraph root;
    ASSERT_EQ(root.setUp(&photo), 0);
    Node* inversion = root.addNode(QStringLiteral("operator.inversion"), -1);
    Node* first = root.addNode(QStringLiteral("operator.levels"), -1);
    Node* second = root.addNode(QStringLiteral("operator.levels"), -1);
    ASSERT_TRUE(inversion && first && second);
    Node* picture = root.destinationNode();
    wordsEnd(picture, "alpha")->disconnectAll();
    ASSERT_EQ(wordsEnd(root.sourceNode(), "rgb")->connect(wordsEnd(inversion, "inRgb")), 0);
    ASSERT_EQ(wordsEnd(root.sourceNode(), "rgb")->connect(wordsEnd(first, "source")), 0);
    ASSERT_EQ(wordsEnd(inversion, "outRgb")->connect(wordsEnd(second, "source")), 0);
    const std::string ofFirst = refusedWords(root, wordsEnd(first, "out"), wordsEnd(picture, "alpha"));
    const std::string ofSecond = refusedWords(root, wordsEnd(second, "out"), wordsEnd(picture, "alpha"));
    EXPECT_NE(ofFirst, ofSecond);
    EXPECT_EQ(ofFirst, "\"Levels\" (out) [its (source) fed by \"Original Image\" (rgb)] gives colour, and \"Filtered "
                       "Image\" (alpha) takes one channel.");
    EXPECT_EQ(ofSecond, "\"Levels\" (out) [its (source) fed by \"Inversion\" (outRgb)] gives colour, and \"Filtered "
                        "Image\" (alpha) takes one channel.");

    // Fed alike: told apart by what they feed, and the one that feeds nothing by its order.
    ASSERT_EQ(wordsEnd(root.sourceNode(), "rgb")->connect(wordsEnd(second, "source")), 0);
    ASSERT_EQ(wordsEnd(first, "out")->connect(wordsEnd(picture, "rgb")), 0);
    const std::string fedAlikeFirst = refusedWords(root, wordsEnd(first, "out"), wordsEnd(picture, "alpha"));
    const std::string fedAlikeSecond = refusedWords(root, wordsEnd(second, "out"), wordsEnd(picture, "alpha"));
    EXPECT_EQ(fedAlikeFirst, "\"Levels\" (out) [feeding \"Filtered Image\" (rgb)] gives colour, and \"Filtered Image\" "
                             "(alpha) takes one channel.");
    EXPECT_EQ(fedAlikeSecond, "\"Levels\" (out) [number 2 of 2 added] gives colour, and \"Filtered Image\" (alpha) "
                              "takes one channel.");
}

// Two Blends both read the photo, one on its foreground, the other on its background beside an
// Inversion on its foreground: that the photo feeds a Blend holds of both, which input it feeds
// does not. Each mark holds of its Blend and not of the other.
TEST(RefusalWords, TwoBlendsReadingThePhotoOnDifferentInputsAreToldApart)
{
    const QImage photo = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    KelVyxNodes::VyxNodeGraph root;
    ASSERT_EQ(root.setUp(&photo), 0);
    Node* inversion = root.addNode(QStringLiteral("operator.inversion"), -1);
    Node* first = root.addNode(QStringLiteral("operator.blend"), -1);
    Node* second = root.addNode(QStringLiteral("operator.blend"), -1);
    ASSERT_TRUE(inversion && first && second);
    Node* picture = root.destinationNode();
    Terminal* photoColour = wordsEnd(root.sourceNode(), "rgb");
    wordsEnd(picture, "alpha")->disconnectAll();
    ASSERT_EQ(photoColour->connect(wordsEnd(inversion, "inRgb")), 0);
    ASSERT_EQ(photoColour->connect(wordsEnd(first, "foreground")), 0);
    ASSERT_EQ(wordsEnd(inversion, "outRgb")->connect(wordsEnd(second, "foreground")), 0);
    ASSERT_EQ(photoColour->connect(wordsEnd(second, "background")), 0);
    const std::string ofFirst = refusedWords(root, wordsEnd(first, "rgb"), wordsEnd(picture, "alpha"));
    const std::string ofSecond = refusedWords(root, wordsEnd(second, "rgb"), wordsEnd(picture, "alpha"));
    EXPECT_NE(ofFirst, ofSecond);
    EXPECT_EQ(ofFirst, "\"Blend\" (rgb) [its (foreground) fed by \"Original Image\" (rgb)] gives colour, and \"Filtered "
                       "Image\" (alpha) takes one channel.");
    EXPECT_EQ(ofSecond, "\"Blend\" (rgb) [its (foreground) fed by \"Inversion\" (outRgb)] gives colour, and \"Filtered "
                        "Image\" (alpha) takes one channel.");
    // Neither mark holds of the other Blend.
    EXPECT_FALSE(photoColour->isConnectedTo(wordsEnd(second, "foreground")));
    EXPECT_FALSE(wordsEnd(inversion, "outRgb")->isConnectedTo(wordsEnd(first, "foreground")));

    // The first reads the Inversion on its foreground and the photo on its background, as the
    // second does: placed alike, they are told by the order they were added in.
    ASSERT_EQ(wordsEnd(inversion, "outRgb")->connect(wordsEnd(first, "foreground")), 0);
    ASSERT_EQ(photoColour->connect(wordsEnd(first, "background")), 0);
    EXPECT_EQ(refusedWords(root, wordsEnd(first, "rgb"), wordsEnd(picture, "alpha")),
              "\"Blend\" (rgb) [number 1 of 2 added] gives colour, and \"Filtered Image\" (alpha) takes one channel.");
    EXPECT_EQ(refusedWords(root, wordsEnd(second, "rgb"), wordsEnd(picture, "alpha")),
              "\"Blend\" (rgb) [number 2 of 2 added] gives colour, and \"Filtered Image\" (alpha) takes one channel.");
}
