#pragma once

#include <QString>
#include <QUndoCommand>

class ImageBrowser;

// One folder change of the image browser's history. It keeps folder paths, not model indexes
// (the model lists one folder at a time), and has the browser show them when undone or redone; a
// folder deleted since gives way to its nearest folder there (the browser's listing finds it).
class ChangePathCommand : public QUndoCommand
{
public:
    // An empty `oldPath`: no folder was shown before (undone, the browser shows its models' top).
    ChangePathCommand(QString const& oldPath, QString const& newPath, ImageBrowser* browser);

    void undo() override;
    void redo() override;

    QString oldPath() const { return m_oldPath; }
    QString newPath() const { return m_newPath; }

private:
    ImageBrowser* m_browser;
    QString m_oldPath;
    QString m_newPath;
};
