#pragma once

#include <QByteArray>
#include <QString>

// A mountinfo field as the kernel writes it: blank, tab, newline and backslash in octal, so that
// a test's mount table holds a folder whatever the temporary folder's name.
namespace MountInfoField {

inline QByteArray escaped(const QByteArray& field)
{
    QByteArray out;
    for (const char c : field) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out;
}

inline QString escaped(QString const& field)
{
    return QString::fromUtf8(escaped(field.toUtf8()));
}

} // namespace MountInfoField
