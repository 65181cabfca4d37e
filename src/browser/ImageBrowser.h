#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class DeviceBrowserModel;
class FileModelSet;
class FolderProbe;
class MountTableWatch;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QItemSelectionModel;
class QLabel;
class QStandardItemModel;
class QTimer;
class QUndoStack;
class VyxBrowserFileSystemModel;
namespace Ui {
class ImageBrowser;
}

// The panel in which the user picks the picture to filter: one folder at a time, as a
// thumbnail strip or a details list, with places, history, Up and a name filter. Folders are
// listed by several file models (see FileModelSet), so that a share that stopped answering holds
// no folder of another file system; the views follow the model of the folder shown.
//
// A folder whose listing may ask a file system that may not answer is looked at first by a probe
// of its own thread (see FolderProbe). A folder whose path lies on such a file system and that its
// model has not listed is given to the model only once the probe came back (the model's look-up
// of a path it does not know looks on the window's thread): meanwhile the views list nothing, the
// path field names the folder awaited, and, should the probe take longer than a moment, words
// above the views say which folder or share is waited for. A folder the model may list at once
// (its path on a disk, a share mounted in it) is listed, with the same words while its listing
// waits.
//
// A folder found gone or out of reach when it comes to be shown (removed or renamed, its share's
// connection dead) gives way to the nearest folder of its path that is there, and the words say
// so. While a folder is awaited, or stands in for one gone, the browser follows the mount table:
// once a share comes or goes, the folder asked for is looked for again.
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

    // For the history commands and tests. The file model is the one of the folder shown.
    QList<QAbstractItemView*> const& views() const { return m_views; }
    VyxBrowserFileSystemModel* fileModel() const { return m_model; }
    DeviceBrowserModel* placesModel() const { return m_places; }
    QUndoStack* history() const { return m_history; }
    QString placePath() const { return m_placePath; }
    // The folder currently shown, or awaited (see awaitedFolder).
    QString currentPath() const;
    // The folder the views wait to list (their model not asked yet), or empty.
    QString awaitedFolder() const { return m_awaited; }
    // The words saying what the browser waits for; empty while it waits for nothing.
    QString waitWords() const;
    // Pushes a folder change onto the history (which runs it).
    void navigateTo(QModelIndex const& index);
    void navigateTo(QString const& folder);
    // What the history runs: the views show the folder, listed by its model; `redoing` clears
    // the name filter. showTop shows the current model's top.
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
    // The views show `model` (a file model, or the empty one of a folder awaited), each with the
    // selection it had in it.
    void useModel(QAbstractItemModel* model);
    // The views list `folder` with `model`, now.
    void present(VyxBrowserFileSystemModel* model, QString const& folder, bool redoing);
    // showFolder for a folder asked for or one standing in for it.
    void reach(QString const& folder, bool redoing);
    // `folder`, the nearest there, is shown instead of the one asked for (`failure`: why not).
    void standIn(QString const& folder, int failure, bool redoing);
    // The probe came back: the folder awaited is listed, and the words go.
    void heedProbe();
    void sayWhatIsAwaited();
    // The words above the views, as things stand.
    void speak();
    QString waitingWords() const;
    QString missingWords() const;
    void stopWaiting();
    // The place and the path field follow the folder just shown, whichever model lists it.
    void followShownFolder();

    Ui::ImageBrowser* m_ui;
    QLabel* m_waitLabel = nullptr;
    QStandardItemModel* m_nothing = nullptr;
    QTimer* m_probeTimer = nullptr;
    QTimer* m_wordsTimer = nullptr;
    std::shared_ptr<FolderProbe> m_probe;
    QString m_awaited;
    bool m_awaitedRedoing = false;
    // The shares the probed folder's listing asks, where the folder itself does not lie on one,
    // each with a look at its root.
    struct ShareLook {
        QString point;
        std::shared_ptr<FolderProbe> look;
    };
    QList<ShareLook> m_awaitedShares;
    // The wait has lasted long enough to be told.
    bool m_speaking = false;
    // The folder last asked for; while it is gone (m_missing: why), a folder of its path stands in.
    QString m_wanted;
    int m_missing = 0;
    std::unique_ptr<MountTableWatch> m_mountTable;
    // The details view's columns as the user left them in a file model (widths, sort).
    QByteArray m_columns;
    std::unique_ptr<FileModelSet> m_models;
    VyxBrowserFileSystemModel* m_model = nullptr;
    // Each model's selections, one a view in the order of m_views.
    QHash<QAbstractItemModel*, QList<QItemSelectionModel*>> m_selections;
    DeviceBrowserModel* m_places = nullptr;
    QUndoStack* m_history = nullptr;
    QList<QAbstractItemView*> m_views;
    QString m_placePath;
    // The file last announced, and the same when its announcement gave no picture.
    QString m_announced;
    QString m_offeredAgain;
    // The mouse went down on that file while it was offered again: the click is a new pick, not
    // the end of the click that made it current.
    bool m_pressedOnOffered = false;
};
