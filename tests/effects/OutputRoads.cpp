#include "OutputRoads.h"

#include "EffectTestSupport.h"
#include "RekindingTypes.h"

#include "effects/BaseGeneratorNode.h"
#include "effects/GeneratorLookup.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "effects/color/NodeConvert3Dto1D.h"
#include "nodes/NodeDescriptor.h"
#include "nodes/Terminal.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

using KelNodes::Node;
using KelNodes::Terminal;
using KelVyxNodes::BaseGeneratorNode;
using KelVyxNodes::VyxNodeGraph;

namespace OutputRoads {

namespace {

// The three roads to the same two links.
enum class Road { PictureFirst, WireFirst, DroppedOnALink };

struct Ends
{
    bool made = false;
    QString wiring;
    QImage picture; // null where the node does not render unfed (an Equalize)
    unsigned int carried = 0; // what the re-kinding node reads
    unsigned int offered = 0; // what a reader finds behind the output, and what its mask or the Part gives
};

QImage const& testPicture()
{
    static const QImage picture = EffectTest::makeTranslucentGradientImage(5, 4, 70, 31, 13);
    return picture;
}

// A node's own terminals, in order (a graph's list holds its members' too).
QList<Terminal*> ownOutputs(Node* node)
{
    QList<Terminal*> outputs;
    for (Terminal* t : node->terminalList()) {
        if (t->hostNode() == node && t->isOutput())
            outputs.append(t);
    }
    return outputs;
}

// Whether the effect's own source stands for a node of `type`; the picture gives nothing.
bool isSource(KelNodes::NodeDescriptor const* type)
{
    return type->typeUuid == KelVyxNodes::NodeOriginalImage::m_descriptor.typeUuid;
}

bool isPicture(KelNodes::NodeDescriptor const* type)
{
    return type->typeUuid == KelVyxNodes::NodeFilteredImage::m_descriptor.typeUuid;
}

// What a reader that takes either kind may read behind `output`: a kind it finds a generator of
// there, among those the mask shows and the colour Convert 3D to 1D also offers as its one
// channel built into a colour.
unsigned int offeredBehind(Terminal const* output)
{
    const bool convert = dynamic_cast<KelVyxNodes::NodeConvert3Dto1D const*>(output->hostNode()) != nullptr;
    const unsigned int given = (output->outputMask() & 6u) | (convert ? 4u : 0u);
    const unsigned int found = (KelVyxNodes::findGenerator3D(output) ? 4u : 0u) | (KelVyxNodes::findGenerator1D(output) ? 2u : 0u);
    return given & found;
}

Ends take(KelNodes::NodeDescriptor const* type, int outputIndex, QString const& readerType, QString const& pictureInput, Road road)
{
    Ends ends;
    VyxNodeGraph root;
    EXPECT_EQ(root.setUp(&testPicture()), 0);
    Node* node = isSource(type) ? root.sourceNode() : root.addNode(type->typeId, -1);
    auto* reader = dynamic_cast<BaseGeneratorNode*>(root.addNode(readerType, -1));
    if (!node || !reader) {
        ADD_FAILURE() << "no node of " << (node ? readerType : type->typeId).toStdString();
        return ends;
    }
    Terminal* output = ownOutputs(node).value(outputIndex);
    Terminal* input = reader->inputTerminal();
    Terminal* readerOutput = reader->outputTerminal();
    Terminal* picture = root.destinationNode()->getTerminal(pictureInput);
    ends.offered = offeredBehind(output);
    switch (road) {
    case Road::PictureFirst:
        readerOutput->connect(picture);
        output->connect(input);
        break;
    case Road::WireFirst:
        output->connect(input);
        readerOutput->connect(picture);
        break;
    case Road::DroppedOnALink:
        // The source's end of the kind the picture's input takes: both links stand before the drop.
        EXPECT_EQ(root.sourceNode()->getTerminal(pictureInput)->connect(input), 0);
        EXPECT_EQ(readerOutput->connect(picture), 0);
        output->connect(input);
        break;
    }
    ends.made = output->isConnectedTo(input) && readerOutput->isConnectedTo(picture);
    ends.carried = (reader->toBase3DGenerator() ? 4u : 0u) | (reader->toBase1DGenerator() ? 2u : 0u);
    ends.wiring = EffectTest::wiring(&root).join(QLatin1Char('\n'));
    ends.picture = EffectTest::renderedPicture(root, &testPicture());
    return ends;
}

} // namespace

int expectWeighedAlike(KelNodes::NodeDescriptor const* type)
{
    if (!type || isPicture(type))
        return 0;
    int outputs = 0;
    {
        VyxNodeGraph root;
        EXPECT_EQ(root.setUp(&testPicture()), 0);
        Node* node = isSource(type) ? root.sourceNode() : root.addNode(type->typeId, -1);
        if (!node) {
            ADD_FAILURE() << "no node of " << type->typeId.toStdString();
            return 0;
        }
        outputs = int(ownOutputs(node).size());
    }
    // The re-kinding types that read an input.
    const QStringList readers = RekindingTypes::withInversion().mid(0, 6);
    int weighed = 0;
    for (int o = 0; o < outputs; ++o) {
        for (QString const& readerType : readers) {
            for (QString const& pictureInput : {QStringLiteral("rgb"), QStringLiteral("alpha")}) {
                SCOPED_TRACE(QStringLiteral("output %1 of %2 into %3, which feeds the picture's %4")
                                 .arg(o).arg(type->typeId, readerType, pictureInput).toStdString());
                const Ends first = take(type, o, readerType, pictureInput, Road::PictureFirst);
                const Ends second = take(type, o, readerType, pictureInput, Road::WireFirst);
                const Ends dropped = take(type, o, readerType, pictureInput, Road::DroppedOnALink);
                ++weighed;
                const unsigned int pictureTakes = pictureInput == QLatin1String("rgb") ? 4u : 2u;
                EXPECT_EQ(first.made, (first.offered & pictureTakes) != 0)
                    << "offered " << first.offered << ", the picture takes " << pictureTakes;
                EXPECT_EQ(second.made, first.made) << "drawn into the free input first";
                EXPECT_EQ(dropped.made, first.made) << "dropped on the input's link";
                if (!first.made || !second.made || !dropped.made)
                    continue;
                EXPECT_EQ(first.carried, pictureTakes) << "the node reads what the picture does not take";
                EXPECT_EQ(first.carried & ~first.offered, 0u) << "the node reads what the output does not offer";
                EXPECT_EQ(second.wiring.toStdString(), first.wiring.toStdString());
                EXPECT_EQ(dropped.wiring.toStdString(), first.wiring.toStdString());
                EXPECT_TRUE(second.picture == first.picture && dropped.picture == first.picture) << "the pictures differ";
            }
        }
    }
    return weighed;
}

} // namespace OutputRoads
