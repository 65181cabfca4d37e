// Why a wire or a node drop was refused is told once: the user's next step of any kind (a
// picture picked, another frame, another effect's row clicked) forgets it, whether it comes at
// once or after every render has ended, and no render after the step shows it again.

#include "WindowUser.h"

#include "app/KelNGObject.h"
#include "app/TwCore.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QDir>
#include <QImage>
#include <QStatusBar>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace MainWindowTest {
namespace RefusalForgottenWindow {

using KelNodes::Node;
using KelVyxNodes::VyxNodeGraph;

class RefusalForgotten : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        for (int i = 0; i < 2; ++i) {
            QImage picture(24, 16, QImage::Format_ARGB32);
            picture.fill(i == 0 ? 0xC0336699u : 0xFF996633u);
            pictures << dir.filePath(QStringLiteral("picked-%1.png").arg(i));
            ASSERT_TRUE(picture.save(pictures.last()));
        }
        pressGraphView();
    }

    std::string shown() const { return window->statusBar()->currentMessage().toStdString(); }

    // A new project of two effects, the nested one shown in the node-graph view (a drop leaves
    // its node where it was let go), every render ended and the bar empty.
    void showNest()
    {
        discardingEveryEdit([this] { EXPECT_TRUE(window->on_actionNew_triggered()); });
        other = addConstEffect(QStringLiteral("Tone"));
        nest = addNestEffect(QStringLiteral("Nest"));
        ASSERT_TRUE(other && nest);
        graph = dynamic_cast<VyxNodeGraph*>(nest->graph());
        ASSERT_NE(graph, nullptr);
        reader = inner = nullptr;
        for (Node* node : graph->nodes()) {
            if (node->name() == QLatin1String("Reader"))
                reader = node;
            else if (node->name() == QLatin1String("Inner"))
                inner = node;
        }
        ASSERT_TRUE(reader && inner);
        clickRow(nest);
        ASSERT_EQ(window->objectEditorGraphView()->graph(), nest->graph());
        finishRenders();
        window->statusBar()->clearMessage();
    }

    // Reader's picture into Inner, which Reader reads: a loop. The words, as the bar shows them.
    std::string refuseWire()
    {
        dragWire(atTerminal(reader, QStringLiteral("outRgb")), atTerminal(inner, QStringLiteral("rgbIn")));
        const std::string words = shown();
        EXPECT_NE(words.find("loop"), std::string::npos) << words;
        return words;
    }

    // Reader dropped into Inner, whose picture it reads.
    std::string refuseDrop()
    {
        EXPECT_TRUE(dragNodeOnto(reader, inner));
        EXPECT_EQ(reader->parentGraph(), static_cast<KelNodes::NodeGraph*>(graph));
        const std::string words = shown();
        EXPECT_NE(words.find("was not moved into"), std::string::npos) << words;
        return words;
    }

    KelNGObject* other = nullptr;
    KelNGObject* nest = nullptr;
    VyxNodeGraph* graph = nullptr;
    Node* reader = nullptr;
    Node* inner = nullptr;
    QStringList pictures;
};

TEST_F(RefusalForgotten, ARefusedWiresOrDropsWordsNeverComeBackAfterTheNextStep)
{
    int picked = 0;
    const std::vector<std::pair<char const*, std::function<void()>>> steps{
        {"a picture picked", [&] { window->imageChangedInBrowser(pictures.at(picked++ % 2)); }},
        {"a frame changed", [this] { goTo(shownFrame() == 1 ? 2 : 1); }},
        {"another effect's row clicked", [this] { clickRow(other); }},
    };
    const std::vector<std::pair<char const*, std::function<std::string()>>> refusals{
        {"a refused wire", [this] { return refuseWire(); }},
        {"a refused drop", [this] { return refuseDrop(); }},
    };
    for (auto const& [refused, refuse] : refusals) {
        for (auto const& [what, step] : steps) {
            for (bool rendersEnded : {false, true}) {
                SCOPED_TRACE(std::string(refused) + ", then " + what + (rendersEnded ? " after every render ended" : " at once"));
                ASSERT_NO_FATAL_FAILURE(showNest());
                const std::string words = refuse();
                ASSERT_FALSE(words.empty()) << "the status bar does not say why";
                if (rendersEnded) {
                    finishRenders();
                    EXPECT_EQ(shown(), words) << "told once, after the render the step set off";
                }
                step();
                settle();
                EXPECT_EQ(shown().find(words), std::string::npos) << "still told after the next step: " << shown();
                finishRenders();
                EXPECT_EQ(shown().find(words), std::string::npos) << "told again after the next step's render: " << shown();
                // A later render, of an edit outside the window's steps, brings nothing back either.
                core()->start();
                finishRenders();
                EXPECT_EQ(shown().find(words), std::string::npos) << "told again by a later render: " << shown();
            }
        }
    }
}

} // namespace RefusalForgottenWindow
} // namespace MainWindowTest
