/*
 * Gives file models type texts from the name alone and no icons. Anything that is not a plain file
 * goes to the standard provider, and files are matched by extension in the MIME database.
 */
#include "browser/FileTypeByName.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

QIcon FileTypeByName::icon(QFileInfo const&) const
{
    return QIcon();
}

QString FileTypeByName::type(QFileInfo const& info) const
{
    return typeOf(info);
}

QString FileTypeByName::typeOf(QFileInfo const& info)
{
    if (!info.isFile())
        return QAbstractFileIconProvider().type(info);
    return typeOfFileNamed(info.fileName());
}

QString FileTypeByName::typeOfFileNamed(QString const& name)
{
    const QMimeType mimeType = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Prefers the readable comment and falls back to the MIME name.
    return mimeType.comment().isEmpty() ? mimeType.name() : mimeType.comment();
}

FileTypeByName* FileTypeByName::shared()
{
    static FileTypeByName* provider = new FileTypeByName;
    return provider;
}
