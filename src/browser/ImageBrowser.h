#pragma once

#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class DeviceBrowserModel;
class MountTableWatch;
class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QSocketNotifier;
class QTimer;
class QUndoStack;
class VyxBrowserFileSystemModel;
namespace Ui {
class ImageBrowser;
}

// The panel in which the user picks the picture to filter: one folder at a time, as a
// thumbnail strip or a details list, with places, history, Up and a name filter.
//
// Every folder is listed on a listing thread of its file system (see FolderLister): the window's
// thread never looks at a folder or a file it shows, so a share that is slow or stopped answering
// holds only its own folders. Until a listing answers, the views list nothing, the path field names
// the folder asked for and, after a moment, words above the views say what is waited for.
//
// The folder shown follows what is there now. One gone or out of reach (removed, renamed, its
// share unmounted or its connection dead) gives way to the nearest folder of its path that is
// there, and the words say what happened. The kernel's mount table is heeded for the mounts at and
// above the folder asked for only: a share unmounted, mounted again, replaced or mounted over the
// folder has it listed anew; a mount elsewhere costs it nothing.
class ImageBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit ImageBrowser(QWidget* parent = nullptr);
    // Remembers the folder shown in "BrowserLocation".
    ~ImageBrowser() override;

    void displayCurrentPath();
    // Re-applies the filter to the rows present; clearFilter first empties the filter field.
    void updateFilterItems(bool clearFilter);

    QList<QAbstractItemView*> const& views() const { return m_views; }
    VyxBrowserFileSystemModel* fileModel() const { return m_model; }
    DeviceBrowserModel* placesModel() const { return m_places; }
    QUndoStack* history() const { return m_history; }
    QString placePath() const { return m_placePath; }
    // The folder currently shown, or asked for while its listing has not answered.
    QString currentPath() const;
    // The folder whose listing has not answered yet, or empty.
    QString awaitedFolder() const;
    // The words above the views; empty while there are none.
    QString waitWords() const;
    // Pushes a folder change onto the history (which runs it).
    void navigateTo(QModelIndex const& index);
    void navigateTo(QString const& folder);
    // What the history runs: the views show the folder; `redoing` clears the name filter.
    // showTop shows no folder.
    void showFolder(QString const& folder, bool redoing);
    void showTop();
    // The current file's announcement gave no picture (the read was canceled or refused): a
    // click on that file announces it again, as a click on another file would.
    void offerCurrentImageAgain();

signals:
    void currentImageChanged(QString path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void on_upButton_clicked();
    void on_lineEdit_textChanged(QString text);
    void viewDoubleClicked(QModelIndex index);
    void viewCurrentChanged(QModelIndex cur, QModelIndex prev);
    void viewClicked(QModelIndex index);
    void on_comboBox_currentIndexChanged(int index);
    void onPathChanged(QString path);
    void onActionDown();

private:
    // Why the folder shown is not the one asked for, or was listed anew.
    enum class Change { None, Removed, Unreachable, Unmounted, Remounted };

    // The views list `folder` from now on, as its listing thread finds it.
    void list(QString const& folder, bool redoing);
    void heedAnswer();
    // Each view's current row as it was when the folder was last left, made current again (not
    // announced: the user picked it then).
    void restoreCurrentRows();
    void heedFailure(QString const& folder, int error);
    void heedReplaced(QString const& folder);
    void heedMountTable();
    void sayWhatIsAwaited();
    // The words above the views, as things stand.
    void speak();
    QString waitingWords() const;
    QString changeWords() const;
    // The mounts the walk of `folder` passes, by id, as the table stands.
    static QByteArrayList chainOf(QString const& folder);

    Ui::ImageBrowser* m_ui;
    QLabel* m_waitLabel = nullptr;
    QTimer* m_wordsTimer = nullptr;
    VyxBrowserFileSystemModel* m_model = nullptr;
    DeviceBrowserModel* m_places = nullptr;
    QUndoStack* m_history = nullptr;
    QList<QAbstractItemView*> m_views;
    QString m_placePath;
    // The folder last asked for, and the mounts its path passed then; the one listed (itself, or
    // the nearest there while it is not).
    QString m_wanted;
    QByteArrayList m_wantedChain;
    QString m_shown;
    Change m_change = Change::None;
    // The folder changed under the user's eyes (listed when its mounts changed).
    bool m_changeSeen = false;
    int m_error = 0;
    bool m_redoing = false;
    // The wait has lasted long enough to be told.
    bool m_speaking = false;
    std::unique_ptr<MountTableWatch> m_mountTable;
    QSocketNotifier* m_mountNotifier = nullptr;
    // Each view's current row, by path, in the folders left.
    QHash<QString, QStringList> m_currentRows;
    bool m_restoring = false;
    // The file last announced, and the same when its announcement gave no picture.
    QString m_announced;
    QString m_offeredAgain;
    // The mouse went down on that file while it was offered again: the click is a new pick, not
    // the end of the click that made it current.
    bool m_pressedOnOffered = false;
};
