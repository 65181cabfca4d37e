/*
 * Reads a file forward in blocks of up to 64 KiB: m_base is the file offset of the block held and
 * m_at the index within it, so pos() is their sum. next, take, toNextFF and markerAfterFill
 * consume the block and call refill when it runs out, so a run of compressed data or fill bytes
 * crosses block boundaries without a seek. skip moves the index when the target is inside the
 * block held; otherwise it seeks the file and drops the block, so the next refill reads from the
 * target.
 */
#include "io/picture/JpegMarkerWalker.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 blockBytes = qint64(1) << 16;

} // namespace

JpegMarkerWalker::JpegMarkerWalker(QIODevice& file) : m_file(file)
{
    // The walk starts at offset 0 to match m_base and m_at, which both start at zero.
    m_file.seek(0);
}

bool JpegMarkerWalker::next(uchar* byte)
{
    if (m_at >= m_block.size() && !refill())
        return false;
    *byte = uchar(m_block.at(m_at++));
    return true;
}

bool JpegMarkerWalker::skip(qint64 count)
{
    const qint64 target = pos() + count;
    // A target equal to the file's size is allowed, leaving the walk at the end, where the next
    // read fails.
    if (target > m_file.size())
        return false;
    // Within the block held the file is not moved in: a file of many small segments is read once.
    if (target <= m_base + m_block.size()) {
        m_at = target - m_base;
        return true;
    }
    // The emptied block makes refill add nothing to m_base, so pos() stays at the target after the
    // next read.
    m_base = target;
    m_at = 0;
    m_block.clear();
    return m_file.seek(target);
}

QByteArray JpegMarkerWalker::take(qint64 count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        if (m_at >= m_block.size() && !refill())
            break;
        // The smaller of what is still wanted and what the block has left, so a take of 100 KiB
        // spans two or three blocks.
        const qint64 part = std::min(count - bytes.size(), m_block.size() - m_at);
        bytes.append(m_block.constData() + m_at, part);
        m_at += part;
    }
    return bytes;
}

bool JpegMarkerWalker::toNextFF()
{
    for (;;) {
        if (m_at >= m_block.size() && !refill())
            return false;
        const char* start = m_block.constData() + m_at;
        const void* found = std::memchr(start, 0xff, size_t(m_block.size() - m_at));
        if (found) {
            m_at += static_cast<const char*>(found) - start;
            return true;
        }
        // No 0xff byte in the rest of the block: all of it is passed and the loop refills.
        m_at = m_block.size();
    }
}

int JpegMarkerWalker::markerAfterFill()
{
    for (;;) {
        if (m_at >= m_block.size() && !refill())
            return -1;
        const auto* bytes = reinterpret_cast<const uchar*>(m_block.constData());
        // Eight fill bytes at a time: a writer may leave megabytes of them.
        for (quint64 word = 0; m_at + 8 <= m_block.size(); m_at += 8) {
            std::memcpy(&word, bytes + m_at, 8);
            // The first word that is not all 0xff ends the fast pass; the byte loop below finds
            // which of its eight bytes ends the fill.
            if (word != ~quint64(0))
                break;
        }
        while (m_at < m_block.size() && bytes[m_at] == 0xff)
            ++m_at;
        // When the block ends in fill bytes, the loop refills and goes on counting them in the
        // next block.
        if (m_at < m_block.size())
            return bytes[m_at++];
    }
}

bool JpegMarkerWalker::refill()
{
    // Adding the finished block's size keeps pos() continuous across blocks.
    m_base += m_block.size();
    m_at = 0;
    m_block = m_file.read(blockBytes);
    return !m_block.isEmpty();
}
