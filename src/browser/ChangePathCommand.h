#pragma once

#include <QString>
#include <QUndoCommand>

class ImageBrowser;

// One folder change of the image browser's history. It keeps folder paths, not model indexes
// (the browser may list a folder with another model by then), and has the browser show them when
// undone or redone; a folder deleted since falls back to its nearest existing parent (the
// browser finds it).
class ChangePathCommand : public QUndoCommand
{
public:
    // An empty `oldPath`: no folder was shown before (undone, the browser shows its models' top).
    ChangePathCommand(QString const& oldPath, QString const& newPath, ImageBrowser* browser);

    void undo() override;
    void redo() override;

    QString oldPath() const { return m_oldPath; }
    QString newPath() const { return m_newPath; }

    // The path itself when it is an existing folder, else its nearest existing parent. A path on
    // a file system that may not answer (a share) is not looked at: it is handed on as it is.
    static QString existingFolder(QString const& path);
    // How existingFolder asks whether a path is a folder (null: the file system). Tests give one
    // that answers as a mount that stopped answering would.
    using FolderTest = bool (*)(QString const& path);
    static void setFolderTest(FolderTest test);

private:
    ImageBrowser* m_browser;
    QString m_oldPath;
    QString m_newPath;
};
