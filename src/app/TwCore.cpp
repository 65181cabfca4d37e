/*
 * Holds the project's state for the main window: a root effect graph, the list of project objects
 * in chain order, the selection, the undo stack, the template store and the source and result
 * images. Nearly every edit and look-up passes through cancelRender(), which stops a running
 * render and, when it stopped one, asks for a new one. start() and requestRender() fold such
 * requests into one queued startWantedRender(), and the renderer's generation keeps a stale run's
 * end from passing for the current picture. Objects enter the list through the objectAdded signal
 * and initObject(), which inserts them at a remembered index, and sortFilters() relinks the
 * top-level objects into one chain from the root graph's source node to its destination node. Node
 * events arrive in notify(), which drops a removed node from the graphs, the view and the lists;
 * without a window, the core runs the window's init and deinit slots itself.
 */
#include "app/TwCore.h"

#include "app/GflAdapter.h"
#include "app/KelNGObject.h"
#include "app/KelTemplate.h"
#include "app/ModalWait.h"
#include "app/PictureReadWait.h"
#include "app/Renderer.h"
#include "app/ShownText.h"
#include "app/TwCmdAddObject.h"
#include "app/TwCmdDeleteObject.h"
#include "app/TwMainWindowInterface.h"
#include "app/TwNodeGraphIOCallbacks.h"
#include "app/TwTemplateContainer.h"
#include "app/TwUtilities.h"
#include "app/UnrestoredLinksText.h"
#include "app/TwWebFlows.h"
#include "effects/NodeFilteredImage.h"
#include "effects/NodeOriginalImage.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/LinkBatch.h"
#include "nodes/NodeGraph.h"

#include <QDebug>
#include <QSet>
#include <QTimer>
#include <QUndoStack>

#include <utility>

TwCore::TwCore(TwMainWindowInterface* window)
    : m_window(window), m_renderer(new Renderer(this)), m_projectName(tr("Untitled"))
{
    // The root graph is made with no parent; the destructor deletes it only when no object is left
    // in the list.
    m_rootGraph = new KelVyxNodes::VyxNodeGraph(nullptr);
    m_currentGraph = m_rootGraph;
    // A picture read for the window (a pick, a drop, an icon) never holds it.
    PictureReadWait::install();

    m_templateStore = new TwTemplateContainer(m_window ? m_window->widget() : nullptr, this);

    // Both images start at m_width by m_height, all zero, which in ARGB32 is transparent black;
    // setSourceImage later writes into the same QImage instead of replacing the pointer the graphs
    // were given.
    m_resultImage = new QImage(m_width, m_height, QImage::Format_ARGB32);
    m_resultImage->fill(0);
    m_sourceImage = new QImage(m_width, m_height, QImage::Format_ARGB32);
    m_sourceImage->fill(0);
    m_rootGraph->setUp(m_sourceImage, nullptr, nullptr, true);

    m_undoStack = new QUndoStack(this);
    // Commands the graph pushes land on the core's stack; the destructor detaches the graph from
    // it before deleting it.
    m_rootGraph->setUndoStack(m_undoStack);

    // Node events of the root graph reach notify() from here on.
    subscribe(m_rootGraph);
    // The web flows are deleted first in the destructor, before the store and graphs.
    m_webFlows = TwWebFlows::create(this);

    // With the default connection, a message signal emitted from another thread reaches
    // showTemporaryMessage in this object's thread.
    connect(this, &TwCore::showTemporaryMessageSignal, this, &TwCore::showTemporaryMessage);
    // The renderer's end is relayed as the core's own finished signal, which the window listens to
    // below.
    connect(m_renderer, &Renderer::renderFinished, this, &TwCore::finished);
    connect(m_renderer, &Renderer::progress, this, &TwCore::onRenderProgress);

    // The window's slots for the core's signals.
    connect(this, &TwCore::objectAdded, this, &TwCore::onObjectAdded);
    // Like objectAdded, a queued removal goes to the window's deinitObject when there is a window,
    // else to the core's own.
    connect(this, &TwCore::objectQueuedToBeRemoved, this, &TwCore::onObjectQueuedToBeRemoved);
    if (m_window) {
        connect(this, &TwCore::finished, this, [this] { m_window->renderingFinished(); });
        connect(this, &TwCore::modifiedStateChanged, this,
                [this] { m_window->modifiedStateChanged(); });
        connect(this, &TwCore::selectedObjectChanged, this,
                [this](KelNGObject* object) { m_window->selectedObjectChanged(object); });
        connect(m_templateStore, &TwTemplateContainer::templateHasBeenAddedOrUpdated, this,
                [this](bool added, KelTemplate* objectTemplate) {
                    m_window->templateHasBeenAddedOrUpdated(added, objectTemplate);
                });
    }
}

TwCore::~TwCore()
{
    // Blocks start(), requestRender() and an already queued startWantedRender(), so nothing
    // restarts the renderer during teardown.
    m_renderBlocked = true;
    m_renderer->cancel();
    // No renderFinished or progress may reach the core once it is half torn down.
    disconnect(m_renderer, nullptr, this, nullptr);
    // keys() is a copy, so unsubscribing while iterating does not disturb the loop; notify() is no
    // longer called as the graphs go.
    for (KelNodes::NodePublisher* publisher : publishers().keys())
        unsubscribe(publisher);
    // Calls in flight end before the store and the graphs they use go.
    delete m_webFlows;
    m_webFlows = nullptr;

    // Detached first, so the root graph, which may stay, keeps no pointer to the deleted stack.
    m_rootGraph->setUndoStack(nullptr);
    delete m_undoStack;
    m_undoStack = nullptr;
    // The store goes after the web flows that used it and before the root graph.
    delete m_templateStore.data();
    // Objects the owner left in the project still use the root graph: then it stays.
    if (m_objects.isEmpty()) {
        delete m_rootGraph;
        m_rootGraph = nullptr;
    }
    m_currentGraph = nullptr;
    // The renderer was cancelled at the top of the destructor; it goes before the images it read
    // and wrote.
    delete m_renderer;
    m_renderer = nullptr;
    delete m_resultImage;
    delete m_sourceImage;
}

TwTemplateContainer* TwCore::templateStore() const
{
    return m_templateStore.data();
}

// --- rendering ---------------------------------------------------------------------------------

void TwCore::start()
{
    if (m_renderBlocked)
        return;
    // The running render reads the project as it stood before the change that asks, and its end
    // (or one already on its way) must not pass for the answer.
    m_renderer->cancel();
    m_renderer->advanceGeneration();
    // requestRender only queues a start, so several start() calls in one turn of the event loop
    // lead to a single render.
    requestRender();
}

void TwCore::requestRender()
{
    if (m_renderBlocked)
        return;
    // The wish is recorded even when a start is already posted; startWantedRender consumes it
    // once.
    m_renderWanted = true;
    // One queued start at most: m_startPosted is cleared when it runs, so a request made after
    // that posts anew.
    if (m_startPosted)
        return;
    m_startPosted = true;
    // Queued: the change that asked (an undo step, a removal with its panel updates) has
    // returned to the event loop before anything reads its graphs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startPosted = false;
            startWantedRender();
        },
        Qt::QueuedConnection);
}

void TwCore::startWantedRender()
{
    // std::exchange clears the wish before the checks, so a blocked core drops it.
    if (!std::exchange(m_renderWanted, false) || m_renderBlocked)
        return;
    // With effects off no thread runs: the result is a plain copy of the source, reported as a
    // completed success and announced at once.
    if (!m_effectsOn) {
        m_renderer->cancel();
        // An earlier run's end must not follow this one.
        m_renderer->advanceGeneration();
        *m_resultImage = *m_sourceImage;
        m_renderer->setCompletedSucceeded(true);
        emit finished();
        return;
    }
    if (m_window)
        m_window->imageViewSetMessage(tr("Rendering in Progress: 0%"));
    // Renders m_currentGraph, which setCurrentGraph chooses and which need not be the root graph.
    m_renderer->render(m_sourceImage, m_resultImage, m_currentGraph);
}

bool TwCore::isRenderPending() const
{
    // Also true between a request and its queued start, before any thread runs.
    return m_renderer->isRunning() || m_renderWanted;
}

bool TwCore::waitForRender()
{
    // The start waits in the event loop, where it would come inside the wait: it starts now.
    startWantedRender();
    // No thread running after the forced start means nothing was wanted, the core is blocked, or
    // effects were off and the copy is done: nothing to wait for.
    if (!m_renderer->isRunning())
        return true;
    // The wait is tied to the generation running now; endWhenOver asks the renderer whether that
    // one has ended.
    const quint64 awaited = m_renderer->generation();
    ModalWait wait;
    auto endWhenOver = [this, &wait, awaited] {
        if (m_renderer->hasEnded(awaited))
            wait.end();
    };
    // Emitted as each run's thread ends, after the run has marked its end.
    connect(m_renderer, &QThread::finished, &wait, endWhenOver);
    // Checked once directly: the thread may have ended between isRunning() and the connect, and
    // its finished signal would then never arrive.
    endWhenOver();
    // False when the wait ended by any other outcome than the render's end.
    return wait.exec() == ModalWait::Outcome::Ended;
}

void TwCore::cancelRender()
{
    // When nothing was running, no generation changes and no render is asked for.
    if (!m_renderer->cancel())
        return;
    // The stopped run is outdated at once: its end is never announced. The project still needs
    // its picture once the change that stopped it is done.
    m_renderer->advanceGeneration();
    requestRender();
}

void TwCore::effectsOn(bool on)
{
    m_effectsOn = on;
    cancelRender();
    // start() cancels again and advances the generation, so the switch is rendered even when
    // nothing was running.
    start();
}

void TwCore::onRenderProgress(int progress)
{
    if (m_window)
        m_window->imageViewSetMessage(tr("Rendering in Progress: %1%").arg(progress));
}

void TwCore::currentFrameChanged()
{
    emit frameChanged();
    start();
}

void TwCore::graphEdited()
{
    // setModified emits modifiedStateChanged on every call, even when the flag was already set.
    cancelRender();
    setModified(true);
    start();
}

void TwCore::setCurrentGraph(KelVyxNodes::VyxNodeGraph* graph)
{
    cancelRender();
    // cancelRender asks for a new render only if it stopped one; otherwise the next start()
    // renders the new graph.
    m_currentGraph = graph;
}

bool TwCore::setSourceImage(QString const& path, QString* reason)
{
    cancelRender();
    QList<GflAdapter::Layer> layers;
    {
        // The adapter lives only in this block, so its reason is copied out before it goes; the
        // reason is written whether or not the read succeeded.
        GflAdapter adapter;
        // Only the first layer is used: a file's other frames, pages or layers are not decoded.
        layers = adapter.readImage(path, QByteArray(), 1);
        if (reason)
            *reason = adapter.errorReason();
    }
    // On a failed read the source image and the graphs stay as they were.
    if (layers.isEmpty())
        return false;
    // The window went on while the reader read: a render may have started meanwhile.
    cancelRender();
    QImage image = layers.first().second;
    // Other formats are converted, keeping alpha when the picture has it: an indexed picture with
    // transparency becomes ARGB32, an RGB888 one RGB32.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    *m_sourceImage = image;
    // Each object's effect graph is set up again on the shared source image, now with the new
    // picture's size and content.
    for (KelNGObject* object : std::as_const(m_objects)) {
        if (KelVyxNodes::VyxNodeGraph* graph = object->effectGraph())
            graph->setUp(m_sourceImage, nullptr, nullptr, true);
    }
    return true;
}

// --- node events -------------------------------------------------------------------------------

void TwCore::notify(KelNodes::Node* node, KelNodes::NodeSubscriber::Event event)
{
    // Every event cancels a running render first, since the render may read the nodes it concerns.
    cancelRender();
    switch (event) {
    case KelNodes::NodeSubscriber::SetUp:
        if (m_window && m_window->isNodeGraphViewMode())
            redrawObjectEditorNodes();
        break;
    // A destroyed node is only compared by address to the current graph.
    case KelNodes::NodeSubscriber::Destroyed:
        forgetCurrentGraphIn(node);
        break;
    case KelNodes::NodeSubscriber::Removed:
    // A node removed from its graph, or given another parent, is dropped from the root and current
    // graphs, loses its view item, and if it is an object's graph, the object leaves the selection
    // and the list without being deleted.
    case KelNodes::NodeSubscriber::ParentSet: {
        if (!node)
            break;
        // Only a removal clears the current graph; a node given a new parent stays available as
        // current.
        if (event == KelNodes::NodeSubscriber::Removed)
            forgetCurrentGraphIn(node);
        if (m_window)
            m_window->nodeAboutToBeDeleted(node);
        // A node that has left its graph's list is not found here: nothing is deleted.
        m_rootGraph->removeNode(node);
        if (m_currentGraph && m_currentGraph != m_rootGraph)
            m_currentGraph->removeNode(node);
        // Detached before deletion, so the node keeps no pointer to the deleted item.
        if (QObject* item = node->viewItem()) {
            node->setViewItem(nullptr);
            delete item;
        }
        if (KelNGObject* object = KelNGObject::objectOf(node->toNodeGraph())) {
            m_selection.removeOne(object);
            m_objects.removeOne(object);
            m_hasProjectFile = false;
            setModified(true);
        }
        break;
    }
    default:
        break;
    }
}

void TwCore::forgetCurrentGraphIn(KelNodes::Node* node)
{
    if (!m_currentGraph || !node)
        return;
    // A destroyed node is no graph any more by now: only its address is compared.
    KelNodes::NodeGraph* graph = node->toNodeGraph();
    // The current graph is dropped when it is the node itself, or when howDeepIn places it inside
    // the node's graph at depth zero or more.
    if (static_cast<KelNodes::Node*>(m_currentGraph) == node
        || (graph && m_currentGraph->howDeepIn(graph) >= 0))
        m_currentGraph = nullptr;
}

// --- selection ---------------------------------------------------------------------------------

KelNGObject* TwCore::selectedObject()
{
    // The first of the selection counts as the selected object; the list keeps the order of
    // selection.
    return m_selection.isEmpty() ? nullptr : m_selection.first();
}

QList<KelNGObject*> TwCore::selectedObjects()
{
    return m_selection;
}

void TwCore::setSelectedObject(KelNGObject* object)
{
    // The view is told to drop its object only when the selection is cleared to null and something
    // was selected; the signal is emitted in every case.
    if (!m_selection.isEmpty()) {
        if (!object && m_window)
            m_window->nodeGraphViewSetObject(nullptr);
        m_selection.clear();
    }
    addToSelectedObjects(object);
}

void TwCore::addToSelectedObjects(KelNGObject* object)
{
    // Null is never appended, yet selectedObjectChanged is still emitted, with null.
    if (object)
        m_selection.append(object);
    emit selectedObjectChanged(object);
}

void TwCore::unselectObject(KelNGObject* object)
{
    if (!object || !m_selection.contains(object))
        return;
    // Removing the only selected object goes through setSelectedObject(nullptr) so the view and
    // the signal follow; removing one of several emits nothing.
    if (m_selection.size() == 1)
        setSelectedObject(nullptr);
    else
        m_selection.removeOne(object);
}

bool TwCore::selectedObjectsCanBeDeleted()
{
    // An empty selection counts as deletable.
    for (KelNGObject* object : std::as_const(m_selection)) {
        if (!object->isDeletable())
            return false;
    }
    return true;
}

// --- objects -----------------------------------------------------------------------------------

QList<KelNGObject*> TwCore::objectList()
{
    // Returns a copy of the list; even this read cancels a running render.
    cancelRender();
    return m_objects;
}

int TwCore::indexOfObject(KelNGObject* object) const
{
    // -1 for an object that is not in the top-level list.
    return int(m_objects.indexOf(object));
}

int TwCore::insertionIndexFor(KelNGObject* object) const
{
    if (!object || !object->graph())
        return -1;
    // Kept by graph uid, not by object, so an index set before the object rejoins, as the
    // drag-and-drop undo sets it, is found when initObject inserts the object.
    return m_insertionIndexes.value(object->graph()->uid(), -1);
}

void TwCore::setInsertionIndexFor(int graphUid, int index)
{
    // A negative index clears the entry rather than storing it.
    if (index < 0)
        m_insertionIndexes.remove(graphUid);
    else
        m_insertionIndexes.insert(graphUid, index);
}

void TwCore::setModified(bool modified)
{
    m_modified = modified;
    emit modifiedStateChanged();
}

void TwCore::objectAddedToGraph(KelNGObject* object)
{
    cancelRender();
    // The receiver of objectAdded puts the object into the list.
    emit objectAdded(object);
    setModified(true);
}

void TwCore::onObjectAdded(KelNGObject* object)
{
    if (m_window)
        m_window->initObject(object);
    else
        initObject(object);
}

void TwCore::onObjectQueuedToBeRemoved(KelNGObject* object)
{
    if (m_window)
        m_window->deinitObject(object);
    else
        deinitObject(object);
}

void TwCore::initObject(KelNGObject* object)
{
    if (!object)
        return;
    // Setting the graph up makes its end nodes, in a tree the render may be reading.
    cancelRender();
    KelVyxNodes::VyxNodeGraph* graph = object->effectGraph();
    if (graph)
        graph->setUp(m_sourceImage, nullptr, nullptr, true);
    // The set-up may have made the graph's end nodes: the panels' rows count them.
    showObjectInPanels(object);
    // The root graph relays the events of everything inside it; only a graph elsewhere needs
    // its own subscription.
    if (graph && graph->topLevelGraph() != m_rootGraph)
        subscribe(graph);

    // A listed object keeps its place; otherwise it goes to its remembered index when that lies
    // inside the list, else to the end: with three objects, index 1 makes it second, index 5 or 3
    // fourth.
    if (!m_objects.contains(object)) {
        const int index = insertionIndexFor(object);
        if (index >= 0 && index < m_objects.size())
            m_objects.insert(index, object);
        else
            m_objects.append(object);
        // A remembered index is used once.
        if (object->graph())
            m_insertionIndexes.remove(object->graph()->uid());
    }
    if (m_objectBatchDepth > 0) {
        // One selection at the end: selecting each object in turn would lay every panel row
        // out again for each of them.
        m_objectBatchSelection = object;
        m_objectBatchPending = true;
        setModified(true);
        return;
    }
    setSelectedObject(object);

    // Relinks the root graph's chain so the new object takes its place in it.
    sortFilters();
    setModified(true);
    start();
}

void TwCore::beginObjectBatch()
{
    // Only the outermost begin holds the panel rows; nested batches only count.
    if (m_objectBatchDepth++ == 0 && m_window)
        m_window->holdPanelRows(true);
}

void TwCore::endObjectBatch()
{
    // An unmatched end is ignored, and only the outermost end releases the rows.
    if (m_objectBatchDepth <= 0 || --m_objectBatchDepth > 0)
        return;
    if (m_window)
        m_window->holdPanelRows(false);
    if (!m_objectBatchPending)
        return;
    m_objectBatchPending = false;
    KelNGObject* const selected = std::exchange(m_objectBatchSelection, nullptr);
    // The last object added in the batch is selected, unless it left the list meanwhile.
    if (selected && m_objects.contains(selected))
        setSelectedObject(selected);
    sortFilters();
    start();
}

void TwCore::deinitObject(KelNGObject* object)
{
    if (!object)
        return;
    removeAndDeleteObject(object);
    sortFilters();
}

// Unlike removeAndDeleteObject, neither deletes the object nor touches the selection.
void TwCore::removeObject(KelNGObject* object)
{
    cancelRender();
    m_objects.removeOne(object);
    m_hasProjectFile = false;
    setModified(true);
}

void TwCore::removeAndDeleteObject(KelNGObject* object)
{
    cancelRender();
    if (!object)
        return;
    m_objects.removeOne(object);
    // The selection must not keep a deleted object.
    if (m_selection.contains(object)) {
        if (m_selection.size() == 1)
            setSelectedObject(nullptr);
        else
            m_selection.removeAll(object);
    }
    // Deleted only after it has left the list and the selection.
    delete object;
    m_hasProjectFile = false;
    setModified(true);
}

void TwCore::clear()
{
    cancelRender();
    // Takes the first object each time, since each removal shortens the list.
    while (!m_objects.isEmpty())
        removeAndDeleteObject(m_objects.first());
    sortFilters();
}

void TwCore::queueObjectToBeRemoved(KelNGObject* object)
{
    emit objectQueuedToBeRemoved(object);
}

KelNGObject* TwCore::addObjectFromNodeGraph(KelVyxNodes::VyxNodeGraph* graph)
{
    cancelRender();
    if (!graph)
        return nullptr;
    // No undo command is pushed here, unlike in addTemplateObject.
    auto* object = new KelNGObject(graph);
    emit objectAdded(object);
    setSelectedObject(object);
    return object;
}

KelNGObject* TwCore::addTemplateObject(QString templateUuid)
{
    cancelRender();
    KelTemplate* stored =
        m_templateStore ? m_templateStore->getObjectTemplateFromUuid(templateUuid) : nullptr;
    // An unknown uuid, or no store, adds nothing and returns null.
    if (!stored) {
        setModified(true);
        return nullptr;
    }
    // The object gets its own copy of the stored template; the stored one stays in the store.
    auto* copy = new KelTemplate(*stored);

    QList<KelNodes::Node*> const before = m_rootGraph->nodes();
    KelNodes::NodeGraph* loaded = nullptr;
    int result = 0;
    {
        TwNodeGraphIOCallbacks callbacks(this, false);
        TwNodeGraphIOCallbacks::Scope hooks(m_rootGraph, &callbacks, false, true);
        // The template's graph is loaded into the root graph with the core's IO callbacks hooked
        // in for the load alone.
        loaded = copy->loadNodeGraphFromFile(m_rootGraph, false, true, false, &result);
    }
    auto* graph = dynamic_cast<KelVyxNodes::VyxNodeGraph*>(loaded);
    // Nothing but the template's sub-graph may stay: a stray node would become a phantom effect
    // of the saved project.
    QSet<KelNodes::Node*> const kept(before.cbegin(), before.cend());
    QList<KelNodes::Node*> const after = m_rootGraph->nodes();
    // Every node the load added, other than the loaded graph itself, is removed again; nodes there
    // before are kept.
    for (KelNodes::Node* node : after) {
        if (!kept.contains(node) && node != static_cast<KelNodes::Node*>(graph))
            m_rootGraph->removeNode(node);
    }
    // A failed load, or one that gave no effect graph, adds nothing and deletes the copy.
    if (!graph) {
        delete copy;
        return nullptr;
    }
    // A negative result means the file was read in part; it is only logged and the graph is still
    // used.
    if (result < 0)
        qDebug().noquote() << QStringLiteral("TwCore: template file %1 loaded in part")
                                  .arg(copy->filePath());
    UnrestoredLinksText::tell(this, tr("The template \"%1\" was not read whole.").arg(ShownText::name(copy->name())),
                              m_rootGraph->unrestoredLinks());

    auto* object = new KelNGObject(graph);
    // Template and instance point at each other from here on.
    object->setObjectTemplate(copy);
    copy->setObjectInstance(object);
    graph->setName(copy->name());
    object->setBasedOnTemplateUuid(templateUuid);
    // Marked changed, so the next updateAfterChangingGraph shows it in the panels.
    object->setGraphChanged(true);

    emit objectAdded(object);
    // QUndoStack::push runs the command's redo() at once, after objectAdded has already listed the
    // object.
    m_undoStack->push(new TwCmdAddObject(this, object));
    setSelectedObject(object);

    setModified(true);
    return object;
}

void TwCore::deleteSelectedObjects()
{
    // Iterates a copy, since each deletion can change the selection.
    QList<KelNGObject*> const selection = m_selection;
    for (KelNGObject* object : selection) {
        // An earlier deletion may have taken this one with it.
        if (!m_selection.contains(object))
            continue;
        // A template instance goes by deleting its template from the store; any other object by an
        // undoable delete command.
        if (object->isTemplateInstance()) {
            if (m_templateStore)
                m_templateStore->deleteTemplate(object->getValidTemplate(), true);
        } else {
            m_undoStack->push(new TwCmdDeleteObject(this, m_rootGraph, {object}));
        }
    }
}

// --- look-ups ----------------------------------------------------------------------------------

KelTemplateContainer* TwCore::templateContainer()
{
    cancelRender();
    return m_templateStore.data();
}

bool TwCore::blockFocusOutEvents()
{
    return m_focusOutBlocked;
}

KelNGObject* TwCore::findObjectOfNode(KelNodes::Node* node)
{
    cancelRender();
    if (!node)
        return nullptr;
    // A graph node belongs to its own object; any other node to its parent graph's object, null
    // when that graph has none.
    if (KelNodes::NodeGraph* graph = node->toNodeGraph())
        return KelNGObject::objectOf(graph);
    return KelNGObject::objectOf(node->parentGraph());
}

KelNGObject* TwCore::findObjectOfUuid(QString const& uuid)
{
    cancelRender();
    for (KelNGObject* object : std::as_const(m_objects)) {
        // Each top-level object's children at every depth are searched before the object itself.
        for (KelNGObject* child : object->getChildObjectList(true)) {
            if (child->uuid() == uuid)
                return child;
        }
        if (object->uuid() == uuid)
            return object;
    }
    return nullptr;
}

KelNGObject* TwCore::findObjectTemplateInstanceOfNode(KelNodes::Node* node)
{
    cancelRender();
    if (!m_templateStore)
        return nullptr;
    for (KelTemplate* objectTemplate : std::as_const(m_templateStore->objectTemplateList)) {
        KelNGObject* instance = objectTemplate ? objectTemplate->objectInstance() : nullptr;
        // Only instances of stored templates are searched, each at every depth.
        if (instance && instance->containsNode(node, true))
            return instance;
    }
    return nullptr;
}

KelNodes::Node* TwCore::findNode(int id)
{
    cancelRender();
    return m_rootGraph->findNode(id, true);
}

KelNodes::Node* TwCore::findNodeInCurrentGraph(int id)
{
    // Unlike findNode, this look-up lets a running render go on.
    return m_currentGraph ? m_currentGraph->findNode(id, true) : nullptr;
}

// --- panels ------------------------------------------------------------------------------------

void TwCore::notifyChange(QUndoCommand* command)
{
    // A command is pushed and its redo makes the change; without one, the panels are refreshed
    // directly.
    if (command) {
        m_undoStack->push(command);
        return;
    }
    updateAfterChangingGraph(nullptr);
    updateAndSync();
}

int TwCore::hideDialog(int)
{
    return -1;
}

QObject* TwCore::getProgressDialog(QString const&)
{
    return nullptr;
}

void TwCore::adjustWindowUndoStack()
{
    if (m_window)
        m_window->adjustUI(selectedObject());
}

void TwCore::update()
{
    if (m_window)
        m_window->nodeGraphViewUpdateGraph();
    adjustWindowUndoStack();
}

void TwCore::updateAndSync()
{
    cancelRender();
    // With nothing selected, setSelectedObject(nullptr) still emits
    // selectedObjectChanged(nullptr), so listeners show the empty state.
    if (!selectedObject())
        setSelectedObject(nullptr);
    KelNGObject* selected = selectedObject();
    if (m_window) {
        m_window->projectBrowserDynamicObjectSettingsFor(selected);
        m_window->objectEditorAdjustUI(selected);
        m_window->nodeGraphViewUpdateGraph();
    }
    adjustWindowUndoStack();
}

void TwCore::updateAfterChangingGraph(QList<KelNGObject*>*)
{
    cancelRender();
    // Only objects marked changed are shown anew, and their mark is cleared.
    for (KelNGObject* object : std::as_const(m_objects)) {
        if (!object->graphChanged())
            continue;
        showObjectInPanels(object);
        object->setGraphChanged(false);
    }
    // The project is marked modified even when no object was marked.
    setModified(true);
}

void TwCore::showObjectInPanels(KelNGObject* object)
{
    if (!m_window)
        return;
    m_window->projectBrowserUpdateObject(object);
    m_window->objectEditorUpdateObject(object);
}

void TwCore::updateUIAfterGraphOfNodeChanged(KelNodes::Node* node)
{
    cancelRender();
    if (!markGraphOfNodeChanged(node))
        return;
    if (m_window) {
        m_window->nodeGraphViewUpdateGraph();
        m_window->nodesOfGraphChanged();
    }
    adjustWindowUndoStack();
}

bool TwCore::markGraphOfNodeChanged(KelNodes::Node* node)
{
    cancelRender();
    KelNGObject* object = findObjectOfNode(node);
    // A node outside every object changes nothing and returns false, so the caller updates no
    // view.
    if (!object)
        return false;
    KelNGObject* root = object->getRootObject();
    // The change is put on the root object; for a template instance its template is marked
    // modified instead.
    if (!root->isTemplateInstance()) {
        // Its node count, among others, has to be shown anew.
        root->setGraphChanged(true);
        updateAfterChangingGraph(nullptr);
    } else if (KelTemplate* objectTemplate = root->getValidTemplate()) {
        objectTemplate->setModified(true);
        if (objectTemplate->objectInstance() && m_window)
            m_window->objectEditorTemplateHasBeenAddedOrUpdated(objectTemplate);
    }
    return true;
}

void TwCore::redrawObjectEditorNodes()
{
    if (!m_window || !m_window->isNodeGraphViewMode())
        return;
    // Deferred to the event loop, so the redraw comes after the event's handling has returned; the
    // window is checked again when it runs.
    QTimer::singleShot(0, this, [this] {
        if (m_window)
            m_window->nodeGraphViewRedrawNodes();
    });
}

void TwCore::sortFilters()
{
    cancelRender();
    rechainRootGraph();
    if (m_window)
        m_window->projectBrowserSortFilters();
}

void TwCore::rechainRootGraph()
{
    ++m_rechainCount;
    QList<KelNodes::Node*> const members = m_rootGraph->nodes();
    // Every link of every root-graph member is cut first; afterwards the chain built below is the
    // only set of links among them.
    for (KelNodes::Node* member : members) {
        QList<KelNodes::Node*> const peers = member->connectedNodes(~0u, ~0u);
        for (KelNodes::Node* peer : peers)
            member->disconnect(peer);
    }

    KelNodes::Node* source = m_rootGraph->sourceNode();
    KelNodes::Node* sink = m_rootGraph->destinationNode();
    KelNodes::Node* previous = nullptr;
    QList<KelNodes::Node*> chain;
    // Only objects whose graph sits directly in the root graph take part, in list order; an object
    // nested in another is skipped.
    for (KelNGObject* object : std::as_const(m_objects)) {
        KelNodes::NodeGraph* graph = object->graph();
        if (graph && graph->parentGraph() == m_rootGraph)
            chain.append(graph);
    }
    // Each link made from the downstream end, as Node::connect makes it. The chain is weighed
    // for cycles as a whole: a walk upstream for each link would cost the square of its length.
    KelNodes::LinkBatch links;
    // With objects A and B, A reads rgb and alpha from the source, B reads A's rgbOut and
    // alphaOut, and the sink reads B's; a single object is linked to both source and sink.
    for (int i = 0; i < chain.size(); ++i) {
        KelNodes::Node* graph = chain.at(i);
        if (i == 0) {
            if (source) {
                links.add(graph, QStringLiteral("rgbIn"), source, QStringLiteral("rgb"));
                links.add(graph, QStringLiteral("alphaIn"), source, QStringLiteral("alpha"));
            }
        } else if (previous) {
            links.add(graph, QStringLiteral("rgbIn"), previous, QStringLiteral("rgbOut"));
            links.add(graph, QStringLiteral("alphaIn"), previous, QStringLiteral("alphaOut"));
        }
        if (i == chain.size() - 1 && sink) {
            links.add(sink, QStringLiteral("rgb"), graph, QStringLiteral("rgbOut"));
            links.add(sink, QStringLiteral("alpha"), graph, QStringLiteral("alphaOut"));
        }
        previous = graph;
    }
    // With no object in the chain, the sink reads the source directly.
    if (chain.isEmpty() && source && sink) {
        links.add(sink, QStringLiteral("rgb"), source, QStringLiteral("rgb"));
        links.add(sink, QStringLiteral("alpha"), source, QStringLiteral("alpha"));
    }
    // All the links are made together, so the chain is checked for cycles once.
    links.connectAll();
}

void TwCore::nodeAboutToBeDeleted(KelNodes::Node* node)
{
    cancelRender();
    // The same announcement as a node leaving the root graph: every panel lets go of it.
    if (m_window)
        m_window->nodeAboutToBeDeleted(node);
}

// --- messages ----------------------------------------------------------------------------------

void TwCore::showTemporaryMessage(QString text)
{
    // Without a window, messages are dropped.
    if (m_window)
        m_window->statusBarShowMessage(text);
}

void TwCore::showLastingMessage(QString text)
{
    if (m_window)
        m_window->showLastingMessage(text);
}

void TwCore::addDebugText(QString text)
{
    if (m_window)
        m_window->debugWindowAppend(text);
}

QString TwCore::getStorageLocation()
{
    return TwUtilities::getStorageLocation();
}

void TwCore::showSplashScreenMessage(QString const&) {}
