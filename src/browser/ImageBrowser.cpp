#include "browser/ImageBrowser.h"

#include "ui_ImageBrowser.h"

#include "app/PlainTextWidgets.h"
#include "browser/ChangePathCommand.h"
#include "browser/DetailsViewDelegate.h"
#include "browser/DeviceBrowserModel.h"
#include "browser/FileModelSet.h"
#include "browser/FolderFileSystems.h"
#include "browser/FolderProbe.h"
#include "browser/MountTableWatch.h"
#include "browser/ThumbnailViewDelegate.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "style/KelStyleConfig.h"

#include <QAction>
#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString browserLocationKey = QStringLiteral("BrowserLocation");

// How soon the browser looks whether a probe came back, and how long a probe may take before the
// browser says what it waits for (a share that answers comes back well before).
constexpr int probeLookInterval = 20;
constexpr int quietWait = 300;

// Whether the model holds the folder's node already, found through its rows (which look at
// nothing): the model shows such a folder without looking at its path again.
bool knownTo(const QFileSystemModel* model, const QString& folder)
{
    QModelIndex at;
    bool found = false;
    for (int row = 0; row < model->rowCount(QModelIndex()) && !found; ++row) {
        at = model->index(row, 0, QModelIndex());
        found = at.data(QFileSystemModel::FileNameRole).toString() == QLatin1String("/");
    }
    const QStringList names = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (!found)
            return false;
        found = false;
        for (int row = 0; row < model->rowCount(at) && !found; ++row) {
            const QModelIndex child = model->index(row, 0, at);
            if (child.data(QFileSystemModel::FileNameRole).toString() == name) {
                at = child;
                found = true;
            }
        }
    }
    return found;
}

void setButtonPixmap(QToolButton* button, char const* key)
{
    const QPixmap pixmap = KelStyleConfig::instance()->value<QPixmap>(QString::fromLatin1(key));
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
}

} // namespace

ImageBrowser::ImageBrowser(QWidget* parent)
    : QWidget(parent), m_ui(new Ui::ImageBrowser)
{
    m_ui->setupUi(this);

    QString startFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QSettings settings;
    if (settings.contains(browserLocationKey)) {
        const QString remembered = settings.value(browserLocationKey).toString();
        if (QDir::isAbsolutePath(remembered))
            startFolder = remembered;
    }
    if (startFolder.isEmpty())
        startFolder = QDir::homePath();

    setButtonPixmap(m_ui->btForward, "forward_arrow");
    setButtonPixmap(m_ui->btBack, "back_arrow");
    setButtonPixmap(m_ui->upButton, "up_arrow");
    setButtonPixmap(m_ui->btDetails, "mode_list_view");
    setButtonPixmap(m_ui->btThumbnails, "mode_thumb_view");

    m_models = std::make_unique<FileModelSet>([](VyxBrowserFileSystemModel* model) {
        model->setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::AllDirs | QDir::NoDotAndDotDot);
    });
    m_history = new QUndoStack(this);

    m_views << m_ui->imageDetailsView << m_ui->imageThumbnailsView;
    m_ui->imageDetailsView->hide();

    m_nothing = new QStandardItemModel(this);
    m_waitLabel = new QLabel(this);
    m_waitLabel->setObjectName(QStringLiteral("waitWords"));
    m_waitLabel->setWordWrap(true);
    m_waitLabel->hide();
    m_ui->verticalLayout->insertWidget(1, m_waitLabel);
    m_probeTimer = new QTimer(this);
    m_probeTimer->setInterval(probeLookInterval);
    connect(m_probeTimer, &QTimer::timeout, this, &ImageBrowser::heedProbe);
    m_mountTable = std::make_unique<MountTableWatch>();
    m_wordsTimer = new QTimer(this);
    m_wordsTimer->setSingleShot(true);
    m_wordsTimer->setInterval(quietWait);
    connect(m_wordsTimer, &QTimer::timeout, this, &ImageBrowser::sayWhatIsAwaited);

    m_places = new DeviceBrowserModel(this);
    // Attaching the model selects its first place; that must not become a history entry
    // before the browser shows anything.
    {
        const QSignalBlocker blocker(m_ui->comboBox);
        m_ui->comboBox->setModel(m_places);
        m_ui->comboBox->setCurrentIndex(0);
    }
    m_placePath = m_places->data(m_places->index(0), Qt::UserRole).toString();
    m_ui->comboBox->installEventFilter(m_places);

    // Handed on as it is: one on a mount that may not answer is probed first, so that a share
    // that stopped answering does not hold the start. One gone (a stick unplugged, a folder
    // deleted) gives way to its nearest existing parent, found here or by the probe.
    showFolder(startFolder, false);
    // Up is refused in the folder the browser starts in, whether it is listed yet or not.
    m_placePath = currentPath();

    auto* back = new QAction(tr("Back"), this);
    back->setShortcuts({QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Backspace)});
    // Only while the browser has the focus: elsewhere in the window Backspace is another
    // widget's key (the node-graph view deletes with it).
    back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(back);
    connect(back, &QAction::triggered, m_history, &QUndoStack::undo);
    auto* up = new QAction(tr("Up"), this);
    up->setShortcut(QKeySequence(Qt::Key_Up));
    up->setShortcutContext(Qt::WidgetShortcut);
    connect(up, &QAction::triggered, this, &ImageBrowser::on_upButton_clicked);
    auto* down = new QAction(tr("Down"), this);
    down->setShortcut(QKeySequence(Qt::Key_Down));
    down->setShortcutContext(Qt::WidgetShortcut);
    connect(down, &QAction::triggered, this, &ImageBrowser::onActionDown);

    for (QAbstractItemView* view : std::as_const(m_views)) {
        view->addAction(up);
        view->addAction(down);
        connect(view, &QAbstractItemView::activated, this, &ImageBrowser::viewDoubleClicked);
        connect(view, &QAbstractItemView::clicked, this, &ImageBrowser::viewClicked);
        view->viewport()->installEventFilter(this);
    }

    m_ui->imageDetailsView->setColumnWidth(0, 400);
    m_ui->imageDetailsView->setColumnWidth(1, 100);

    m_ui->imageThumbnailsView->setItemDelegate(new ThumbnailViewDelegate(m_ui->imageThumbnailsView));
    m_ui->imageDetailsView->setItemDelegate(new DetailsViewDelegate(m_ui->imageDetailsView));

    connect(m_history, &QUndoStack::canRedoChanged, m_ui->btForward, &QWidget::setEnabled);
    connect(m_history, &QUndoStack::canUndoChanged, m_ui->btBack, &QWidget::setEnabled);
    connect(m_ui->btBack, &QToolButton::clicked, m_history, &QUndoStack::undo);
    connect(m_ui->btForward, &QToolButton::clicked, m_history, &QUndoStack::redo);
}

ImageBrowser::~ImageBrowser()
{
    QSettings settings;
    settings.setValue(browserLocationKey, currentPath());
    // The views let go of the models before those that may wait for a share are left to it.
    for (QAbstractItemView* view : std::as_const(m_views))
        view->setModel(nullptr);
    m_model = nullptr;
    m_models.reset();
    delete m_ui;
}

void ImageBrowser::useModel(QAbstractItemModel* model)
{
    if (m_views.first()->model() == model)
        return;
    QHeaderView* header = m_ui->imageDetailsView->header();
    if (qobject_cast<VyxBrowserFileSystemModel*>(m_views.first()->model()))
        m_columns = header->saveState();
    const auto kept = m_selections.constFind(model);
    QList<QItemSelectionModel*> made;
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        QAbstractItemView* view = m_views.at(i);
        view->setModel(model);
        QItemSelectionModel* fresh = view->selectionModel();
        if (kept != m_selections.cend()) {
            view->setSelectionModel(kept->at(i));
            delete fresh;
            continue;
        }
        if (model != m_nothing)
            connect(fresh, &QItemSelectionModel::currentChanged, this, &ImageBrowser::viewCurrentChanged);
        made << fresh;
    }
    if (!made.isEmpty()) {
        m_selections.insert(model, made);
        // A file model let go of (see FileModelSet) leaves no selections behind under its address.
        if (model != m_nothing)
            connect(model, &QObject::destroyed, this, [this, model] { m_selections.remove(model); });
    }
    auto* files = qobject_cast<VyxBrowserFileSystemModel*>(model);
    if (!files)
        return;
    if (!m_columns.isEmpty())
        header->restoreState(m_columns);
    m_model = files;
}

void ImageBrowser::showFolder(QString const& folder, bool redoing)
{
    m_wanted = folder;
    m_missing = 0;
    if (folder.isEmpty()) {
        stopWaiting();
        showTop();
        return;
    }
    reach(folder, redoing);
}

void ImageBrowser::reach(QString const& folder, bool redoing)
{
    // What follows reads the table as it stands now.
    m_mountTable->changed();
    const FolderFileSystems mounts = FolderFileSystems::current();
    const FolderFileSystems::Listing listing = mounts.listing(folder, FileModelSet::linksWalked);
    if (listing.asks.isEmpty() && listing.whole && !listing.pathAnswers) {
        // The walk of its path stopped on a file system that answers: a folder of it is not there.
        const QString there = ChangePathCommand::existingFolder(folder);
        if (there != QDir::cleanPath(folder)) {
            standIn(there, ENOENT, redoing);
            return;
        }
    }
    VyxBrowserFileSystemModel* model = m_models->modelFor(folder, mounts, listing);
    stopWaiting();
    if (listing.asks.isEmpty() && listing.whole) {
        present(model, folder, redoing);
        speak();
        return;
    }
    QByteArrayList asked(listing.asks.cbegin(), listing.asks.cend());
    std::sort(asked.begin(), asked.end());
    m_probe = FolderProbe::start(folder, asked.join(' '));
    if (listing.pathAnswers) {
        for (const QByteArray& mount : std::as_const(asked)) {
            const QString point = mounts.pointOf(mount);
            if (!point.isEmpty())
                m_awaitedShares.append({point, FolderProbe::lookAt(point, mount)});
        }
    }
    if (!listing.pathAnswers && !knownTo(model, folder)) {
        // The model's look-up of the folder would look at each folder of its path here.
        m_model = model;
        m_awaited = folder;
        m_awaitedRedoing = redoing;
        useModel(m_nothing);
        onPathChanged(folder);
        if (redoing)
            m_ui->lineEdit->clear();
    } else {
        present(model, folder, redoing);
    }
    m_probeTimer->start();
    m_wordsTimer->start();
    speak();
}

void ImageBrowser::standIn(QString const& folder, int failure, bool redoing)
{
    m_missing = failure ? failure : ENOENT;
    // A start folder gone: the one shown for it is where Up stops. A place chosen gives way to
    // the place holding the folder shown.
    const QString gone = QDir::cleanPath(m_wanted);
    if (m_placePath == gone || m_placePath.startsWith(gone + QLatin1Char('/'))) {
        bool chosen = false;
        for (int row = 0; row < m_places->rowCount() && !chosen; ++row)
            chosen = m_places->data(m_places->index(row), Qt::UserRole).toString() == m_placePath;
        m_placePath = chosen ? QString() : folder;
    }
    reach(folder, redoing);
}

void ImageBrowser::stopWaiting()
{
    m_probe.reset();
    m_awaited.clear();
    m_awaitedShares.clear();
    m_speaking = false;
    m_probeTimer->stop();
    m_wordsTimer->stop();
    speak();
    // A folder gone may come back with a share mounted again.
    if (m_missing)
        m_probeTimer->start();
}

void ImageBrowser::heedProbe()
{
    if (m_mountTable->changed() && ((m_probe && !m_probe->answered()) || m_missing)) {
        // A share came or went: the folder asked for may be listed now, or be gone.
        const bool redoing = !m_awaited.isEmpty() && m_awaitedRedoing;
        m_missing = 0;
        reach(m_wanted, redoing);
        return;
    }
    if (!m_probe)
        return;
    if (!m_probe->answered()) {
        if (m_speaking)
            speak();
        return;
    }
    // The model's look-up below follows the probe closely, or the share is probed again first: it
    // may have stopped answering since.
    if (m_probe && !m_awaited.isEmpty() && !m_probe->answeredLately()) {
        m_probe = m_probe->again();
        return;
    }
    const std::shared_ptr<FolderProbe> probe = m_probe;
    const QString awaited = m_awaited;
    const bool redoing = m_awaitedRedoing;
    const bool spoke = m_speaking;
    stopWaiting();
    const QString shown = awaited.isEmpty() ? m_model->rootPath() : awaited;
    if (!probe->there() && QDir::cleanPath(shown) == QDir::cleanPath(probe->folder())) {
        standIn(probe->reached(), probe->failure(), redoing);
        return;
    }
    if (awaited.isEmpty()) {
        // The folder was listed meanwhile, and its listing waited: what came into it since (photos
        // saved) is listed too, by listing it again (the model does not watch such a folder). So
        // is a folder standing in for one gone from it, which the model may have listed before.
        if ((spoke || m_missing) && !shown.isEmpty()) {
            m_model->setRootPath(QString());
            m_model->setRootPath(shown);
        }
        return;
    }
    // It answered a moment ago: the model's look-up finds the folder in the kernel's caches.
    const FolderFileSystems mounts = FolderFileSystems::current();
    present(m_models->modelFor(awaited, mounts, mounts.listing(awaited, FileModelSet::linksWalked)), awaited, redoing);
}

void ImageBrowser::sayWhatIsAwaited()
{
    m_speaking = m_probe && !m_probe->answered();
    speak();
}

void ImageBrowser::speak()
{
    QStringList words;
    if (m_missing)
        words << missingWords();
    if (m_speaking && m_probe && !m_probe->answered())
        words << waitingWords();
    words.removeAll(QString());
    if (words.isEmpty()) {
        m_waitLabel->hide();
        m_waitLabel->clear();
        return;
    }
    PlainTextWidgets::setText(m_waitLabel, words.join(QLatin1Char(' ')));
    m_waitLabel->show();
}

QString ImageBrowser::missingWords() const
{
    const QString wanted = QDir::toNativeSeparators(QDir::cleanPath(m_wanted));
    const QString shown = QDir::toNativeSeparators(currentPath());
    if (m_missing == ENOENT || m_missing == ENOTDIR)
        return tr("\u201c%1\u201d is no longer there: it was removed or renamed. Shown instead: \u201c%2\u201d.")
            .arg(wanted, shown);
    return tr("\u201c%1\u201d cannot be reached (%2). Shown instead: \u201c%3\u201d.")
        .arg(wanted, QString::fromLocal8Bit(std::strerror(m_missing)), shown);
}

QString ImageBrowser::waitingWords() const
{
    const QString folder = QDir::toNativeSeparators(m_probe->folder());
    // Rows of the folder shown already (listed before, or a part of it so far) are not promised.
    const QAbstractItemView* view = m_views.first();
    const bool rowsShown = m_awaited.isEmpty() && view->model() == m_model && m_model->rowCount(view->rootIndex()) > 0;
    QStringList shares;
    for (const ShareLook& share : m_awaitedShares) {
        if (!share.look->answered())
            shares << QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(share.point));
    }
    if (shares.isEmpty()) {
        if (rowsShown)
            return tr("Waiting for \u201c%1\u201d to answer\u2026 Until it does, what it shows may be out of date.")
                .arg(folder);
        return tr("Waiting for \u201c%1\u201d to answer\u2026 Its pictures are listed as soon as it does; meanwhile "
                  "another folder can be opened.")
            .arg(folder);
    }
    const QString named = shares.join(QStringLiteral(", "));
    if (rowsShown) {
        return shares.size() == 1
                   ? tr("Waiting for the share %1 to answer\u2026 Until it does, \u201c%2\u201d may not show all it "
                        "holds.")
                         .arg(named, folder)
                   : tr("Waiting for the shares %1 to answer\u2026 Until they do, \u201c%2\u201d may not show all "
                        "it holds.")
                         .arg(named, folder);
    }
    return shares.size() == 1
               ? tr("Waiting for the share %1 to answer\u2026 \u201c%2\u201d is listed as soon as it does.")
                     .arg(named, folder)
               : tr("Waiting for the shares %1 to answer\u2026 \u201c%2\u201d is listed as soon as they do.")
                     .arg(named, folder);
}

QString ImageBrowser::waitWords() const
{
    return m_waitLabel->isHidden() ? QString() : m_waitLabel->text();
}

void ImageBrowser::present(VyxBrowserFileSystemModel* model, QString const& folder, bool redoing)
{
    useModel(model);
    const QModelIndex index = m_model->index(folder);
    for (QAbstractItemView* view : std::as_const(m_views)) {
        view->setRootIndex(index);
        if (redoing) {
            if (auto* tree = qobject_cast<QTreeView*>(view)) {
                tree->setColumnWidth(0, 400);
                tree->setColumnWidth(1, 100);
            }
        }
    }
    m_model->setRootPath(folder);
    followShownFolder();
    updateFilterItems(redoing);
}

void ImageBrowser::showTop()
{
    useModel(m_model);
    for (QAbstractItemView* view : std::as_const(m_views))
        view->setRootIndex(QModelIndex());
    m_model->setRootPath(QString());
    followShownFolder();
    updateFilterItems(false);
}

void ImageBrowser::followShownFolder()
{
    // Not on the model's rootPathChanged: a model sends it only when its own root changes, and
    // the model of the folder shown may have listed that folder before, while another model's
    // folder was shown (each file system's model keeps its root while others list theirs).
    onPathChanged(m_model->rootPath());
}

void ImageBrowser::displayCurrentPath() {}

QString ImageBrowser::currentPath() const
{
    if (!m_awaited.isEmpty() || !m_model)
        return m_awaited;
    return m_model->rootPath();
}

void ImageBrowser::navigateTo(QModelIndex const& index)
{
    navigateTo(index.data(QFileSystemModel::FilePathRole).toString());
}

void ImageBrowser::navigateTo(QString const& folder)
{
    const QModelIndex shown = m_views.first()->rootIndex();
    QString old = shown.isValid() && shown.model() == m_model ? m_model->filePath(shown) : QString();
    if (!m_awaited.isEmpty())
        old = m_awaited;
    m_history->push(new ChangePathCommand(old, folder, this));
}

void ImageBrowser::viewDoubleClicked(QModelIndex index)
{
    if (index.isValid() && index.model() == m_model && m_model->isDir(index))
        navigateTo(index.siblingAtColumn(0));
}

void ImageBrowser::onActionDown()
{
    QAbstractItemView* view = m_ui->imageDetailsView->isVisible()
                                  ? static_cast<QAbstractItemView*>(m_ui->imageDetailsView)
                                  : static_cast<QAbstractItemView*>(m_ui->imageThumbnailsView);
    viewDoubleClicked(view->currentIndex());
}

void ImageBrowser::on_comboBox_currentIndexChanged(int index)
{
    m_placePath = m_places->data(m_places->index(index), Qt::UserRole).toString();
    // A place removed since the list was made shows its nearest existing parent.
    navigateTo(ChangePathCommand::existingFolder(m_placePath));
}

void ImageBrowser::on_upButton_clicked()
{
    if (!m_awaited.isEmpty()) {
        const QString parent = QFileInfo(m_awaited).path();
        if (parent != m_awaited && (parent + QLatin1Char('/')).startsWith(m_placePath))
            navigateTo(parent);
        return;
    }
    QString rootPath = m_model->rootPath();
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    const QModelIndex root = m_views.first()->rootIndex();
    const QModelIndex parent = root.model() ? root.parent() : QModelIndex();
    const QString parentPath = m_model->filePath(parent) + QLatin1Char('/');
    if (rootPath != m_placePath && parentPath.startsWith(m_placePath))
        navigateTo(parent);
}

void ImageBrowser::onPathChanged(QString path)
{
    // A place holds the folder by whole names: "/home/me" does not hold "/home/meg".
    const auto holds = [&path](const QString& place) {
        if (place.isEmpty())
            return false;
        return place.endsWith(QLatin1Char('/')) ? path.startsWith(place)
                                                 : path == place || path.startsWith(place + QLatin1Char('/'));
    };
    if (!holds(m_placePath)) {
        for (int row = 0; row < m_places->rowCount(); ++row) {
            const QString p = m_places->data(m_places->index(row), Qt::UserRole).toString();
            if (holds(p)) {
                const QSignalBlocker blocker(m_ui->comboBox);
                m_ui->comboBox->setCurrentIndex(row);
                m_placePath = p;
                break;
            }
        }
    }
    // A folder no place holds is named whole.
    m_ui->lePath->setText(holds(m_placePath) ? path.mid(m_placePath.size()) : path); // plain field
}

void ImageBrowser::on_lineEdit_textChanged(QString)
{
    updateFilterItems(false);
}

void ImageBrowser::updateFilterItems(bool clearFilter)
{
    if (clearFilter)
        m_ui->lineEdit->clear();
    const QString filter = m_ui->lineEdit->text().toUpper();
    for (QAbstractItemView* view : std::as_const(m_views)) {
        if (view->model() != m_model)
            continue;
        const QModelIndex root = view->rootIndex();
        const int rows = m_model->rowCount(root);
        for (int row = 0; row < rows; ++row) {
            const QString name = m_model->index(row, 0, root).data(Qt::DisplayRole).toString();
            const bool hidden = !filter.isEmpty() && !name.toUpper().contains(filter);
            if (auto* list = qobject_cast<QListView*>(view))
                list->setRowHidden(row, hidden);
            else if (auto* tree = qobject_cast<QTreeView*>(view))
                tree->setRowHidden(row, root, hidden);
        }
    }
}

void ImageBrowser::viewCurrentChanged(QModelIndex cur, QModelIndex)
{
    m_announced.clear();
    m_offeredAgain.clear();
    // Whether the row is a folder the model knows from the look that found it (its folder's
    // listing, or a look-up of its path); its path is made of names: filePath() may look again.
    if (cur.isValid() && !m_model->isDir(cur)) {
        m_announced = m_model->pathOf(cur);
        emit currentImageChanged(m_announced);
    }
}

void ImageBrowser::offerCurrentImageAgain()
{
    m_offeredAgain = m_announced;
}

void ImageBrowser::viewClicked(QModelIndex index)
{
    const bool again = m_pressedOnOffered && index.isValid() && m_model->pathOf(index) == m_offeredAgain;
    m_pressedOnOffered = false;
    if (!again)
        return;
    m_offeredAgain.clear();
    emit currentImageChanged(m_model->pathOf(index));
}

bool ImageBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QAbstractItemView* view : std::as_const(m_views)) {
            if (view->viewport() != watched)
                continue;
            const QModelIndex at = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            m_pressedOnOffered = !m_offeredAgain.isEmpty() && at.isValid() && m_model->pathOf(at) == m_offeredAgain;
        }
    }
    return QWidget::eventFilter(watched, event);
}
