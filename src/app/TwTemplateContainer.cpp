/*
 * Keeps the store of object templates. Each template file in the templates folder is loaded into
 * its own root graph and wrapped by a template-instance object. Filter and Special FX templates
 * are listed as rows of two browser trees. Templates are created, saved, replaced and deleted
 * here, and are keyed by UUID compared without case. Saving writes the object's graph to the
 * template's path. When the template is not a store record, saving reloads the written file
 * through addUpdatedTemplate, which swaps it in for any record of that UUID and moves its browser
 * row. Tearing a template down goes through releaseInstance before deleteRecord, so the core lets
 * go of the graph before it is freed.
 */
#include "app/TwTemplateContainer.h"

#include "app/KelNGObject.h"
#include "app/KelTemplate.h"
#include "app/PlainTextWidgets.h"
#include "app/ShownText.h"
#include "app/StoragePaths.h"
#include "app/TwCore.h"
#include "app/TwIconRender.h"
#include "app/TwNodeGraphIOCallbacks.h"
#include "app/TwWebFlows.h"
#include "app/UnrestoredLinksText.h"
#include "app/UserFileWriter.h"
#include "effects/VyxNodeGraph.h"
#include "io/XmlDocumentWriter.h"
#include "nodes/NodeGraph.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUndoStack>
#include <QUuid>

#include <memory>

namespace {

// Used both by loadObjectTemplates' shared renderer and by renderIcon.
QSize const kIconSize(45, 30);
QString const kFilterType = QStringLiteral("Filter");
QString const kSpecialFXType = QStringLiteral("Special FX");
// Put in each browser row's UserRole. The row's UUID goes in UserRole + 1, which is where
// findItemOfUuid looks.
QString const kInsertTemplateObject = QStringLiteral("Insert:TemplateObject");
// Asked of a new template's sub-graph; only a node plug-in could supply it.
QString const kNewTemplateNodeType = QStringLiteral("{e6c96b40-8b7d-47d2-8213-6831dd0ab941}");

// Boxes have no parent and no default button.
int showBox(QMessageBox::Icon icon, QString const& title, QString const& text,
            QMessageBox::StandardButtons buttons)
{
    // Returns the button that was pressed, as exec() reports it.
    QMessageBox box(icon, ShownText::name(title), QString(), buttons, nullptr);
    PlainTextWidgets::setText(&box, text);
    return box.exec();
}

} // namespace

TwTemplateContainer::TwTemplateContainer(QWidget* parent, TwCore* core)
    : QObject(parent), m_parentWidget(parent), m_core(core)
{
}

TwTemplateContainer::~TwTemplateContainer()
{
    // The destructor leaves the teardown of the records to clear().
    clear();
}

QString TwTemplateContainer::templateFilePath(QString const& uuid)
{
    return StoragePaths::objectTemplatePath(uuid);
}

// --- loading ---------------------------------------------------------------------------------

void TwTemplateContainer::loadObjectTemplates()
{
    QDir const folder(StoragePaths::objectTemplatesFolder());
    // Files are read sorted by name, ignoring case, with symlinks skipped. So when a.xml and B.xml
    // hold one UUID, a.xml loads and B.xml is refused.
    QFileInfoList const files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks,
                                                     QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return;
    // One icon renderer serves every file of this load.
    TwIconRender renderer(kIconSize, m_core);
    // A template is found by its UUID: of two files of one UUID only the first is loaded, so
    // that every row inserts its own template.
    QSet<QString> loaded;
    // UUIDs already in the store count as taken too. They are kept in lower case because the check
    // lowers the new UUID.
    for (KelTemplate const* record : std::as_const(objectTemplateList))
        loaded.insert(record->uuid().toLower());
    for (QFileInfo const& file : files) {
        // loadTemplate takes the record: on failure it deletes it, so it is appended only on
        // success.
        auto* objectTemplate = new KelTemplate(file.absoluteFilePath());
        if (loadTemplate(objectTemplate, &renderer, false, QString(), &loaded)) {
            objectTemplateList.append(objectTemplate);
            loaded.insert(objectTemplate->uuid().toLower());
        }
    }
}

bool TwTemplateContainer::loadObjectTemplate(KelTemplate* objectTemplate, TwIconRender* renderer)
{
    // There is no duplicate check here, unlike loadObjectTemplates.
    if (!loadTemplate(objectTemplate, renderer, false, QString()))
        return false;
    objectTemplateList.append(objectTemplate);
    return true;
}

// Each template gets a root graph of its own. The load sets code, and a negative value means some
// parts failed. strict turns that into a failure, a non-null expectedUuid must match without case,
// and loadedUuids refuses a UUID that is already taken. On failure both the root and
// objectTemplate are deleted, so the caller must not touch the pointer afterwards.
bool TwTemplateContainer::loadTemplate(KelTemplate* objectTemplate, TwIconRender* renderer,
                                       bool strict, QString const& expectedUuid,
                                       QSet<QString> const* loadedUuids)
{
    if (!objectTemplate)
        return false;
    auto* root = new KelVyxNodes::VyxNodeGraph(nullptr);
    int code = -2;
    KelNodes::NodeGraph* graph = nullptr;
    {
        TwNodeGraphIOCallbacks callbacks(m_core, false);
        // The IO hooks stay on the root only for this block.
        TwNodeGraphIOCallbacks::Scope hooks(root, &callbacks, false, true);
        graph = objectTemplate->loadNodeGraphFromFile(root, true, false, true, &code);
    }

    QString const path = objectTemplate->filePath();
    QString failure;
    // The checks run in order and the first one that fails gives the message.
    if (!graph || !objectTemplate->graphLoaded())
        failure = tr("Template file %1 holds no template graph.").arg(path);
    else if (strict && code < 0)
        failure = tr("Template file %1 did not load completely.").arg(path);
    else if (!StoragePaths::isValidTemplateUuid(objectTemplate->uuid()))
        failure = tr("Template file %1 does not contain a valid UUID.").arg(path);
    else if (!expectedUuid.isNull()
             && objectTemplate->uuid().compare(expectedUuid, Qt::CaseInsensitive) != 0)
        failure = tr("Template file %1 does not hold the template %2.").arg(path, expectedUuid);
    else if (loadedUuids && loadedUuids->contains(objectTemplate->uuid().toLower()))
        failure = tr("Template file %1 holds the template %2, which another file already gave.")
                      .arg(path, objectTemplate->uuid());
    if (!failure.isEmpty()) {
        debugLine(failure + QLatin1Char(' ') + tr("The template was not loaded."));
        delete root;
        delete objectTemplate;
        return false;
    }
    // A load that is not strict still takes an incomplete file, and logs which links stayed open.
    if (code < 0) {
        const QString links = UnrestoredLinksText::lines(root->unrestoredLinks());
        debugLine(tr("Template file %1 did not load completely; the template was loaded without "
                     "the parts that failed.")
                      .arg(path)
                  + (links.isEmpty() ? QString() : QLatin1Char('\n') + links));
    }

    // The template's root gets an undo stack separate from the core's.
    root->setUndoStack(new QUndoStack);
    // Node events of this template's graph now reach notify below.
    subscribe(root);
    root->sortNodes();
    // The file's sub-graph is the root's only node: the loader dropped everything else.
    auto* object = new KelNGObject(graph);
    // The object and the template record point at each other. deleteRecord later frees the object
    // through the template.
    object->setTemplateInstance(true);
    object->setObjectTemplate(objectTemplate);
    objectTemplate->setObjectInstance(object);

    // An icon already on disk is used as it is. Otherwise one is rendered, with the shared
    // renderer when many files are loaded.
    if (!objectTemplate->loadObjectIcon()) {
        if (renderer)
            renderer->renderIconFor(objectTemplate, true);
        else
            renderIcon(objectTemplate);
    }
    return true;
}

// --- browsers --------------------------------------------------------------------------------

void TwTemplateContainer::setFilterBrowserTreeWidget(QTreeWidget* tree)
{
    m_filterTree = tree;
    // The rows of an earlier tree are forgotten, not deleted. Every store template of type Filter
    // is then listed in the new tree.
    m_filterItems.clear();
    if (!tree)
        return;
    tree->setRootIsDecorated(false);
    tree->setColumnWidth(0, 220);
    for (KelTemplate* objectTemplate : std::as_const(objectTemplateList)) {
        if (objectTemplate->type() == kFilterType)
            addFilterBrowserItem(objectTemplate);
    }
    tree->expandAll();
}

void TwTemplateContainer::setSpecialFXBrowserTreeWidget(QTreeWidget* tree)
{
    m_specialFXTree = tree;
    m_specialFXItems.clear();
    if (!tree)
        return;
    tree->setRootIsDecorated(false);
    for (KelTemplate* objectTemplate : std::as_const(objectTemplateList)) {
        if (objectTemplate->type() == kSpecialFXType)
            addSpecialFXBrowserItem(objectTemplate);
    }
    tree->expandAll();
}

// The bool argument is ignored.
QTreeWidgetItem* TwTemplateContainer::addFilterBrowserItem(KelTemplate* objectTemplate, bool)
{
    return addBrowserItem(m_filterTree, m_filterItems, objectTemplate);
}

QTreeWidgetItem* TwTemplateContainer::addSpecialFXBrowserItem(KelTemplate* objectTemplate, bool)
{
    return addBrowserItem(m_specialFXTree, m_specialFXItems, objectTemplate);
}

// Rows are added at the end of the tree and recorded against their template for the lookups and
// removeBrowserItems. With no tree set, nothing is added.
QTreeWidgetItem* TwTemplateContainer::addBrowserItem(QTreeWidget* tree,
                                                     QHash<KelTemplate*, QTreeWidgetItem*>& items,
                                                     KelTemplate* objectTemplate)
{
    if (!tree || !objectTemplate)
        return nullptr;
    auto* item = new QTreeWidgetItem(0);
    // The name comes from a template file: one short line (the store keeps the whole name).
    item->setData(0, Qt::DisplayRole, ShownText::name(objectTemplate->name()));
    item->setData(0, Qt::DecorationRole, QIcon(objectTemplate->objectIcon()));
    item->setData(0, Qt::UserRole, kInsertTemplateObject);
    item->setData(0, Qt::UserRole + 1, objectTemplate->uuid());
    tree->addTopLevelItem(item);
    items.insert(objectTemplate, item);
    return item;
}

QTreeWidgetItem* TwTemplateContainer::filterBrowserItem(KelTemplate* objectTemplate) const
{
    return m_filterItems.value(objectTemplate, nullptr);
}

QTreeWidgetItem* TwTemplateContainer::specialFXBrowserItem(KelTemplate* objectTemplate) const
{
    return m_specialFXItems.value(objectTemplate, nullptr);
}

QTreeWidgetItem* TwTemplateContainer::findItemOfUuid(QTreeWidget* tree, QString const& uuid)
{
    if (!tree)
        return nullptr;
    // Scans the rows for the first one whose UUID matches, ignoring case.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->data(0, Qt::UserRole + 1).toString().compare(uuid, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TwTemplateContainer::removeBrowserItems(KelTemplate* objectTemplate)
{
    // Both maps: the template editor may have changed the type since the item was made.
    if (QTreeWidgetItem* item = m_filterItems.take(objectTemplate)) {
        // Deleting the item takes it out of its tree. The viewport is then repainted.
        delete item;
        if (m_filterTree)
            m_filterTree->viewport()->update();
    }
    if (QTreeWidgetItem* item = m_specialFXItems.take(objectTemplate)) {
        delete item;
        if (m_specialFXTree)
            m_specialFXTree->viewport()->update();
    }
}

// Gives the rows of a replaced template to its replacement. For example, when the old template had
// a Filter row and the replacement is Special FX, the Filter row is deleted and a new row is added
// at the end of the Special FX tree. A replacement of neither type ends up with no row.
void TwTemplateContainer::listReplacement(KelTemplate* replacement, QTreeWidgetItem* oldFilterItem,
                                          QTreeWidgetItem* oldSpecialFXItem)
{
    // An item no template is recorded for may still carry the UUID.
    auto unrecorded = [this](QTreeWidget* tree, QString const& uuid) -> QTreeWidgetItem* {
        QTreeWidgetItem* item = findItemOfUuid(tree, uuid);
        // key() gives the template mapped to this item, or null when there is none.
        bool const recorded = item
                              && (m_filterItems.key(item, nullptr)
                                  || m_specialFXItems.key(item, nullptr));
        return recorded ? nullptr : item;
    };
    QString const uuid = replacement->uuid();
    if (!oldFilterItem)
        oldFilterItem = unrecorded(m_filterTree, uuid);
    if (!oldSpecialFXItem)
        oldSpecialFXItem = unrecorded(m_specialFXTree, uuid);

    // The item keeps its place when the template stays in its browser; an item in the other
    // browser goes, so that no template is listed twice or under the wrong type.
    QTreeWidgetItem* kept = nullptr;
    if (replacement->type() == kFilterType && oldFilterItem) {
        kept = oldFilterItem;
        oldFilterItem = nullptr;
        m_filterItems.insert(replacement, kept);
    } else if (replacement->type() == kSpecialFXType && oldSpecialFXItem) {
        kept = oldSpecialFXItem;
        oldSpecialFXItem = nullptr;
        m_specialFXItems.insert(replacement, kept);
    }
    delete oldFilterItem;
    delete oldSpecialFXItem;

    // The kept row is brought up to date: name, icon and UUID, plus the type in column 1.
    if (kept) {
        kept->setText(0, ShownText::name(replacement->name()));
        kept->setIcon(0, QIcon(replacement->objectIcon()));
        kept->setData(0, Qt::UserRole + 1, uuid);
        kept->setText(1, ShownText::name(replacement->type()));
    } else if (replacement->type() == kFilterType) {
        addFilterBrowserItem(replacement);
    } else if (replacement->type() == kSpecialFXType) {
        addSpecialFXBrowserItem(replacement);
    }
}

// --- names -----------------------------------------------------------------------------------

bool TwTemplateContainer::existsTemplateWithName(QString const& name) const
{
    // Only templates with a Filter row are checked, and names must match exactly.
    for (auto it = m_filterItems.cbegin(); it != m_filterItems.cend(); ++it) {
        if (it.key()->name() == name)
            return true;
    }
    return false;
}

QString TwTemplateContainer::generatedName() const
{
    QString const base = tr("New template");
    QString candidate = base;
    // Counts up until a name is free. With "New template" and "New template 1" taken, the result
    // is "New template 2".
    for (int number = 1; existsTemplateWithName(candidate); ++number)
        candidate = QStringLiteral("%1 %2").arg(base).arg(number);
    return candidate;
}

// --- node events -----------------------------------------------------------------------------

void TwTemplateContainer::notify(KelNodes::Node* node, KelNodes::NodeSubscriber::Event event)
{
    if (!node)
        return;
    // SetUp asks the core to redraw the object editor's nodes. Removed frees the node's view item.
    if (event == KelNodes::NodeSubscriber::SetUp) {
        if (m_core)
            m_core->redrawObjectEditorNodes();
    } else if (event == KelNodes::NodeSubscriber::Removed) {
        if (QObject* item = node->viewItem()) {
            // The node lets go of the item before it is deleted, so the node never holds a freed
            // pointer.
            node->setViewItem(nullptr);
            delete item;
        }
    }
}

// --- creating --------------------------------------------------------------------------------

KelTemplate* TwTemplateContainer::createObjectTemplate()
{
    // A new template has no file path yet and a fresh UUID. saveTemplate gives it its path.
    auto* objectTemplate = new KelTemplate(QString());
    objectTemplate->setUuid(QUuid::createUuid().toString());

    auto* root = new KelVyxNodes::VyxNodeGraph(nullptr);
    // The core subscribes to this root as well as the container (see below), unlike roots made by
    // loadTemplate.
    if (m_core)
        m_core->subscribe(root);
    KelVyxNodes::VyxNodeGraph* graph = root->addSubGraph(-1);
    // The sub-graph starts with a single node of that type.
    graph->addNode(kNewTemplateNodeType, -1);

    auto* object = new KelNGObject(graph);
    root->setUndoStack(new QUndoStack);
    object->setTemplateInstance(true);
    object->setObjectTemplate(objectTemplate);
    objectTemplate->setObjectInstance(object);

    // The name is chosen before the template is listed, so generatedName does not see it. Both the
    // template and its graph get the name.
    QString const name = generatedName();
    objectTemplate->setName(name);
    graph->setName(name);
    renderIcon(objectTemplate);

    subscribe(root);
    // Marked modified, since it has no file yet.
    objectTemplate->setModified(true);
    // Every new template is listed in the Filter browser.
    addFilterBrowserItem(objectTemplate);
    objectTemplateList.append(objectTemplate);
    return objectTemplate;
}

// --- saving ----------------------------------------------------------------------------------

bool TwTemplateContainer::saveTemplate(KelNGObject* object)
{
    return saveTemplate(object, true);
}

bool TwTemplateContainer::saveTemplate(KelNGObject* object, bool askIfFileExists)
{
    // Refuses when there is no object, no graph or no template.
    if (!object || !object->graph())
        return false;
    KelTemplate* objectTemplate = object->objectTemplate();
    if (!objectTemplate)
        return false;

    QString const name = objectDisplayName(object);
    QString const uuid = objectTemplate->uuid();
    QString const path = templateFilePath(uuid);
    // An empty path means the UUID gives no template path.
    if (path.isEmpty()) {
        showBox(QMessageBox::Critical, boxTitle(),
                tr("The template \"%1\" does not contain a valid UUID.\n\n"
                   "Please generate a UUID first.")
                    .arg(ShownText::name(name)),
                QMessageBox::Ok);
        return false;
    }
    KelTemplate const* stored = getObjectTemplateFromUuid(uuid);
    // The graph's display name is compared with the stored record's name. The same UUID under
    // another name is refused before anything is written.
    if (stored && stored->name() != name) {
        showBox(QMessageBox::Critical, boxTitle(),
                tr("A template with a different name but the same UUID already exists.\n\n"
                   "Please generate a unique UUID first."),
                QMessageBox::Ok);
        return false;
    }

    objectTemplate->setFilePath(path);
    // When askIfFileExists is false, an existing file is overwritten without a question.
    if (askIfFileExists && QFileInfo::exists(path)) {
        int const answer = showBox(QMessageBox::Warning, boxTitle(),
                                   tr("The template \"%1\" already exists.\n"
                                      "Do you want to save anyway ?")
                                       .arg(ShownText::name(name)),
                                   QMessageBox::Save | QMessageBox::Cancel);
        if (answer != QMessageBox::Save)
            return false;
    }

    // The document: the object's graph alone, with the editor's attributes and the template
    // element, connections only inside it.
    KelNodes::NodeGraph* top = object->graph()->topLevelGraph();
    std::unique_ptr<QDomDocument> document;
    {
        TwNodeGraphIOCallbacks callbacks(m_core, true);
        // The IO hooks are in place only for this store.
        TwNodeGraphIOCallbacks::Scope hooks(top, &callbacks, true, false);
        QList<KelNodes::Node*> const nodes{object->graph()};
        document.reset(top->store(nodes, true, false, true));
    }

    // reason goes to the writer and is shown after the path when writing fails. When no document
    // was made, this default text is shown.
    QString reason = tr("the template could not be stored");
    const bool written = document && UserFileWriter::writeBytes(
                                         path, KelUtils::XmlDocumentWriter::toBytes(*document, 4), &reason);
    if (!written) {
        showBox(QMessageBox::Critical, boxTitle(),
                tr("The template \"%1\" could not be saved.\n\n%2: %3")
                    .arg(ShownText::name(name), QDir::toNativeSeparators(path), reason),
                QMessageBox::Ok);
        return false;
    }
    objectTemplate->setModified(false);

    // The icon file is removed and rendered again from the instance. Any row of this UUID in
    // either tree then shows the new icon.
    if (objectTemplate->objectInstance()) {
        QFile::remove(StoragePaths::objectIconPath(uuid));
        renderIcon(objectTemplate);
        QIcon const icon(objectTemplate->objectIcon());
        if (QTreeWidgetItem* item = findItemOfUuid(m_filterTree, uuid))
            item->setIcon(0, icon);
        if (QTreeWidgetItem* item = findItemOfUuid(m_specialFXTree, uuid))
            item->setIcon(0, icon);
    }
    // A project object's template (new, or a copy of a store template made when the object was
    // inserted) is no record of the store: the store loads what was written, as a new template
    // or in place of its record of that UUID, and lists it.
    if (!objectTemplateList.contains(objectTemplate) && !materialTemplateList.contains(objectTemplate))
        addUpdatedTemplate(true, uuid, path);
    return true;
}

// --- replacing -------------------------------------------------------------------------------

void TwTemplateContainer::addUpdatedTemplate(bool objectTemplate, QString uuid, QString fileName)
{
    // Only object templates are handled. false does nothing.
    if (!objectTemplate)
        return;
    if (!StoragePaths::isValidTemplateUuid(uuid)) {
        debugLine(tr("No template was installed from %1: \"%2\" is not a valid UUID.")
                      .arg(fileName, uuid));
        return;
    }
    auto* replacement = new KelTemplate(fileName);
    // Load first: a file that does not load leaves the store as it was.
    if (!loadTemplate(replacement, nullptr, true, uuid))
        return;

    QTreeWidgetItem* oldFilterItem = nullptr;
    QTreeWidgetItem* oldSpecialFXItem = nullptr;
    // The old record leaves the list, and its rows are taken out of the maps but kept alive for
    // listReplacement. Its instance is released and then freed. When the core was rendering the
    // old graph, a render is asked for again and shows the source image.
    if (KelTemplate* old = getObjectTemplateFromUuid(uuid)) {
        objectTemplateList.removeOne(old);
        oldFilterItem = m_filterItems.take(old);
        oldSpecialFXItem = m_specialFXItems.take(old);
        bool const currentDropped = releaseInstance(old);
        deleteRecord(old);
        if (currentDropped)
            m_core->start();
    }
    objectTemplateList.append(replacement);

    // The icon on disk may be an older version's: the next load renders it anew.
    QFile::remove(StoragePaths::objectIconPath(replacement->uuid()));
    listReplacement(replacement, oldFilterItem, oldSpecialFXItem);
    // Emitted only after the replacement is listed and its rows are in place.
    emit templateHasBeenAddedOrUpdated(objectTemplate, replacement);
}

// --- web service -----------------------------------------------------------------------------

void TwTemplateContainer::checkForTemplateUpdatesInDatabase(bool quietMode)
{
    // Without a core or web flows, nothing happens.
    if (m_core && m_core->webFlows())
        m_core->webFlows()->checkForTemplateUpdatesInDatabase(quietMode);
}

void TwTemplateContainer::checkForTemplateUpdatesInDatabase()
{
    checkForTemplateUpdatesInDatabase(false);
}

void TwTemplateContainer::uploadTemplateToDatabase(KelNGObject* object)
{
    if (m_core && m_core->webFlows())
        m_core->webFlows()->uploadTemplateToDatabase(object);
}

// --- deleting --------------------------------------------------------------------------------

void TwTemplateContainer::deleteTemplate(KelTemplate* objectTemplate, bool ask)
{
    if (!objectTemplate)
        return;
    // With ask false, the template is deleted without a box.
    if (ask) {
        int const answer = showBox(QMessageBox::Warning, tr("Template Deletion"),
                                   tr("Really delete template \"%1\" ?\n"
                                      "The template will be permanently deleted.")
                                       .arg(ShownText::name(objectTemplate->name())),
                                   QMessageBox::Yes | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
    }

    // A template with a material instance is taken out of the material list. Otherwise it is taken
    // out of the object list.
    bool const hadMaterial = objectTemplate->materialInstance() != nullptr;
    bool const hadObject = objectTemplate->objectInstance() != nullptr;
    if (hadMaterial)
        materialTemplateList.removeOne(objectTemplate);
    else
        objectTemplateList.removeOne(objectTemplate);
    // The path and UUID are copied now, because deleteRecord frees the template.
    QString const filePath = objectTemplate->filePath();
    QString const uuid = objectTemplate->uuid();

    bool const currentDropped = releaseInstance(objectTemplate);
    removeBrowserItems(objectTemplate);
    deleteRecord(objectTemplate);

    // The icon files and the template file are removed only after the record is gone.
    if (hadMaterial)
        QFile::remove(StoragePaths::materialIconPath(uuid));
    if (hadObject)
        QFile::remove(StoragePaths::objectIconPath(uuid));
    if (!filePath.isEmpty())
        QFile::remove(filePath);
    // A render is asked for last, once the graph it was showing is freed.
    if (currentDropped)
        m_core->start();
}

// --- helpers ---------------------------------------------------------------------------------

bool TwTemplateContainer::releaseInstance(KelTemplate* objectTemplate)
{
    // Runs for both instances of the template. It returns whether the core's current graph was an
    // instance graph, something inside it, or its store root. In that case the render is stopped
    // and the current graph cleared, and the caller asks for a render after freeing.
    bool dropped = false;
    if (!m_core)
        return dropped;
    for (KelNGObject* instance : {objectTemplate->objectInstance(),
                                  objectTemplate->materialInstance()}) {
        if (!instance || !instance->graph())
            continue;
        KelNodes::NodeGraph* graph = instance->graph();
        // The root graph the store made goes with the instance; the core's never does.
        KelNodes::NodeGraph* root = graph->parentGraph();
        // root is kept only when it is a top-level graph other than the core's. A loaded
        // template's graph gives its store root. A project object's graph, whose parent is the
        // core's root graph, gives null.
        if (root && (root->parentGraph() || root == m_core->rootGraph()))
            root = nullptr;
        // The window's editors let go of the graph before it is freed.
        m_core->nodeAboutToBeDeleted(graph);
        // Taking a template apart is no change to the project.
        if (root)
            m_core->unsubscribe(root);
        // Walks up from the current graph through its parents, so a graph nested anywhere inside
        // the instance counts.
        for (KelNodes::NodeGraph* current = m_core->currentGraph(); current;
             current = current->parentGraph()) {
            if (current == graph || current == root) {
                // Cancelled before the current graph changes, as the core's rendering rule asks.
                m_core->cancelRender();
                m_core->setCurrentGraph(nullptr);
                dropped = true;
                break;
            }
        }
        // The instance and its child objects are all taken out of the selection.
        QList<KelNGObject*> objects = instance->getChildObjectList(true);
        objects.prepend(instance);
        for (KelNGObject* object : std::as_const(objects))
            m_core->unselectObject(object);
    }
    return dropped;
}

void TwTemplateContainer::deleteRecord(KelTemplate* objectTemplate)
{
    // The instances are deleted before the record that points at them.
    objectTemplate->deleteObjectInstance();
    objectTemplate->deleteMaterialInstance();
    delete objectTemplate;
}

void TwTemplateContainer::renderIcon(KelTemplate* objectTemplate)
{
    // Renders a fresh icon with a renderer used just for this one.
    TwIconRender renderer(kIconSize, m_core);
    renderer.renderIconFor(objectTemplate, true);
}

void TwTemplateContainer::debugLine(QString const& text) const
{
    // Written both to the debug output and to the core's debug text.
    qDebug().noquote() << text;
    if (m_core)
        m_core->addDebugText(text);
}

QString TwTemplateContainer::boxTitle() const
{
    return tr("Object") + QLatin1Char(' ') + tr("Template");
}

QString TwTemplateContainer::objectDisplayName(KelNGObject* object)
{
    // Empty for a null object or for an object with no graph.
    return object && object->graph() ? object->graph()->displayName() : QString();
}
