#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Reads a JPEG file forward in large blocks, so that its compressed data, and any number of fill
// bytes or stray bytes between its segments, are walked without a read or a move in the file a
// byte.
class JpegMarkerWalker
{
public:
    // Reads `file` from its start.
    explicit JpegMarkerWalker(QIODevice& file);

    qint64 pos() const { return m_base + m_at; }
    bool next(uchar* byte);
    // Moves `count` bytes on; false past the end of the file.
    bool skip(qint64 count);
    // The next `count` bytes, or fewer at the end of the file.
    QByteArray take(qint64 count);
    // Moves on to the next 0xff byte; false at the end of the file.
    bool toNextFF();
    // From a 0xff byte: passes it and the fill bytes (0xff) after it and gives the byte that ends
    // them, the marker (0 for a zero stuffed into compressed data); -1 at the end of the file.
    int markerAfterFill();

private:
    bool refill();

    QIODevice& m_file;
    QByteArray m_block;
    qint64 m_base = 0;
    qint64 m_at = 0;
};
