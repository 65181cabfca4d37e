// An effect's eye is switched at once and takes no undo step: Undo and Redo of an older edit of
// the effect's keys give back the keys, and the eye stays as the user left it since.

#include "WindowUser.h"

#include "ui_ProjectBrowser.h"

#include "app/KelNGObject.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "mainwindow/TwProjectBrowser.h"
#include "nodeui/KelTimeline.h"
#include "params/IParameterContainer.h"
#include "style/KelStyleConfig.h"

#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

namespace MainWindowTest {
namespace {

class EyeThroughHistory : public WindowUser
{
protected:
    void SetUp() override
    {
        WindowUser::SetUp();
        effect = addConstEffect(QStringLiteral("Tone"));
        ASSERT_NE(effect, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickRow(effect));
        // The ruler holds the effect's own keys.
        ASSERT_EQ(timeline->selectedContainer(), effect->graph()->paramContainer());
    }

    QTreeWidget* effectRows() const { return window->projectBrowser()->form()->treeWidget; }

    void clickEye()
    {
        QTreeWidget* rows = effectRows();
        const QRect cell = rows->visualItemRect(effect->projectBrowserItem);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows->columnViewportPosition(0) + rows->columnWidth(0) / 2, cell.center().y()));
        settle();
    }

    // What the render reads: the effect is passed by while its eye is closed.
    bool eyeOpenInProject() const
    {
        return effect->graph()->paramContainer()->getIntParam(QStringLiteral("disable"), 0) == 0;
    }

    bool rowShowsEye(char const* key) const
    {
        QPixmap const expected = KelStyleConfig::instance()->value<QPixmap>(QString::fromLatin1(key));
        QIcon const shown = effect->projectBrowserItem->icon(0);
        return !expected.isNull() && shown.pixmap(expected.size()).toImage() == expected.toImage();
    }

    void expectEye(bool open, char const* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(eyeOpenInProject(), open);
        EXPECT_TRUE(rowShowsEye(open ? "visible" : "invisible"));
    }

    QList<int> effectKeys() const { return effect->graph()->paramContainer()->keyframes(); }

    // A key added at frame 10 and dragged to 20 along the ruler; the frame stays 10.
    void keyAddedAndDragged()
    {
        ASSERT_NO_FATAL_FAILURE(goTo(10));
        ASSERT_TRUE(clickTimelineButton("addKeyframeTB"));
        ASSERT_TRUE(dragKey(10, 20));
        ASSERT_EQ(effectKeys(), QList<int>{20});
        ASSERT_EQ(shownFrame(), 10);
    }

    KelNGObject* effect = nullptr;
};

TEST_F(EyeThroughHistory, AnEyeClosedAfterAnUndoneKeyDragStaysClosedThroughRedoAndUndo)
{
    ASSERT_NO_FATAL_FAILURE(keyAddedAndDragged());
    ASSERT_NO_FATAL_FAILURE(undoInWindow());
    ASSERT_EQ(effectKeys(), QList<int>{10});
    clickEye();
    ASSERT_FALSE(eyeOpenInProject());

    ASSERT_NO_FATAL_FAILURE(redoInWindow());
    EXPECT_EQ(effectKeys(), QList<int>{20});
    expectEye(false, "after Redo");

    ASSERT_NO_FATAL_FAILURE(undoInWindow());
    EXPECT_EQ(effectKeys(), QList<int>{10});
    expectEye(false, "after Undo again");
}

TEST_F(EyeThroughHistory, AnEyeOpenedAfterAKeyDragStaysOpenThroughUndoAndRedo)
{
    clickEye();
    ASSERT_FALSE(eyeOpenInProject());
    ASSERT_NO_FATAL_FAILURE(keyAddedAndDragged());
    clickEye();
    ASSERT_TRUE(eyeOpenInProject());

    ASSERT_NO_FATAL_FAILURE(undoInWindow());
    EXPECT_EQ(effectKeys(), QList<int>{10});
    expectEye(true, "after Undo");

    ASSERT_NO_FATAL_FAILURE(redoInWindow());
    EXPECT_EQ(effectKeys(), QList<int>{20});
    expectEye(true, "after Redo");
}

} // namespace
} // namespace MainWindowTest
