/*
 * Shows one folder at a time in a details view and a thumbnail view sharing one
 * VyxBrowserFileSystemModel, keeping m_wanted (the folder asked for) apart from m_shown (the one
 * listed, a folder above it after a failure), with m_change and m_error saying why they differ.
 * showFolder() cleans the path and records its chain of mount ids; list() sets the model's root,
 * restores remembered current rows and starts a timer after which waiting words may appear. The
 * model's signals lead to heedAnswer, heedFailure (which walks up to the parent) and heedReplaced,
 * and a mount table watch leads to heedMountTable, which compares chains. speak() assembles the
 * label from changeWords() and waitingWords(); navigation goes through a QUndoStack of
 * ChangePathCommand.
 */
#include "browser/ImageBrowser.h"

#include "ui_ImageBrowser.h"

#include "app/PlainTextWidgets.h"
#include "app/ShownText.h"
#include "browser/ChangePathCommand.h"
#include "browser/DetailsViewDelegate.h"
#include "browser/DeviceBrowserModel.h"
#include "browser/FolderMounts.h"
#include "browser/MountTableWatch.h"
#include "browser/ThumbnailViewDelegate.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "style/KelStyleConfig.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

#include <cerrno>
#include <cstring>

namespace {

// Written with m_shown by the destructor; read back by the constructor only when it holds an
// absolute path.
const QString browserLocationKey = QStringLiteral("BrowserLocation");

// How long a listing may take before the browser says what it waits for (a folder that answers
// comes back well before).
constexpr int quietWait = 300;

void setButtonPixmap(QToolButton* button, char const* key)
{
    const QPixmap pixmap = KelStyleConfig::instance()->value<QPixmap>(QString::fromLatin1(key));
    button->setIcon(QIcon(pixmap));
    // Icon size is taken from the pixmap, so the icon is shown at its own size.
    button->setIconSize(pixmap.size());
}

// The folder of the path, by its text: the kernel's own parent for a clean path without links.
QString parentOf(QString const& folder)
{
    // "/a/b" gives "/a", "/a" gives "/" (slash at 0), "/" gives empty (no parent), and a text
    // without a slash gives "/".
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return folder == QLatin1String("/") ? QString() : QStringLiteral("/");
    return folder.left(slash);
}

QString quoted(QString const& folder)
{
    return QStringLiteral("\u201c%1\u201d").arg(QDir::toNativeSeparators(folder));
}

} // namespace

ImageBrowser::ImageBrowser(QWidget* parent)
    : QWidget(parent), m_ui(new Ui::ImageBrowser)
{
    m_ui->setupUi(this);

    // Taken as written: whether it is there is for its listing to find, off this thread.
    QString startFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QSettings settings;
    if (settings.contains(browserLocationKey)) {
        const QString remembered = settings.value(browserLocationKey).toString();
        if (QDir::isAbsolutePath(remembered))
            startFolder = remembered;
    }
    // writableLocation() returns an empty string where it knows no pictures folder.
    if (startFolder.isEmpty())
        startFolder = QDir::homePath();

    setButtonPixmap(m_ui->btForward, "forward_arrow");
    setButtonPixmap(m_ui->btBack, "back_arrow");
    setButtonPixmap(m_ui->upButton, "up_arrow");
    setButtonPixmap(m_ui->btDetails, "mode_list_view");
    setButtonPixmap(m_ui->btThumbnails, "mode_thumb_view");

    m_model = new VyxBrowserFileSystemModel(this);
    connect(m_model, &VyxBrowserFileSystemModel::answered, this, &ImageBrowser::heedAnswer);
    connect(m_model, &VyxBrowserFileSystemModel::listingFailed, this, &ImageBrowser::heedFailure);
    connect(m_model, &VyxBrowserFileSystemModel::folderReplaced, this, &ImageBrowser::heedReplaced);
    connect(m_model, &VyxBrowserFileSystemModel::directoryLoaded, this, &ImageBrowser::restoreCurrentRows);
    m_history = new QUndoStack(this);

    // The order of m_views is the order of each list in m_currentRows: restoreCurrentRows() pairs
    // them by index.
    m_views << m_ui->imageDetailsView << m_ui->imageThumbnailsView;
    m_ui->imageDetailsView->hide();
    for (QAbstractItemView* view : std::as_const(m_views)) {
        view->setModel(m_model);
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &ImageBrowser::viewCurrentChanged);
    }

    m_waitLabel = new QLabel(this);
    m_waitLabel->setObjectName(QStringLiteral("waitWords"));
    m_waitLabel->setWordWrap(true);
    m_waitLabel->hide();
    m_ui->verticalLayout->insertWidget(1, m_waitLabel);
    m_wordsTimer = new QTimer(this);
    m_wordsTimer->setSingleShot(true);
    m_wordsTimer->setInterval(quietWait);
    connect(m_wordsTimer, &QTimer::timeout, this, &ImageBrowser::sayWhatIsAwaited);
    m_mountTable = std::make_unique<MountTableWatch>();
    // Only where the watch has a descriptor; without one, mount changes are never heeded.
    if (m_mountTable->descriptor() >= 0) {
        m_mountNotifier = new QSocketNotifier(m_mountTable->descriptor(), QSocketNotifier::Exception, this);
        connect(m_mountNotifier, &QSocketNotifier::activated, this, &ImageBrowser::heedMountTable);
    }

    m_places = new DeviceBrowserModel(this);
    // Attaching the model selects its first place; that must not become a history entry
    // before the browser shows anything.
    {
        const QSignalBlocker blocker(m_ui->comboBox);
        m_ui->comboBox->setModel(m_places);
        m_ui->comboBox->setCurrentIndex(0);
    }
    // A first place path, replaced by m_wanted after showFolder() below.
    m_placePath = m_places->data(m_places->index(0), Qt::UserRole).toString();
    m_ui->comboBox->installEventFilter(m_places);

    showFolder(startFolder, false);
    // Up is refused in the folder the browser starts in (or the one shown in its stead).
    m_placePath = m_wanted;

    auto* back = new QAction(tr("Back"), this);
    back->setShortcuts({QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Backspace)});
    // Only while the browser has the focus: elsewhere in the window Backspace is another
    // widget's key (the node-graph view deletes with it).
    back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(back);
    connect(back, &QAction::triggered, m_history, &QUndoStack::undo);
    auto* up = new QAction(tr("Up"), this);
    up->setShortcut(QKeySequence(Qt::Key_Up));
    // Added to each view with WidgetShortcut, so Up and Down act only in the view holding the
    // focus.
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

    // The back and forward buttons follow whether the stack can undo or redo.
    connect(m_history, &QUndoStack::canRedoChanged, m_ui->btForward, &QWidget::setEnabled);
    connect(m_history, &QUndoStack::canUndoChanged, m_ui->btBack, &QWidget::setEnabled);
    connect(m_ui->btBack, &QToolButton::clicked, m_history, &QUndoStack::undo);
    connect(m_ui->btForward, &QToolButton::clicked, m_history, &QUndoStack::redo);
}

ImageBrowser::~ImageBrowser()
{
    QSettings settings;
    // Saves m_shown, which may be a folder shown in the stead of the one asked for.
    settings.setValue(browserLocationKey, currentPath());
    // Views let go of the model before the ui they live in is deleted.
    for (QAbstractItemView* view : std::as_const(m_views))
        view->setModel(nullptr);
    delete m_ui;
}

// Reads the mount table anew on each call; an unreadable table or one without a root gives an
// empty list.
QByteArrayList ImageBrowser::chainOf(QString const& folder)
{
    QByteArrayList ids;
    for (FolderMounts::Mount const& mount : FolderMounts::current().chainOf(folder))
        ids << mount.id;
    return ids;
}

void ImageBrowser::showFolder(QString const& folder, bool redoing)
{
    // An empty folder shows the model's top instead of a folder.
    if (folder.isEmpty()) {
        showTop();
        return;
    }
    m_wanted = QDir::cleanPath(folder);
    m_wantedChain = chainOf(m_wanted);
    // A new request starts with no change to report.
    m_change = Change::None;
    m_changeSeen = false;
    m_error = 0;
    list(m_wanted, redoing);
}

void ImageBrowser::list(QString const& folder, bool redoing)
{
    // The current row of each view is remembered under the folder being left, for when it is
    // listed again.
    if (!m_shown.isEmpty()) {
        QStringList current;
        for (QAbstractItemView* view : std::as_const(m_views))
            current << m_model->filePath(view->currentIndex());
        m_currentRows.insert(m_shown, current);
    }
    m_shown = folder;
    m_redoing = redoing;
    m_speaking = false;
    const QModelIndex root = m_model->setRootPath(folder);
    for (QAbstractItemView* view : std::as_const(m_views)) {
        view->setRootIndex(root);
        // On redo the details view's column widths are set again to those the constructor gives.
        if (redoing) {
            if (auto* tree = qobject_cast<QTreeView*>(view)) {
                tree->setColumnWidth(0, 400);
                tree->setColumnWidth(1, 100);
            }
        }
    }
    onPathChanged(folder);
    updateFilterItems(redoing);
    restoreCurrentRows();
    // After quietWait (300 ms) sayWhatIsAwaited() decides whether to name what is awaited;
    // heedAnswer() stops it before then.
    m_wordsTimer->start();
    // m_speaking was just cleared, so only change words can show here.
    speak();
}

// Also runs on directoryLoaded, as the remembered rows may not be in the model yet when list()
// calls it; rows under another root, or already current, are skipped.
void ImageBrowser::restoreCurrentRows()
{
    const QStringList current = m_currentRows.value(m_shown);
    for (qsizetype i = 0; i < current.size() && i < m_views.size(); ++i) {
        QAbstractItemView* view = m_views.at(i);
        const QModelIndex row = m_model->index(current.at(i));
        if (!row.isValid() || view->currentIndex() == row || row.parent() != view->rootIndex())
            continue;
        // Keeps viewCurrentChanged() from announcing an image for a row that is only being
        // restored.
        m_restoring = true;
        view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_restoring = false;
    }
}

void ImageBrowser::showTop()
{
    m_wanted.clear();
    m_wantedChain.clear();
    m_shown.clear();
    m_change = Change::None;
    m_wordsTimer->stop();
    m_speaking = false;
    m_model->setRootPath(QString());
    for (QAbstractItemView* view : std::as_const(m_views))
        view->setRootIndex(QModelIndex());
    onPathChanged(QString());
    updateFilterItems(false);
    speak();
}

// The folder answered: waiting words go away and the filter is applied to the rows now present.
void ImageBrowser::heedAnswer()
{
    m_wordsTimer->stop();
    m_speaking = false;
    updateFilterItems(false);
    speak();
}

void ImageBrowser::heedFailure(QString const& folder, int error)
{
    // A failure of a folder no longer shown is stale and ignored.
    if (folder != m_shown)
        return;
    // Only the first failure (or one after a remount) sets the reason; failures of parents walked
    // up to keep it, so the words name the first cause.
    if (m_change == Change::None || m_change == Change::Remounted) {
        m_change = error == ENOENT || error == ENOTDIR ? Change::Removed : Change::Unreachable;
        m_error = error;
    }
    const QString parent = parentOf(folder);
    // A start folder gone: the one shown for it is where Up stops. A place chosen gives way to the
    // place holding the folder shown.
    if (!parent.isEmpty() && (m_placePath == m_wanted || m_placePath.startsWith(m_wanted + QLatin1Char('/')))) {
        bool chosen = false;
        for (int row = 0; row < m_places->rowCount() && !chosen; ++row)
            chosen = m_places->data(m_places->index(row), Qt::UserRole).toString() == m_placePath;
        m_placePath = chosen ? QString() : parent;
    } else if (!parent.isEmpty() && m_placePath == folder) {
        m_placePath = parent;
    }
    // "/" failed: nothing above to list.
    if (parent.isEmpty()) {
        speak();
        return;
    }
    // Listing the parent can fail in turn, walking up one folder each time.
    list(parent, m_redoing);
}

void ImageBrowser::heedReplaced(QString const& folder)
{
    if (folder != m_shown)
        return;
    // Only the folder asked for is reported as removed; a parent shown in its stead is just listed
    // again.
    if (m_shown == m_wanted) {
        m_change = Change::Removed;
        m_error = ENOENT;
    }
    // Lists m_wanted, not m_shown, so a folder asked for is tried again even where a parent was
    // shown.
    list(m_wanted, false);
}

void ImageBrowser::heedMountTable()
{
    if (m_wanted.isEmpty())
        return;
    const QByteArrayList now = chainOf(m_wanted);
    // Only a change in the mounts the wanted folder's path passes through matters.
    if (now == m_wantedChain)
        return;
    const QByteArrayList before = m_wantedChain;
    m_wantedChain = now;
    // Listed, or only asked for: a folder the user never saw listed is listed anew without words,
    // unless it is gone with its share.
    const bool listed = m_model->state() == VyxBrowserFileSystemModel::State::Listing
                        || m_model->state() == VyxBrowserFileSystemModel::State::Listed;
    // Unmount and remount words show for the folder itself only once the user saw it listed.
    m_changeSeen = m_shown == m_wanted && listed;
    if (m_shown == m_wanted || m_change == Change::Unmounted || m_change == Change::Remounted) {
        // The mounts under the folder: fewer where its share left, others where one came.
        const bool fewer = now.size() < before.size() && before.mid(0, now.size()) == now;
        m_change = fewer ? Change::Unmounted : Change::Remounted;
        m_error = 0;
    } else {
        // It was gone or out of reach: a share came or went, and it may be there now.
        m_change = Change::None;
        m_error = 0;
    }
    list(m_wanted, false);
}

void ImageBrowser::sayWhatIsAwaited()
{
    // The timer ran out: waiting words show only while the model still waits.
    m_speaking = m_model->state() == VyxBrowserFileSystemModel::State::Waiting;
    speak();
}

void ImageBrowser::speak()
{
    QStringList words;
    words << changeWords();
    if (m_speaking && m_model->state() == VyxBrowserFileSystemModel::State::Waiting)
        words << waitingWords();
    // Empty pieces dropped, so the label hides when neither part has words.
    words.removeAll(QString());
    if (words.isEmpty()) {
        m_waitLabel->hide();
        m_waitLabel->clear();
        return;
    }
    // The folder asked for, the one shown, and the share holding it.
    PlainTextWidgets::setText(m_waitLabel, words.join(QLatin1Char(' ')),
                              ShownText::charsNamingPaths(4));
    m_waitLabel->show();
}

QString ImageBrowser::changeWords() const
{
    if (m_change == Change::None || m_wanted.isEmpty())
        return QString();
    const QString wanted = quoted(m_wanted);
    const QString shown = quoted(m_shown);
    const bool same = m_shown == m_wanted;
    // A remount or unmount of the folder shown, before the user saw it listed, is listed anew
    // without words.
    if (same && !m_changeSeen && (m_change == Change::Unmounted || m_change == Change::Remounted))
        return QString();
    switch (m_change) {
    case Change::Removed:
        return same ? tr("%1 was removed or renamed; shown now is the folder of that name there now.").arg(wanted)
                    : tr("%1 is no longer there: it was removed or renamed. Shown instead: %2.").arg(wanted, shown);
    case Change::Unreachable:
        return tr("%1 cannot be reached (%2). Shown instead: %3.")
            .arg(wanted, QString::fromLocal8Bit(std::strerror(m_error)), shown);
    case Change::Unmounted:
        return same ? tr("%1: its share was unmounted; shown now is the folder under it.").arg(wanted)
                    : tr("%1 is no longer there: its share was unmounted. Shown instead: %2.").arg(wanted, shown);
    case Change::Remounted:
        return same ? tr("%1: another share was mounted there; shown now is what it holds.").arg(wanted)
                    : tr("%1 is no longer there: another share was mounted there. Shown instead: %2.").arg(wanted, shown);
    case Change::None:
        break;
    }
    return QString();
}

QString ImageBrowser::waitingWords() const
{
    // For "/mnt/s/pics" held by a mount at "/mnt/s", the share named is "/mnt/s"; a folder that is
    // the mount's root, or held by the root mount, is named itself.
    const QList<FolderMounts::Mount> chain = FolderMounts::current().chainOf(m_shown);
    if (m_model->showsRemembered())
        return tr("Waiting for %1 to answer\u2026 Until it does, what it shows may be out of date.").arg(quoted(m_shown));
    // The share that holds the folder, where the folder is not its root: the one that does not answer.
    if (chain.size() > 1 && chain.last().point != m_shown) {
        return tr("Waiting for the share %1 to answer\u2026 %2 is listed as soon as it does; meanwhile another "
                  "folder can be opened.")
            .arg(quoted(chain.last().point), quoted(m_shown));
    }
    return tr("Waiting for %1 to answer\u2026 Its pictures are listed as soon as it does; meanwhile another folder "
              "can be opened.")
        .arg(quoted(m_shown));
}

QString ImageBrowser::waitWords() const
{
    // The label's text only while it is visible.
    return m_waitLabel->isHidden() ? QString() : m_waitLabel->text();
}

void ImageBrowser::displayCurrentPath() {}

QString ImageBrowser::currentPath() const
{
    return m_shown;
}

QString ImageBrowser::awaitedFolder() const
{
    // The folder shown only while the model waits on it; empty otherwise.
    return m_model->state() == VyxBrowserFileSystemModel::State::Waiting ? m_shown : QString();
}

void ImageBrowser::navigateTo(QModelIndex const& index)
{
    navigateTo(index.data(VyxBrowserFileSystemModel::FilePathRole).toString());
}

void ImageBrowser::navigateTo(QString const& folder)
{
    // QUndoStack::push() runs the command's redo() at once, so navigating and history go together.
    m_history->push(new ChangePathCommand(m_shown, folder, this));
}

void ImageBrowser::viewDoubleClicked(QModelIndex index)
{
    // Only folders of this model are entered, through their first column.
    if (index.isValid() && index.model() == m_model && m_model->isDir(index))
        navigateTo(index.siblingAtColumn(0));
}

void ImageBrowser::onActionDown()
{
    // Down enters the current item of whichever view is visible.
    QAbstractItemView* view = m_ui->imageDetailsView->isVisible()
                                  ? static_cast<QAbstractItemView*>(m_ui->imageDetailsView)
                                  : static_cast<QAbstractItemView*>(m_ui->imageThumbnailsView);
    viewDoubleClicked(view->currentIndex());
}

void ImageBrowser::on_comboBox_currentIndexChanged(int index)
{
    m_placePath = m_places->data(m_places->index(index), Qt::UserRole).toString();
    // A place removed since the list was made gives way to its nearest folder there.
    navigateTo(m_placePath);
}

void ImageBrowser::on_upButton_clicked()
{
    if (m_shown.isEmpty())
        return;
    // Both paths gain a trailing slash so they compare with a place path written either way.
    QString rootPath = m_shown;
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    const QString parent = parentOf(m_shown);
    if (parent.isEmpty())
        return;
    const QString parentPath = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    // With place "/home/me/", Up from "/home/me" is refused (rootPath equals it) and from
    // "/home/me/pics" allowed; an empty place path allows Up everywhere.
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
    // The first listed place holding the path is chosen, with the combo's signals blocked so that
    // choosing it does not navigate.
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
    // Matching is a substring test on upper-cased text; an empty filter shows every row.
    const QString filter = m_ui->lineEdit->text().toUpper();
    for (QAbstractItemView* view : std::as_const(m_views)) {
        const QModelIndex root = view->rootIndex();
        const int rows = m_model->rowCount(root);
        // Only rows already in the model are covered, which is why heedAnswer() filters again.
        for (int row = 0; row < rows; ++row) {
            const QString name = m_model->index(row, 0, root).data(Qt::DisplayRole).toString();
            const bool hidden = !filter.isEmpty() && !name.toUpper().contains(filter);
            if (auto* strip = qobject_cast<QListView*>(view))
                strip->setRowHidden(row, hidden);
            else if (auto* tree = qobject_cast<QTreeView*>(view))
                tree->setRowHidden(row, root, hidden);
        }
    }
}

void ImageBrowser::viewCurrentChanged(QModelIndex cur, QModelIndex)
{
    if (m_restoring)
        return;
    // A change of current row ends any offer to announce the same image again.
    m_announced.clear();
    m_offeredAgain.clear();
    // Only files are announced; a folder leaves nothing announced.
    if (cur.isValid() && !m_model->isDir(cur)) {
        m_announced = m_model->filePath(cur);
        emit currentImageChanged(m_announced);
    }
}

void ImageBrowser::offerCurrentImageAgain()
{
    // Lets one more click on the announced image announce it again.
    m_offeredAgain = m_announced;
}

void ImageBrowser::viewClicked(QModelIndex index)
{
    // The press must also have landed on the offered image (see eventFilter), so a click begun
    // elsewhere does not count; the offer is used once.
    const bool again = m_pressedOnOffered && index.isValid() && m_model->filePath(index) == m_offeredAgain;
    m_pressedOnOffered = false;
    if (!again)
        return;
    m_offeredAgain.clear();
    emit currentImageChanged(m_model->filePath(index));
}

bool ImageBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QAbstractItemView* view : std::as_const(m_views)) {
            if (view->viewport() != watched)
                continue;
            const QModelIndex at = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            // Records, for viewClicked(), whether the press fell on the offered image; the event
            // always passes on.
            m_pressedOnOffered = !m_offeredAgain.isEmpty() && at.isValid() && m_model->filePath(at) == m_offeredAgain;
        }
    }
    return QWidget::eventFilter(watched, event);
}
