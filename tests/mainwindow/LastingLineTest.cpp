// The status bar's lasting line (what a step or an Open could not give back) leaves the bar's
// other messages room to be read, and goes with its project at File > New and at the Open of
// another.

#include "MainWindowFixture.h"

#include "app/HostileFiles.h"

#include "app/TwCore.h"
#include "app/UnrestoredLinksText.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "nodes/NodeGraph.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

namespace MainWindowTest {
namespace {

class LastingLine : public MainWindowFixture
{
protected:
    // A line naming `count` links, as a step that could not give them back tells it.
    void tellLinksLost(int count)
    {
        QList<KelNodes::UnrestoredLink> links;
        for (int i = 0; i < count; ++i) {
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

    QWidget* line() const { return window->findChild<QWidget*>(QStringLiteral("lastingMessage")); }

    // The width the status bar paints its current message in: from its left margin to the first
    // permanent widget shown, as QStatusBar lays it out.
    int messageWidth() const
    {
        QStatusBar* bar = window->statusBar();
        int right = bar->width() - 12;
        if (QWidget* shown = line(); shown && shown->isVisible())
            right = std::min(right, shown->x() - 2);
        return right - 6;
    }

    // Every message the bar was given since the line showed is there whole, beside the line.
    void expectReadable(QString const& message)
    {
        QStatusBar* bar = window->statusBar();
        ASSERT_EQ(bar->currentMessage(), message);
        const int needed = bar->fontMetrics().horizontalAdvance(message);
        // The bar lays itself out again once the events of the change are delivered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return messageWidth() >= needed; }, 5000))
            << messageWidth() << " pixels for a message of " << needed;
        QWidget* shown = line();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible()) << "the line stays beside the message";
        EXPECT_GT(shown->width(), 0);
    }

    QString writeProject(QString const& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(HostileFiles::stackedProject(1, 3, false, HostileFiles::blurNode())) <= 0)
            return QString();
        return path;
    }
};

TEST_F(LastingLine, TheBarsOtherMessagesStayReadableBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // One link, and more than a bar's width of them.
    for (int links : {1, 12}) {
        SCOPED_TRACE(links);
        ASSERT_NO_FATAL_FAILURE(tellLinksLost(links));
        const QString lasting = window->lastingMessage();

        // A render's failure, a refused step's reason and a menu's tip, as the window shows them.
        const QString failure = QStringLiteral("The picture could not be rendered: the input RGB terminal is not connected.");
        window->statusBarShowMessage(failure);
        ASSERT_NO_FATAL_FAILURE(expectReadable(failure));
        QStatusTipEvent tip(window->form()->actionNew->statusTip().isEmpty()
                                ? QStringLiteral("Starts a new project")
                                : window->form()->actionNew->statusTip());
        QApplication::sendEvent(window.get(), &tip);
        ASSERT_NO_FATAL_FAILURE(expectReadable(tip.tip()));

        // Narrower, the window still gives the message its share.
        window->resize(700, 600);
        window->statusBarShowMessage(QStringLiteral("Rendering frame 12."));
        ASSERT_NO_FATAL_FAILURE(expectReadable(QStringLiteral("Rendering frame 12.")));
        window->resize(1400, 900);

        // The line itself is whole where it is kept: in its tool tip and what the window reports.
        EXPECT_EQ(window->lastingMessage(), lasting);
        auto* text = window->findChild<QLabel*>(QStringLiteral("lastingMessageText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->toolTip().contains(QStringLiteral("Not every link came back."))) << text->toolTip().toStdString();
    }
}

TEST_F(LastingLine, GoesWithItsProjectAtNewAndAtTheOpenOfAnother)
{
    ASSERT_NO_FATAL_FAILURE(showWindow());
    const QString path = writeProject(QStringLiteral("another project.vyxsg"));
    ASSERT_FALSE(path.isEmpty());

    ASSERT_NO_FATAL_FAILURE(tellLinksLost(1));
    core()->setModified(false);
    ASSERT_TRUE(window->on_actionNew_triggered());
    settle();
    EXPECT_EQ(window->lastingMessage().toStdString(), "") << "File > New";
    ASSERT_NE(line(), nullptr);
    EXPECT_FALSE(line()->isVisible());

    ASSERT_NO_FATAL_FAILURE(tellLinksLost(2));
    core()->setModified(false);
    QString openPath = path;
    window->openNodeGraph(core()->rootGraph(), openPath);
    settle();
    ASSERT_EQ(core()->objectList().size(), 1) << "the other project opened";
    EXPECT_EQ(window->lastingMessage().toStdString(), "") << "the Open of another project";
    EXPECT_FALSE(line()->isVisible());

    // A file that cannot be opened costs the open project nothing, its line included.
    ASSERT_NO_FATAL_FAILURE(tellLinksLost(1));
    const QString shown = window->lastingMessage();
    QString missing = dir.filePath(QStringLiteral("missing.vyxsg"));
    answerMessageBox(QMessageBox::Ok);
    window->openNodeGraph(core()->rootGraph(), missing);
    settle();
    EXPECT_EQ(window->lastingMessage(), shown);
    EXPECT_TRUE(line()->isVisible());
}

} // namespace
} // namespace MainWindowTest
