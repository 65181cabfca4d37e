#include "browser/ChangePathCommand.h"

#include "browser/ImageBrowser.h"


ChangePathCommand::ChangePathCommand(QString const& oldPath, QString const& newPath, ImageBrowser* browser)
    : m_browser(browser), m_oldPath(oldPath), m_newPath(newPath)
{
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
