#include "browser/ChangePathCommand.h"

#include "browser/FolderFileSystems.h"
#include "browser/ImageBrowser.h"

#include <QDir>
#include <QFileInfo>

ChangePathCommand::ChangePathCommand(QString const& oldPath, QString const& newPath, ImageBrowser* browser)
    : m_browser(browser), m_oldPath(oldPath), m_newPath(newPath)
{
}

namespace {

bool isFolder(QString const& path)
{
    return QFileInfo(path).isDir();
}

ChangePathCommand::FolderTest s_folderTest = &isFolder;

} // namespace

void ChangePathCommand::setFolderTest(FolderTest test)
{
    s_folderTest = test ? test : &isFolder;
}

QString ChangePathCommand::existingFolder(QString const& path)
{
    const FolderFileSystems mounts = FolderFileSystems::current();
    QString folder = QDir::cleanPath(path);
    while (!folder.isEmpty() && mounts.mayLook(folder) && !s_folderTest(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

// The paths are handed on as they are: a folder gone since gives way to its nearest existing
// parent in the browser, which says so.
void ChangePathCommand::redo()
{
    if (m_browser)
        m_browser->showFolder(m_newPath, true);
}

void ChangePathCommand::undo()
{
    if (!m_browser)
        return;
    // An entry made before any folder was shown goes back to the model's top.
    if (m_oldPath.isEmpty())
        m_browser->showTop();
    else
        m_browser->showFolder(m_oldPath, false);
}
