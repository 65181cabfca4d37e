// Threshold's description tells how to threshold one channel with the two converters; followed
// as written, with the converters as they come but for the settings it names, the channel gets
// its step at the threshold.

#include "effects/EffectTestSupport.h"
#include "effects/VyxNodeGraph.h"
#include "effects/color/ColorChannel.h"
#include "effects/color/NodeThreshold.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "params/HelpItem.h"
#include "params/ListItem.h"
#include "params/ParameterContainer.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using KelNodes::Node;
using KelVyxNodes::VyxNodeGraph;

namespace {

// The setting the description names for a converter, as "<b>Convert 1D to 3D</b> (<b>Input
// value:</b> Value)": sets it on the node. Nothing named: the node stays as it comes.
void followSetting(QString const& text, QString const& converter, Node* node)
{
    const QRegularExpression named(QRegularExpression::escape(QStringLiteral("<b>") + converter + QStringLiteral("</b>"))
                                   + QStringLiteral(R"( \(<b>(Input|Output) value:</b> (\w+)\))"));
    const QRegularExpressionMatch match = named.match(text);
    if (!match.hasMatch())
        return;
    const QString key = match.captured(1).toLower();
    KelUtils::ListItem const* items = KelVyxNodes::colorChannelItems();
    for (int i = 0; i < KelVyxNodes::ColorChannelCount; ++i) {
        if (items[i].name == match.captured(2)) {
            ASSERT_EQ(node->paramContainer()->setListParam(key, items[i].id), 0) << key.toStdString();
            return;
        }
    }
    ADD_FAILURE() << "the description names a choice the converter does not have: " << match.captured(2).toStdString();
}

} // namespace

TEST(ThresholdRecipe, OneChannelThroughTheConvertersAsTheDescriptionSaysStepsAtTheThreshold)
{
    // The channel: the picture's alpha, a ramp 0..255 from left to right.
    const QImage ramp = EffectTest::makeTranslucentGradientImage(256, 2, 0, 1, 0);
    VyxNodeGraph root;
    ASSERT_EQ(root.setUp(&ramp), 0);
    Node* toColour = root.addNode(QStringLiteral("operator.convert1dto3d"), -1);
    Node* threshold = root.addNode(QStringLiteral("operator.threshold"), -1);
    Node* toChannel = root.addNode(QStringLiteral("operator.convert3dto1d"), -1);
    ASSERT_TRUE(toColour && threshold && toChannel);
    const QString text = threshold->paramContainer()->helpItem()->text;
    ASSERT_TRUE(text.contains(QStringLiteral("<b>Convert 1D to 3D</b>"))) << text.toStdString();
    ASSERT_TRUE(text.contains(QStringLiteral("<b>Convert 3D to 1D</b>"))) << text.toStdString();
    ASSERT_NO_FATAL_FAILURE(followSetting(text, QStringLiteral("Convert 1D to 3D"), toColour));
    ASSERT_NO_FATAL_FAILURE(followSetting(text, QStringLiteral("Convert 3D to 1D"), toChannel));

    Node* picture = root.destinationNode();
    picture->getTerminal(QStringLiteral("alpha"))->disconnectAll();
    ASSERT_EQ(root.sourceNode()->getTerminal(QStringLiteral("alpha"))->connect(toColour->getTerminal(QStringLiteral("in"))), 0);
    ASSERT_EQ(toColour->getTerminal(QStringLiteral("rgb"))->connect(threshold->getTerminal(QStringLiteral("source"))), 0);
    ASSERT_EQ(threshold->getTerminal(QStringLiteral("out"))->connect(toChannel->getTerminal(QStringLiteral("rgb"))), 0);
    ASSERT_EQ(toChannel->getTerminal(QStringLiteral("out"))->connect(picture->getTerminal(QStringLiteral("alpha"))), 0);

    const QImage matte = EffectTest::renderedPicture(root, &ramp);
    ASSERT_FALSE(matte.isNull());
    // Threshold 50 (as it comes): below half brightness transparent, from it on opaque.
    for (int y = 0; y < matte.height(); ++y) {
        for (int x = 0; x < matte.width(); ++x)
            ASSERT_EQ(qAlpha(matte.pixel(x, y)), x < 128 ? 0 : 255) << "at " << x << "," << y;
    }
}
