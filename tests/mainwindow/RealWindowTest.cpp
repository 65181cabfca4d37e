// The main window as a user sees it on a real (virtual) X server: keyboard focus and shortcuts,
// the focus passed on as the page holding it hides, and the title bar the window paints itself.
// Registered under Xvfb as "mainwindow_real_window"; on the offscreen platform these tests are
// skipped.

#include "MainWindowFixture.h"
#include "MessageBoxes.h"
#include "ParameterObject.h"

#include "app/KelNGObject.h"
#include "app/KelTemplate.h"
#include "app/StoragePaths.h"
#include "app/TemplateEditor.h"
#include "app/TwCore.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwMainWindow.h"
#include "mainwindow/TwObjectEditor.h"
#include "mainwindow/TwProjectBrowser.h"
#include "mainwindow/TwObjectSettings.h"
#include "nodes/Node.h"
#include "nodes/Terminal.h"
#include "nodeui/KelNGNode.h"
#include "nodeui/KelNGNodeGraphView.h"
#include "style/KelStyle.h"
#include "ui_MainWindow.h"
#include "ui_ObjectEditor.h"
#include "ui_ProjectBrowser.h"
#include "ui_TemplateEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QUuid>

namespace MainWindowTest {
namespace {

class RealWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real window (runs under Xvfb)";
        // The application's own style, as start-up installs it before the window exists.
        QApplication::setStyle(new KelStyle);
        MainWindowFixture::SetUp();
        window->resize(1100, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        MainWindowFixture::TearDown();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    }

    QTreeWidget* projectTree() const { return window->projectBrowser()->form()->treeWidget; }

    QComboBox* opacityBox(KelNGObject* object) const
    {
        return qobject_cast<QComboBox*>(projectTree()->itemWidget(object->projectBrowserItem, 3));
    }

    // The window's undo shortcut, typed wherever the focus is.
    void pressUndo()
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        settle();
    }

    // What the screen shows of the window's menu bar, where the window paints its title.
    QImage titleBarOnScreen() const
    {
        QMenuBar* bar = window->menuBar();
        return window->screen()
            ->grabWindow(window->winId(), bar->x(), bar->y(), bar->width(), bar->height())
            .toImage();
    }
};

TEST_F(RealWindow, UndoKeysReachTheWindowFromAnOpacityBox)
{
    const struct
    {
        const char* name;
        bool typeAndReturn; // else the box only takes the focus
    } cases[] = {{"typed value and Return", true}, {"focus left in the box", false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        KelNGObject* object = addInversion(QStringLiteral("Soft"));
        settle();
        QComboBox* box = opacityBox(object);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        // The box's line edit passes its focus on to the box.
        box->lineEdit()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }, 5000));
        if (c.typeAndReturn) {
            box->lineEdit()->selectAll();
            QTest::keyClicks(box, QStringLiteral("50%"));
            QTest::keyClick(box, Qt::Key_Return);
            settle();
            EXPECT_EQ(TwObjectSettings::opacity(object->graph()), 50);
            EXPECT_EQ(QApplication::focusWidget(), projectTree());
            // The next change, "+": an empty filter, a step of its own.
            window->projectBrowser()->form()->addNewEmptyFilter->click();
            settle();
        } else {
            core()->undoStack()->push(new QUndoCommand(QStringLiteral("Step")));
        }
        const int index = core()->undoStack()->index();
        ASSERT_GT(index, 0);
        pressUndo();
        EXPECT_EQ(core()->undoStack()->index(), index - 1);
        discardProject();
    }
}

TEST_F(RealWindow, UndoAndRedoKeysReachTheWindowFromEveryParameterEditor)
{
    ParameterObject made = addParameterObject(core(), QStringLiteral("Keys"));
    ASSERT_NE(made.object, nullptr);
    core()->setSelectedObject(made.object);
    window->projectBrowser()->dynamicObjectSettingsFor(made.object);
    settle();
    QUndoStack* stack = core()->undoStack();
    for (KelUtils::Parameter* parameter : std::as_const(made.parameters)) {
        QWidget* editor = importantEditor(window.get(), parameter);
        ASSERT_NE(editor, nullptr);
        SCOPED_TRACE(editor->metaObject()->className());
        ASSERT_TRUE(editor->isVisible());
        stack->push(new QUndoCommand(QStringLiteral("Step")));
        const int index = stack->index();
        editor->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }, 5000));
        pressUndo();
        EXPECT_EQ(stack->index(), index - 1) << "Ctrl+Z is the window's Undo";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        EXPECT_EQ(stack->index(), index) << "Ctrl+Shift+Z is the window's Redo";
    }
    discardProject();
}

// Ctrl+Q typed into the active window asks about the edited project, as the File menu's Exit does.
TEST_F(RealWindow, CtrlQAsksAboutTheEditedProjectAndQuitsOnDiscard)
{
    addInversion(QStringLiteral("Edited"));
    settle();
    {
        MessageBoxes answers({QMessageBox::Cancel});
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        settle();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts.first().contains(QStringLiteral("\"Untitled\" has been modified")))
            << answers.texts.first().toStdString();
        EXPECT_TRUE(window->isVisible());
    }
    // Without a window manager nothing hands the activation back once the question closes.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    MessageBoxes answers({QMessageBox::Discard});
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_EQ(answers.texts.size(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(RealWindow, TitleBarShowsANewTitleWithoutWaitingForThePointer)
{
    // What the screen shows once the window has finished painting.
    QImage before = titleBarOnScreen();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(100);
            const QImage now = titleBarOnScreen();
            const bool still = now == before;
            before = now;
            return still;
        },
        10000));
    window->setWindowTitle(QStringLiteral("Vyx-Solenne - Harbour at Dusk[*]"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return titleBarOnScreen() != before; }, 5000))
        << "the title bar still shows the old title";
}

// An effect holding a Split fed nothing, with a template of its own named after it.
struct SplitEffect
{
    KelNGObject* object = nullptr;
    KelVyxNodes::VyxNodeGraph* graph = nullptr;
    KelNodes::Node* split = nullptr;
    QString uuid;
};

SplitEffect addSplitEffect(TwCore* core, QString const& name)
{
    SplitEffect made;
    core->cancelRender();
    made.graph = core->rootGraph()->addSubGraph(-1);
    made.graph->setName(name);
    made.graph->setUp(core->sourceImage(), nullptr, nullptr, false);
    made.split = made.graph->addNode(QStringLiteral("operator.split"), -1);
    made.object = core->addObjectFromNodeGraph(made.graph);
    if (!made.split || !made.object)
        return made;
    KelTemplate* objectTemplate = made.object->getValidTemplate();
    made.uuid = QUuid::createUuid().toString();
    objectTemplate->setName(name);
    objectTemplate->setUuid(made.uuid);
    objectTemplate->setTags(name + QStringLiteral(" tags"));
    return made;
}

// Where the node-graph view shows the terminal.
QPoint atTerminal(KelNGNodeGraphView* view, KelNodes::Node* node, QString const& name)
{
    KelNGNode* item = KelNGNode::itemOf(node);
    KelNodes::Terminal* terminal = node->getTerminal(name);
    if (!item || !terminal)
        return QPoint(-1, -1);
    return view->mapFromScene(item->rectForTerminal(terminal).center());
}

void clickOn(QWidget* widget, QPoint at)
{
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Opening the Template tab hides the node-graph view a click gave the focus: the focus passes on,
// past the rows' boxes, and the tab shows, renames and saves the effect the lists highlight.
TEST_F(RealWindow, TemplateTabShowsRenamesAndSavesTheHighlightedEffectAfterSaveAsAWireUndoAndRedo)
{
    // Room for the graph under the object rows.
    window->resize(1260, 780);
    window->form()->actionNodeGraphView->trigger();
    settle();
    SplitEffect const first = addSplitEffect(core(), QStringLiteral("First"));
    SplitEffect const second = addSplitEffect(core(), QStringLiteral("Second"));
    auto removeTemplates = qScopeGuard([&] {
        for (SplitEffect const* effect : {&first, &second}) {
            QFile::remove(StoragePaths::objectTemplatePath(effect->uuid));
            QFile::remove(StoragePaths::objectIconPath(effect->uuid));
        }
    });
    ASSERT_TRUE(first.object && first.split && second.object && second.split);
    settle();
    Ui::ObjectEditor* editor = window->objectEditor()->form();
    QTreeWidget* rows = editor->treeWidget;
    ASSERT_TRUE(rows->isVisible());
    clickOn(rows->viewport(), QPoint(rows->columnViewportPosition(1) + 10,
                                     rows->visualItemRect(second.object->objectEditorItem).center().y()));
    settle();
    ASSERT_EQ(core()->selectedObject(), second.object);

    QSettings().setValue(QStringLiteral("lastProjectLocation"), dir.path());
    const QString project = dir.filePath(QStringLiteral("two effects.vyxsg"));
    answerFileDialog(project);
    window->form()->actionSaveAs->trigger();
    settle();
    ASSERT_TRUE(QFile::exists(project));
    // A window manager hands the activation back once the dialog closes.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The wire drawn by hand: the press gives the view the focus.
    KelNGNodeGraphView* view = window->objectEditorGraphView();
    ASSERT_EQ(view->graph(), static_cast<KelNodes::NodeGraph*>(second.graph));
    const QPoint from = atTerminal(view, second.graph->sourceNode(), QStringLiteral("rgb"));
    const QPoint to = atTerminal(view, second.split, QStringLiteral("rgb"));
    QWidget* viewport = view->viewport();
    ASSERT_TRUE(viewport->rect().contains(from) && viewport->rect().contains(to))
        << "the terminals lie outside the view of " << viewport->width() << "x" << viewport->height();
    QTest::mouseMove(viewport, from);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    settle();
    ASSERT_TRUE(second.split->getTerminal(QStringLiteral("rgb"))->isConnectedTo(
        second.graph->sourceNode()->getTerminal(QStringLiteral("rgb"))));
    ASSERT_EQ(QApplication::focusWidget(), view);

    ASSERT_TRUE(window->undoAction()->isEnabled());
    window->undoAction()->trigger();
    settle();
    ASSERT_TRUE(window->redoAction()->isEnabled());
    window->redoAction()->trigger();
    settle();

    QTabBar* tabs = editor->tabWidget->tabBar();
    clickOn(tabs, tabs->tabRect(editor->tabWidget->indexOf(editor->templateTab)).center());
    settle();
    ASSERT_EQ(editor->tabWidget->currentWidget(), editor->templateTab);
    EXPECT_EQ(core()->selectedObject(), second.object);
    EXPECT_EQ(rows->currentItem(), second.object->objectEditorItem);
    EXPECT_EQ(window->projectBrowser()->form()->treeWidget->currentItem(),
              second.object->projectBrowserItem);
    TemplateEditor* templateEditor = window->objectEditor()->templateEditor();
    EXPECT_EQ(templateEditor->object(), second.object);
    Ui::TemplateEditor* fields = templateEditor->form();
    EXPECT_EQ(fields->descriptionNameEdit->text(), "Second");
    EXPECT_EQ(fields->descriptionTagsEdit->text(), "Second tags");
    EXPECT_EQ(fields->descriptionUUIDLabel->text(), second.uuid);

    QLineEdit* name = fields->descriptionNameEdit;
    clickOn(name, name->rect().center());
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Second Look"));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(TwObjectSettings::displayName(second.object), "Second Look");
    EXPECT_EQ(TwObjectSettings::displayName(first.object), "First");

    QToolButton* save = templateEditor->saveButton();
    ASSERT_TRUE(save->isEnabled());
    clickOn(save, save->rect().center());
    settle();
    EXPECT_TRUE(QFile::exists(StoragePaths::objectTemplatePath(second.uuid)));
    EXPECT_FALSE(QFile::exists(StoragePaths::objectTemplatePath(first.uuid)));
}

} // namespace
} // namespace MainWindowTest
