// Why a wire or a node drop was refused is told once: the user's next step of any kind (a
// picture picked, another frame, another effect's row clicked) forgets it, whether it comes at
// once or after every render has ended, and no render after the step shows it again. The frames
// of a playing timeline are no step of the user's: the words stay while it plays, on every look,
// until the user's own next step.

#include "WindowUser.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "nodeui/KelTimeline.h"
#include "nodeui/KelTimelinePlayer.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QDir>
#include <QImage>
#include <QStatusBar>
#include <QTest>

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

// The player's frames handed to the timeline as the player hands them, one at a time, each
// looked at once it and its render are through, and then the player itself running, looked at
// with every frame, every render's progress and every render's end: the words are shown on
// every look, and go with the user's own next step.
TEST_F(RefusalForgotten, ARefusedWiresWordsStayWhileTheTimelinePlays)
{
    KelTimeline* timeline = window->timeline();
    // Every look, taken right after the window has handled a frame.
    std::vector<std::string> looks;
    QObject::connect(core(), &TwCore::frameChanged, window.get(), [&] { looks.push_back(shown()); });
    // And, while the player runs, after it has handled a render's progress or end.
    std::vector<std::string> renderLooks;
    bool looking = false;
    QObject::connect(core()->renderer(), &Renderer::progress, window.get(), [&] {
        if (looking)
            renderLooks.push_back(shown());
    });
    QObject::connect(core(), &TwCore::finished, window.get(), [&] {
        if (looking)
            renderLooks.push_back(shown());
    });

    ASSERT_NO_FATAL_FAILURE(showNest());
    std::string words = refuseWire();
    ASSERT_FALSE(words.empty()) << "the status bar does not say why";
    for (int frame = 1; frame <= 12; ++frame) {
        emit timeline->setCurrentFrameSignal(frame);
        ASSERT_EQ(looks.size(), size_t(frame)) << "the player's frame did not reach the window";
        EXPECT_EQ(looks.back(), words) << "at the player's frame " << frame;
        finishRenders();
        EXPECT_EQ(shown(), words) << "once the render of the player's frame " << frame << " ended";
    }
    goTo(3);
    settle();
    EXPECT_EQ(shown().find(words), std::string::npos) << "still told after the user went to a frame: " << shown();

    // The player running, looping over the frames, until it has shown a dozen.
    ASSERT_NO_FATAL_FAILURE(showNest());
    words = refuseWire();
    ASSERT_FALSE(words.empty());
    looks.clear();
    KelTimelinePlayer* player = timeline->player();
    KelTimelinePlayer::Settings loop;
    loop.first = 0;
    loop.end = 20;
    loop.duration = 500;
    looking = true;
    player->play(loop);
    ASSERT_TRUE(player->isPlaying());
    for (int waited = 0; waited < 6000 && (looks.size() < 12 || renderLooks.size() < 12); ++waited)
        QTest::qWait(10);
    timeline->stopPlayback();
    finishRenders();
    looking = false;
    ASSERT_GE(looks.size(), 12u) << "the player showed too few frames";
    ASSERT_GE(renderLooks.size(), 12u) << "the frames rendered too seldom";
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_EQ(looks.at(i), words) << "at the player's frame number " << i + 1;
    for (size_t i = 0; i < renderLooks.size(); ++i)
        EXPECT_EQ(renderLooks.at(i), words) << "at the render's message number " << i + 1;
    EXPECT_EQ(shown(), words) << "once the player stopped";
    clickRow(other);
    settle();
    EXPECT_EQ(shown().find(words), std::string::npos) << "still told after another effect's row was clicked: " << shown();
}

} // namespace RefusalForgottenWindow
} // namespace MainWindowTest
