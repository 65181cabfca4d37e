#pragma once

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <memory>

class DeviceBrowserModel;
class FileModelSet;
class QAbstractItemView;
class QAction;
class QItemSelectionModel;
class QUndoStack;
class VyxBrowserFileSystemModel;
namespace Ui {
class ImageBrowser;
}

// The panel in which the user picks the picture to filter: one folder at a time, as a
// thumbnail strip or a details list, with places, history, Up and a name filter. Folders are
// listed by several file models (see FileModelSet), so that a share that stopped answering holds
// no folder of another file system; the views follow the model of the folder shown.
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
    // The folder currently shown.
    QString currentPath() const;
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
    // The views show `model`, each with the selection it had in it.
    void useModel(VyxBrowserFileSystemModel* model);
    // The place and the path field follow the folder just shown, whichever model lists it.
    void followShownFolder();

    Ui::ImageBrowser* m_ui;
    std::unique_ptr<FileModelSet> m_models;
    VyxBrowserFileSystemModel* m_model = nullptr;
    // Each model's selections, one a view in the order of m_views.
    QHash<VyxBrowserFileSystemModel*, QList<QItemSelectionModel*>> m_selections;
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
