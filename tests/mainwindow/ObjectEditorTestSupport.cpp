/*
 * Prepares the whole test process once and gives panel tests a project browser and object editor
 * wired to a TwCore as the program's window wires them. A global environment picks the offscreen
 * platform unless one is set, points XDG data and config homes at temporary folders, creates the
 * program's application object and loads the real style file, undoing these at the end. Each
 * fixture builds the core, attaches both panels to it, and tears down in a fixed order: settle
 * pending work, clear the undo stack and the core, delete the panels, then the core. Helpers read
 * the panels' rows, walk the root graph's chain and answer the next modal dialog.
 */
#include "ObjectEditorTestSupport.h"

#include "CoreSteps.h"

#include "browser/TestHome.h"
#include "io/picture/HangingReaders.h"

#include "app/KelNGObject.h"
#include "app/Renderer.h"
#include "app/TwCore.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "mainwindow/TwObjectEditor.h"
#include "mainwindow/TwProjectBrowser.h"
#include "mainwindow/VyxApplication.h"
#include "nodes/NodeGraph.h"
#include "style/KelStyleConfig.h"
#include "style/RealStyleFile.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUndoStack>

#include "ui_ObjectEditor.h"
#include "ui_ProjectBrowser.h"

namespace {

class PanelsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // An existing platform choice is kept, so a run can still ask for a visible one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The homes are set before the application object is built and before the style file is
        // read, so neither reads nor writes the user's own folders.
        m_data = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
        QDir().mkpath(m_data->path() + QStringLiteral("/Vyx-Solenne/templates/lumora/icons"));
        // The program's own application object: the window's widgets are posted and laid out as
        // in the program.
        if (!QApplication::instance())
            m_app = new VyxApplication(m_argc, m_argv);
        // Render read faults go to TestHome::failOnRenderReadFault until TearDown clears the hook.
        KelNodes::NodeGraph::setRenderReadFaultHook(&TestHome::failOnRenderReadFault);
        QString error;
        ASSERT_TRUE(RealStyleFile::load(&error)) << error.toStdString();
    }

    void TearDown() override
    {
        // m_app stays null when an application object already existed, so the delete below then
        // does nothing.
        KelStyleConfig::instance()->clear();
        KelNodes::NodeGraph::setRenderReadFaultHook(nullptr);
        delete m_app;
        m_app = nullptr;
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_config;
    // argc and argv live in the environment because QApplication keeps references to them for as
    // long as it exists.
    int m_argc = 1;
    char m_name[16] = "test_mainwindow";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);
// A window's browser asks thumbnails of files the stand-in reader never answers; no such reader
// runs on into the next test.
[[maybe_unused]] const bool g_endHangingReaders = HangingReaders::endAfterEachTest();

// Only top-level rows are read, and only their second column.
QStringList rowNames(QTreeWidget* tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(1);
    return names;
}

} // namespace

namespace PanelTest {

PanelsWindow::~PanelsWindow()
{
    detach();
}

void PanelsWindow::attach(TwCore* owner)
{
    core = owner;
    browser = new TwProjectBrowser(nullptr, core);
    editor = new TwObjectEditor(nullptr, core);
    browser->setObjectEditor(editor);
    // Either panel's setting change cancels the running render, records in settingChanges whether
    // it came from the browser, and refreshes the other panel; connecting with the sender as
    // context drops the connection when that panel is deleted.
    auto settingChanged = [this](KelNGObject* object, bool fromBrowser) {
        settingChanges << fromBrowser;
        core->cancelRender();
        if (fromBrowser)
            editor->updateObject(object);
        else
            browser->updateObject(object);
    };
    QObject::connect(browser, &TwProjectBrowser::vyxGraphSettingChanged, browser, settingChanged);
    QObject::connect(editor, &TwObjectEditor::vyxGraphSettingChanged, editor, settingChanged);
    QObject::connect(browser, &TwProjectBrowser::selectedObjectChanged, core,
                     &TwCore::setSelectedObject);
    QObject::connect(editor, &TwObjectEditor::selectedObjectChanged, core,
                     &TwCore::setSelectedObject);
    QObject::connect(browser, &TwProjectBrowser::objectNameChanged, editor,
                     &TwObjectEditor::setObjectName);
    QObject::connect(editor, &TwObjectEditor::objectNameChanged, browser,
                     &TwProjectBrowser::setObjectName);
    QObject::connect(browser, &TwProjectBrowser::effectsOn, core, &TwCore::effectsOn);
}

void PanelsWindow::detach()
{
    // Nulling the pointers makes every forwarding method below skip its panel after detach.
    delete browser;
    browser = nullptr;
    delete editor;
    editor = nullptr;
}

void PanelsWindow::initObject(KelNGObject* object)
{
    // Panels learn of the object before the core initialises it.
    if (browser)
        browser->addObject(object);
    if (editor)
        editor->addObject(object);
    core->initObject(object);
}

void PanelsWindow::deinitObject(KelNGObject* object)
{
    core->deinitObject(object);
}

void PanelsWindow::selectedObjectChanged(KelNGObject* object)
{
    if (!browser)
        return;
    // A null object clears the browser's selection and settings; a template instance leaves the
    // browser untouched.
    if (!object) {
        browser->setSelectedObject(nullptr);
        browser->dynamicObjectSettingsFor(nullptr);
    } else if (!object->isTemplateInstance()) {
        browser->dynamicObjectSettingsFor(object);
        browser->setSelectedObject(object);
    }
}

void PanelsWindow::projectBrowserSortFilters()
{
    if (browser)
        browser->sortFilters();
}

void PanelsWindow::projectBrowserDynamicObjectSettingsFor(KelNGObject* object)
{
    if (browser)
        browser->dynamicObjectSettingsFor(object);
}

void PanelsWindow::objectEditorAdjustUI(KelNGObject* object)
{
    if (editor)
        editor->adjustUI(object);
}

void PanelsWindow::objectEditorUpdateObject(KelNGObject* object)
{
    if (editor)
        editor->updateObject(object);
}

void PanelsWindow::objectEditorTemplateHasBeenAddedOrUpdated(KelTemplate* objectTemplate)
{
    if (editor)
        editor->objectTemplateHasBeenAddedOrUpdated(objectTemplate);
}

void PanelsFixture::SetUp()
{
    core = std::make_unique<TwCore>(&window);
    window.attach(core.get());
}

void PanelsFixture::TearDown()
{
    // Pending work settles before the undo stack and the core are cleared, and the panels go
    // before the core they point to.
    settle();
    core->undoStack()->clear();
    core->clear();
    window.detach();
    core.reset();
}

void PanelsFixture::settle()
{
    CoreSteps::settle(core.get());
}

KelNGObject* PanelsFixture::addObject(QString const& name)
{
    return CoreSteps::addInversion(core.get(), name);
}

QUndoStack* PanelsFixture::stack() const
{
    return core->undoStack();
}

QStringList PanelsFixture::browserNames() const
{
    return rowNames(window.browser->form()->treeWidget);
}

QStringList PanelsFixture::editorNames() const
{
    return rowNames(window.editor->form()->treeWidget);
}

QStringList PanelsFixture::objectNames() const
{
    return CoreSteps::objectNames(core.get());
}

QStringList PanelsFixture::chainNames() const
{
    // Walks the top-level links from the source node; a node linked to anything but its two
    // neighbours in the walk breaks it with "!".
    QStringList names;
    // Example: source linked to A, A to B, B to the destination gives "A", "B", "out"; if A were
    // also linked to a third node of the root graph the result would be "A", "!".
    KelVyxNodes::VyxNodeGraph* root = core->rootGraph();
    KelNodes::Node* sink = root->destinationNode();
    KelNodes::Node* previous = nullptr;
    KelNodes::Node* node = root->sourceNode();
    QList<KelNodes::Node*> visited{node};
    while (node && node != sink) {
        KelNodes::Node* next = nullptr;
        // The next node is the first unvisited node in root->nodes() order that the current one is
        // linked to.
        for (KelNodes::Node* candidate : root->nodes()) {
            if (!visited.contains(candidate) && node->isConnectedTo(candidate)) {
                next = candidate;
                break;
            }
        }
        // Links into nested graphs are ignored; only a node of the root graph other than the two
        // chain neighbours breaks the walk.
        for (KelNodes::Node* peer : node->connectedNodes(~0u, ~0u)) {
            if (peer != previous && peer != next && peer->parentGraph() == root)
                return names << QStringLiteral("!");
        }
        // A chain that stops before reaching the destination also ends with "!".
        if (!next)
            return names << QStringLiteral("!");
        names << (next == sink ? QStringLiteral("out") : next->name());
        visited << next;
        previous = node;
        node = next;
    }
    return names;
}

// Call this before the call that opens the dialog: the timer keeps polling every 10 ms inside the
// dialog's own event loop, and on the first tick that finds an active modal widget it stops,
// schedules its own deletion and calls answer once.
void answerNextModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

} // namespace PanelTest
