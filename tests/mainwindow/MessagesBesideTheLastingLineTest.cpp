// The status bar's messages beside its lasting line: a render's failure and why a wire was
// refused can be read whole in the windows users have (800 px wide and up), and once such a
// message has ended the lasting line is back as it was.

#include "WindowUser.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "app/UnrestoredLinksText.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"

#include <QApplication>
#include <QLabel>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <tuple>

namespace MainWindowTest {
namespace {

class MessagesBesideTheLastingLine : public WindowUser
{
protected:
    QStatusBar* bar() const { return window->statusBar(); }
    QWidget* line() const { return window->findChild<QWidget*>(QStringLiteral("lastingMessage")); }
    QLabel* lineText() const { return window->findChild<QLabel*>(QStringLiteral("lastingMessageText")); }

    // A step that could not give back a dozen links: a line longer than the bar at any width.
    void tellLinksLost()
    {
        QList<KelNodes::UnrestoredLink> links;
        for (int i = 0; i < 12; ++i) {
            KelNodes::UnrestoredLink link;
            link.fromNode = QStringLiteral("Blur %1 of a long chain of blurs").arg(i);
            link.fromTerminal = QStringLiteral("out");
            link.toNode = QStringLiteral("Frame %1 of a long chain of frames").arg(i);
            link.toTerminal = QStringLiteral("in");
            links.append(link);
        }
        UnrestoredLinksText::tell(core(), QStringLiteral("Not every link came back."), links);
        ASSERT_FALSE(window->lastingMessage().isEmpty());
    }

    // Where the bar's own widgets end on the right: its size grip, or its right margin (as
    // QStatusBar lays itself out).
    int barRight() const
    {
        auto* grip = bar()->findChild<QSizeGrip*>();
        return grip && grip->isVisible() ? grip->x() : bar()->width() - 12;
    }

    // The width the bar paints its message in: from its left margin to the lasting line when
    // that shows, else to its own right end.
    int messageRoom() const
    {
        int right = barRight();
        if (QWidget* shown = line(); shown && shown->isVisible())
            right = std::min(right, shown->x() - 2);
        return right - 6;
    }

    // Delivers what a change set off until the bar's layout is at rest: bounded by rounds of the
    // event loop, not by a clock.
    void settleLayout()
    {
        auto layout = [this] {
            return std::make_tuple(line()->isVisible(), line()->geometry(), lineText()->text(), messageRoom());
        };
        for (int round = 0; round < 50; ++round) {
            const auto before = layout();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (layout() == before)
                return;
        }
        ADD_FAILURE() << "the status bar never came to rest";
    }

    // The bar's message, beside the lasting line, can be read whole: painted whole wherever the
    // bar is wide enough for it at all, and else held whole by the bar's tool tip.
    void expectReadable(QString const& message)
    {
        ASSERT_FALSE(message.isEmpty());
        ASSERT_EQ(bar()->currentMessage(), message);
        ASSERT_NO_FATAL_FAILURE(settleLayout());
        QString oneLine = message;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const int needed = bar()->fontMetrics().horizontalAdvance(oneLine);
        if (needed <= barRight() - 6) {
            EXPECT_GE(messageRoom(), needed) << "a message of " << needed << " pixels in a bar of " << bar()->width()
                                             << ": " << message.toStdString();
        } else {
            EXPECT_EQ(bar()->toolTip().toStdString(), message.toStdString()) << "a message wider than the bar";
        }
        EXPECT_EQ(window->lastingMessage(), lasting) << "the lasting line is kept while the message shows";
    }

    struct LineShown
    {
        bool visible = false;
        int width = 0;
        QString text;
    };
    LineShown lineShown()
    {
        settleLayout();
        return {line()->isVisible(), line()->width(), lineText()->text()};
    }

    void expectLineBack(LineShown const& before)
    {
        const LineShown now = lineShown();
        EXPECT_TRUE(now.visible) << "the lasting line did not come back";
        EXPECT_EQ(now.width, before.width);
        EXPECT_EQ(now.text.toStdString(), before.text.toStdString());
        EXPECT_EQ(window->lastingMessage(), lasting);
    }

    QString lasting;
};

TEST_F(MessagesBesideTheLastingLine, ARenderFailureAndARefusedWireAreReadWholeAndTheLineComesBackAfter)
{
    KelNGObject* object = addInversion(QStringLiteral("Inverted"));
    ASSERT_NE(object, nullptr);
    auto* graph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(object->graph());
    ASSERT_NE(graph, nullptr);
    pressGraphView();
    clickRow(object);
    finishRenders();
    ASSERT_TRUE(core()->renderer()->completedSucceeded());
    ASSERT_NO_FATAL_FAILURE(tellLinksLost());
    lasting = window->lastingMessage();
    ASSERT_NE(line(), nullptr);
    ASSERT_NE(lineText(), nullptr);

    for (int width : {800, 1024, 1366}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        finishRenders();
        bar()->clearMessage();
        const LineShown before = lineShown();
        ASSERT_TRUE(before.visible);
        ASSERT_GT(before.width, 0);

        // Without its Inversion the Filtered Image has no colour: the render fails and says why.
        KelNodes::Node* inversion = nodeOfType(object, QStringLiteral("operator.inversion"));
        ASSERT_NE(inversion, nullptr);
        window->deleteNodeFromGraphView(nullptr, inversion);
        finishRenders();
        ASSERT_FALSE(core()->renderer()->completedSucceeded());
        const QString failure = bar()->currentMessage();
        ASSERT_TRUE(failure.startsWith(QStringLiteral("Rendering failed or canceled: the input RGB terminal")))
            << failure.toStdString();
        {
            SCOPED_TRACE("a render's failure");
            ASSERT_NO_FATAL_FAILURE(expectReadable(failure));
        }
        // Undo brings the Inversion back; the picture it renders ends the message.
        undoInWindow();
        finishRenders();
        ASSERT_TRUE(core()->renderer()->completedSucceeded());
        ASSERT_EQ(bar()->currentMessage().toStdString(), "");
        {
            SCOPED_TRACE("after the render's failure");
            expectLineBack(before);
        }

        // The picture's colour drawn onto its alpha: refused, and the bar says why.
        dragWire(atTerminal(graph->sourceNode(), QStringLiteral("rgb")),
                 atTerminal(graph->destinationNode(), QStringLiteral("alpha")));
        finishRenders();
        ASSERT_FALSE(graph->sourceNode()->getTerminal(QStringLiteral("rgb"))->isConnectedTo(
            graph->destinationNode()->getTerminal(QStringLiteral("alpha"))));
        const QString refusal = bar()->currentMessage();
        ASSERT_TRUE(refusal.contains(QStringLiteral("\"Original Image\""))) << refusal.toStdString();
        {
            SCOPED_TRACE("a refused wire");
            ASSERT_NO_FATAL_FAILURE(expectReadable(refusal));
        }
        // The pointer leaving a menu's entry ends the message, as it ends the entry's tip.
        QStatusTipEvent left{QString()};
        QApplication::sendEvent(window.get(), &left);
        ASSERT_EQ(bar()->currentMessage().toStdString(), "");
        {
            SCOPED_TRACE("after the refused wire");
            expectLineBack(before);
        }

        // Wider than the bar: no layout shows it whole.
        window->statusBarShowMessage(QStringLiteral("Rendering failed or canceled: ")
                                     + QStringLiteral("a reason of many words ").repeated(40));
        {
            SCOPED_TRACE("a message wider than the bar");
            ASSERT_NO_FATAL_FAILURE(expectReadable(bar()->currentMessage()));
        }
        bar()->clearMessage();
        {
            SCOPED_TRACE("after the message wider than the bar");
            expectLineBack(before);
        }
    }
}

} // namespace
} // namespace MainWindowTest
