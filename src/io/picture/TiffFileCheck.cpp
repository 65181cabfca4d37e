/*
 * Judges whether a TIFF file may be handed to the image reader, before it is opened, by reading
 * only its header, its directories and the first bytes of its pieces. The Directory class reads
 * one directory's fields into a table keyed by tag and turns field values into numbers in the
 * file's byte order. check() reads the header and the first directory, runs every page check on
 * that first page, then follows the chain of later directories only far enough to find loops or
 * directories past the end. planesApart() reads just the first directory to learn whether samples
 * are stored in separate planes. Refusals go through HeaderRefusal, as damage or as unsupported.
 */
#include "io/picture/TiffFileCheck.h"

#include "io/picture/CachedFileView.h"
#include "io/picture/HeaderRefusal.h"

#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

// The kind named in every refusal this file gives.
const QString tiffKind = QStringLiteral("TIFF file");

// Returns what HeaderRefusal::damaged returns, so callers can return it directly.
bool failTiff(QString* reason, const QString& text)
{
    return HeaderRefusal::damaged(reason, tiffKind, text);
}

// Pages of one file, at most: as many as the image library walks.
constexpr int maxPages = 65536;
// Compressions the library's TIFF reader decodes.
constexpr int knownCompressions[] = {1, 2, 3, 4, 5, 7, 8, 32773, 32946, 34925, 50000, 50001};

// Size in bytes of one value of a field type; 0 for any type not listed, which values() treats as
// a refusal.
int typeBytes(int type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12: case 16: case 17: case 18:
        return 8;
    default:
        return 0;
    }
}

// One directory field. inlineValue keeps the raw last 4 (classic) or 8 (big) bytes of the entry,
// and offset holds the same bytes read as a number; which one applies depends on the values' total
// size.
struct Entry {
    int type = 0;
    quint64 count = 0;
    QByteArray inlineValue;
    quint64 offset = 0;
};

// One directory at a time: read() replaces the fields of the last one, so a single object can be
// reused page after page. `little` picks the byte order, and `big` picks the layout with 8-byte
// counts and offsets.
class Directory
{
public:
    Directory(QIODevice& file, bool little, bool big) : m_file(file), m_little(little), m_big(big) {}

    // Reads `size` bytes at `at` as an unsigned number in the file's order. For example, in little
    // order the bytes 2A 00 with size 2 take the byte at at+1 first and give 0x002A = 42.
    quint64 number(const QByteArray& bytes, int at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i) {
            const quint64 byte = uchar(bytes.at(at + (m_little ? size - 1 - i : i)));
            value = value << 8 | byte;
        }
        return value;
    }
    // Reads the directory at `at`; the next one's offset, or -1 with *text set.
    qint64 read(quint64 at, QString* text)
    {
        // Cleared first, so that a failed read leaves no fields from an earlier page behind.
        m_entries.clear();
        const int countBytes = m_big ? 8 : 2;
        const int entryBytes = m_big ? 20 : 12;
        const QByteArray countField = HeaderRefusal::bytesAt(m_file, qint64(at), countBytes);
        if (countField.size() < countBytes) {
            *text = QStringLiteral("a directory past the end of the file");
            return -1;
        }
        const quint64 count = number(countField, 0, countBytes);
        // A directory cannot have more entries than the file has room for, which also keeps count
        // * entryBytes within range below.
        if (count == 0 || count > quint64(m_file.size()) / entryBytes) {
            *text = QStringLiteral("a directory of %1 fields").arg(count);
            return -1;
        }
        const int nextBytes = m_big ? 8 : 4;
        // The entries and the next offset are taken with a plain read from the device's current
        // position, just after the count field was fetched.
        const QByteArray entries = m_file.read(qint64(count) * entryBytes + nextBytes);
        if (entries.size() < qint64(count) * entryBytes + nextBytes) {
            *text = QStringLiteral("a directory past the end of the file");
            return -1;
        }
        const int valueBytes = m_big ? 8 : 4;
        for (quint64 i = 0; i < count; ++i) {
            // Safe as an int because count is at most the file size divided by entryBytes.
            const int base = int(i) * entryBytes;
            Entry entry;
            const int tag = int(number(entries, base, 2));
            entry.type = int(number(entries, base + 2, 2));
            entry.count = number(entries, base + 4, m_big ? 8 : 4);
            entry.inlineValue = entries.mid(base + entryBytes - valueBytes, valueBytes);
            entry.offset = number(entries, base + entryBytes - valueBytes, valueBytes);
            // Which of two the reader takes is its own affair: a field stands once.
            if (m_entries.contains(tag)) {
                *text = QStringLiteral("field %1 given twice").arg(tag);
                return -1;
            }
            m_entries.insert(tag, entry);
        }
        // The offset of the next directory, written right after the entries; 0 ends the chain.
        return qint64(number(entries, int(count) * entryBytes, nextBytes));
    }
    bool has(int tag) const { return m_entries.contains(tag); }
    // The field's values as numbers; false with *text when they lie outside the file.
    bool values(int tag, std::vector<quint64>* out, QString* text) const
    {
        out->clear();
        const Entry entry = m_entries.value(tag);
        const int size = typeBytes(entry.type);
        // Only types 1, 3, 4 and 16 (1, 2, 4 and 8 bytes by typeBytes) are taken as numbers; any
        // other type refuses the field.
        if (size == 0 || size > 8 || (entry.type != 1 && entry.type != 3 && entry.type != 4 && entry.type != 16)) {
            *text = QStringLiteral("field %1 of type %2").arg(tag).arg(entry.type);
            return false;
        }
        // Bounding the count by the file size over the value size keeps count * size from
        // overflowing.
        if (entry.count == 0 || entry.count > quint64(m_file.size()) / size) {
            *text = QStringLiteral("field %1 of %2 values").arg(tag).arg(entry.count);
            return false;
        }
        const qint64 bytes = qint64(entry.count) * size;
        // Values that fit in the entry are kept in it. For example, in a classic file 2 values of
        // 2 bytes (4 bytes) are taken from inlineValue, while 3 of them (6 bytes) are read at
        // `offset`.
        const QByteArray data = bytes <= entry.inlineValue.size() ? entry.inlineValue
                                                                  : HeaderRefusal::bytesAt(m_file, qint64(entry.offset), bytes);
        if (data.size() < bytes) {
            *text = QStringLiteral("field %1 past the end of the file").arg(tag);
            return false;
        }
        out->reserve(size_t(entry.count));
        for (qint64 i = 0; i < qint64(entry.count); ++i)
            out->push_back(number(data, int(i * size), size));
        return true;
    }
    // The field's first value, or `fallback` when the page lacks it.
    bool value(int tag, quint64 fallback, quint64* out, QString* text) const
    {
        // An absent field yields the fallback and counts as a success; only a present but
        // unreadable field fails.
        if (!has(tag)) {
            *out = fallback;
            return true;
        }
        std::vector<quint64> all;
        if (!values(tag, &all, text))
            return false;
        *out = all.front();
        return true;
    }

private:
    QIODevice& m_file;
    bool m_little;
    bool m_big;
    QHash<int, Entry> m_entries;
};

enum Tag {
    Width = 256, Length = 257, BitsPerSample = 258, Compression = 259, Photometric = 262,
    StripOffsets = 273, SamplesPerPixel = 277, RowsPerStrip = 278, StripByteCounts = 279,
    PlanarConfig = 284, ColorMap = 320, TileWidth = 322, TileLength = 323, TileOffsets = 324,
    TileByteCounts = 325,
};

// The checks of one page; false with *text.
bool checkPage(QIODevice& file, const Directory& page, qint64 fileSize, QString* text, bool* unsupported)
{
    quint64 width = 0, height = 0, samples = 0, compression = 0, photometric = 0, planar = 0;
    // Width and length have no fallback: a page without both is refused before anything else.
    if (!page.has(Width) || !page.has(Length)) {
        *text = QStringLiteral("a page without its sides");
        return false;
    }
    // Absent fields take the fallbacks given here: 1 sample, compression 1, photometric 1, planar
    // 1.
    if (!page.value(Width, 0, &width, text) || !page.value(Length, 0, &height, text)
        || !page.value(SamplesPerPixel, 1, &samples, text) || !page.value(Compression, 1, &compression, text)
        || !page.value(Photometric, 1, &photometric, text) || !page.value(PlanarConfig, 1, &planar, text))
        return false;
    // Without BitsPerSample the depth is taken as 1 bit.
    std::vector<quint64> depths = {1};
    if (page.has(BitsPerSample) && !page.values(BitsPerSample, &depths, text))
        return false;
    const quint64 depth = depths.front();
    // Every sample must have the same depth, from 1 to 32 bits or exactly 64.
    for (quint64 d : depths) {
        if (d == 0 || (d > 32 && d != 64) || d != depth) {
            *text = QStringLiteral("a depth of %1 bits a sample").arg(d);
            return false;
        }
    }
    if (samples == 0 || samples > 1024) {
        *text = QStringLiteral("%1 samples a pixel").arg(samples);
        return false;
    }
    if (planar != 1 && planar != 2) {
        *text = QStringLiteral("planar configuration %1").arg(planar);
        return false;
    }
    if (std::find(std::begin(knownCompressions), std::end(knownCompressions), compression) == std::end(knownCompressions)) {
        *unsupported = true;
        *text = QStringLiteral("compression %1").arg(compression);
        return false;
    }
    // Samples each colour model needs: photometric 2, 6 and 8 need three, 5 needs four, and any
    // other needs one.
    const quint64 colourSamples = photometric == 2 || photometric == 6 || photometric == 8 ? 3 : photometric == 5 ? 4 : 1;
    // Values above 8 are unsupported rather than damaged, except for the two listed.
    if (photometric > 8 && photometric != 32844 && photometric != 32845) {
        *unsupported = true;
        *text = QStringLiteral("colour model %1").arg(photometric);
        return false;
    }
    if (samples < colourSamples || (photometric == 3 && (depth > 16 || !page.has(ColorMap)))) {
        *text = QStringLiteral("colour model %1 with %2 samples of %3 bits").arg(photometric).arg(samples).arg(depth);
        return false;
    }
    if (photometric == 3) {
        std::vector<quint64> map;
        if (!page.values(ColorMap, &map, text))
            return false;
        // The map needs three entries for each possible value. For example, depth 8 needs 3 * 256
        // = 768 values; the depth is at most 16 here, so the shift cannot overflow.
        if (map.size() < 3 * (size_t(1) << depth)) {
            *text = QStringLiteral("a colour map of %1 values for %2 bits a sample").arg(map.size()).arg(depth);
            return false;
        }
    }
    // Bytes per sample, rounded up. For example, depth 12 gives 2 and depth 1 gives 1.
    const qint64 sampleBytes = (qint64(depth) + 7) / 8;
    if (!HeaderRefusal::withinCap(qint64(width), qint64(height), qint64(samples) * sampleBytes, text))
        return false;
    const qint64 planes = planar == 2 ? qint64(samples) : 1;
    const qint64 planeSamples = planar == 2 ? 1 : qint64(samples);
    const bool tiled = page.has(TileWidth) || page.has(TileLength);
    qint64 pieces = 0;
    qint64 pieceBytes = 0; // uncompressed, each
    qint64 lastPieceBytes = 0;
    if (tiled) {
        quint64 tileWidth = 0, tileLength = 0;
        if (!page.value(TileWidth, 0, &tileWidth, text) || !page.value(TileLength, 0, &tileLength, text))
            return false;
        // Tile sides must be non-zero multiples of 16 and at most 65536, and one uncompressed tile
        // must stay within 256 MiB. For example, a 256 x 256 tile of 3 one-byte samples is 196608
        // bytes.
        if (tileWidth == 0 || tileLength == 0 || tileWidth % 16 || tileLength % 16 || tileWidth > 65536
            || tileLength > 65536 || qint64(tileWidth * tileLength) * planeSamples * sampleBytes > (qint64(256) << 20)) {
            *text = QStringLiteral("tiles of %1 x %2 pixels").arg(tileWidth).arg(tileLength);
            return false;
        }
        // For example, width 100 with tiles 32 wide gives 4 across, and height 50 with tiles 16
        // long gives 4 down; with 1 plane that makes 16 tiles.
        pieces = qint64((width + tileWidth - 1) / tileWidth) * qint64((height + tileLength - 1) / tileLength) * planes;
        pieceBytes = (qint64(tileWidth) * planeSamples * qint64(depth) + 7) / 8 * qint64(tileLength);
        lastPieceBytes = pieceBytes;
    } else {
        quint64 rows = 0;
        if (!page.value(RowsPerStrip, height, &rows, text))
            return false;
        // A strip holds at most the picture's rows, whatever the field says (its default is
        // 2^32 - 1): the reader holds a strip of each plane, within the picture's own bytes. (It
        // sizes that buffer by the field, so it is shown the rows; see ReaderFilePatch.)
        rows = std::clamp<quint64>(rows, 1, height);
        // Row size in bytes, rounded up from bits. For example, width 10 with 3 samples of 8 bits
        // gives (240 + 7) / 8 = 30.
        const qint64 rowBytes = (qint64(width) * planeSamples * qint64(depth) + 7) / 8;
        const qint64 perPlane = qint64((height + rows - 1) / rows);
        pieces = perPlane * planes;
        pieceBytes = rowBytes * qint64(rows);
        // The last strip of each plane holds only the rows left over. For example, height 100 with
        // 30 rows per strip gives 4 strips per plane, and the last has 100 - 3 * 30 = 10 rows.
        lastPieceBytes = rowBytes * (qint64(height) - (perPlane - 1) * qint64(rows));
    }
    const int offsetsTag = tiled ? TileOffsets : StripOffsets;
    const int countsTag = tiled ? TileByteCounts : StripByteCounts;
    std::vector<quint64> offsets;
    std::vector<quint64> counts;
    if (!page.has(offsetsTag)) {
        *text = QStringLiteral("a page without its pixels");
        return false;
    }
    if (!page.values(offsetsTag, &offsets, text) || (page.has(countsTag) && !page.values(countsTag, &counts, text)))
        return false;
    // Extra offsets beyond what the sides need are allowed, but byte counts, when present, must
    // cover every offset.
    if (qint64(offsets.size()) < pieces || (!counts.empty() && counts.size() < offsets.size())) {
        *text = QStringLiteral("%1 of the %2 %3 its sides need").arg(offsets.size()).arg(pieces)
                    .arg(tiled ? QStringLiteral("tiles") : QStringLiteral("strips"));
        return false;
    }
    // Where each deflated piece begins, with its number: looked at in file order, so that the
    // file is read forward once however the pieces are listed.
    std::vector<std::pair<quint64, qint64>> streams;
    const bool deflated = compression == 8 || compression == 32946;
    for (qint64 i = 0; i < pieces; ++i) {
        // Only strips have a short last piece, once per plane. For example, with 3 planes of 4
        // strips (12 pieces), pieces 4, 8 and 12 (i = 3, 7, 11) are last.
        const bool last = !tiled && (i + 1) % (pieces / planes) == 0;
        // Uncompressed pieces must hold all their pixel bytes; a compressed one needs at least one
        // byte.
        const qint64 needed = compression == 1 ? (last ? lastPieceBytes : pieceBytes) : 1;
        // The count is clamped to the file size so that offset + stored below cannot overflow; a
        // missing count field assumes exactly what is needed.
        const qint64 stored = counts.empty() ? needed : qint64(std::min<quint64>(counts[size_t(i)], quint64(fileSize)));
        const QString piece = QStringLiteral("%1 %2").arg(tiled ? QStringLiteral("tile") : QStringLiteral("strip")).arg(i + 1);
        // Fewer bytes than its pixels need by its own count; a count beyond the file's end is the file
        // cut short, told below, never the file's length taken for the piece's.
        const bool shortByCount = counts.empty() ? false : counts[size_t(i)] < quint64(needed);
        if (shortByCount) {
            const qint64 inFile = offsets[size_t(i)] < quint64(fileSize) ? fileSize - qint64(offsets[size_t(i)]) : 0;
            *text = compression == 1 ? QStringLiteral("%1 holds %2 of the %3 bytes its pixels need").arg(piece).arg(std::min(stored, inFile)).arg(needed)
                                     : QStringLiteral("%1 holds no bytes").arg(piece);
            return false;
        }
        // Checked before the end test, so that an offset at or past the end is reported as such.
        if (offsets[size_t(i)] >= quint64(fileSize)) {
            *text = QStringLiteral("%1 starts past the end of the file").arg(piece);
            return false;
        }
        if (qint64(offsets[size_t(i)]) + stored > fileSize) {
            *text = QStringLiteral("the file ends inside %1").arg(piece);
            return false;
        }
        if (deflated)
            streams.emplace_back(offsets[size_t(i)], i);
    }
    // Sorted by offset, so the file is read forward, and de-duplicated, so that pieces sharing an
    // offset are checked once.
    std::sort(streams.begin(), streams.end());
    streams.erase(std::unique(streams.begin(), streams.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  streams.end());
    // The reader decodes deflated strips itself and leaves zeros where a stream is no stream.
    for (const auto& [offset, i] : streams) {
        const QByteArray head = HeaderRefusal::bytesAt(file, qint64(offset), 2);
        // Checks the two-byte zlib header: the low nibble of the first byte must be 8, and the two
        // bytes read as a big-endian number must be a multiple of 31.
        if (head.size() < 2 || (uchar(head.at(0)) & 0x0f) != 8 || (uchar(head.at(0)) * 256 + uchar(head.at(1))) % 31 != 0) {
            *text = QStringLiteral("%1 %2 holds no compressed data").arg(tiled ? QStringLiteral("tile") : QStringLiteral("strip")).arg(i + 1);
            return false;
        }
    }
    return true;
}

} // namespace

// True only when the first page's planar configuration is 2 with more than one sample; any header
// or directory failure gives false, with no reason given.
bool TiffFileCheck::planesApart(QIODevice& device)
{
    CachedFileView file(device);
    const QByteArray head = HeaderRefusal::bytesAt(file, 0, 16);
    const bool little = head.startsWith("II");
    if (head.size() < 16 || (!little && !head.startsWith("MM")))
        return false;
    const Directory probe(file, little, false);
    // The probe reads the version with a directory's byte order, before the layout is known; 43
    // selects the big layout.
    const bool big = probe.number(head, 2, 2) == 43;
    Directory first(file, little, big);
    QString text;
    quint64 planar = 1;
    quint64 samples = 1;
    return first.read(big ? probe.number(head, 8, 8) : probe.number(head, 4, 4), &text) >= 0
           && first.value(PlanarConfig, 1, &planar, &text) && first.value(SamplesPerPixel, 1, &samples, &text)
           && planar == 2 && samples > 1;
}

// True when the file may be read; otherwise false, with *reason filled through HeaderRefusal.
bool TiffFileCheck::check(QIODevice& device, QString* reason)
{
    CachedFileView file(device);
    const QByteArray head = HeaderRefusal::bytesAt(file, 0, 16);
    if (head.size() < 8)
        return failTiff(reason, QStringLiteral("the header is cut short"));
    const bool little = head.startsWith("II");
    if (!little && !head.startsWith("MM"))
        return failTiff(reason, QStringLiteral("no byte order"));
    Directory probe(file, little, false);
    const quint64 version = probe.number(head, 2, 2);
    const bool big = version == 43;
    if (version != 42 && !big)
        return failTiff(reason, QStringLiteral("version %1").arg(version));
    // The big layout needs the full 16-byte header and the value 8 in bytes 4 and 5.
    if (big && (head.size() < 16 || probe.number(head, 4, 2) != 8))
        return failTiff(reason, QStringLiteral("the header is cut short"));
    const quint64 first = big ? probe.number(head, 8, 8) : probe.number(head, 4, 4);
    if (first == 0)
        return failTiff(reason, QStringLiteral("no page"));
    // The first page is the one read: it is judged whole.
    Directory page(file, little, big);
    QString text;
    // Fails on a bad directory; otherwise gives the next directory's offset, which the loop below
    // starts from.
    const qint64 following = page.read(first, &text);
    if (following < 0)
        return failTiff(reason, text);
    bool unsupported = false;
    // A page the reader cannot decode is reported as unsupported, and any other failing check as
    // damage.
    if (!checkPage(file, page, file.size(), &text, &unsupported))
        return unsupported ? HeaderRefusal::unsupported(reason, tiffKind, text) : failTiff(reason, text);
    // Of the pages after it, only the chain of directories: one that goes round is damage.
    QSet<quint64> seen = {first};
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    const int nextBytes = big ? 8 : 4;
    // Each later directory is checked only for its count and for where it points next. A repeated
    // offset, or more than maxPages directories, ends the walk with a refusal.
    for (quint64 next = quint64(following); next != 0;) {
        if (seen.size() >= maxPages || seen.contains(next))
            return failTiff(reason, QStringLiteral("directories that go round or on without end"));
        seen.insert(next);
        const QString past = QStringLiteral("page %1: a directory past the end of the file").arg(seen.size());
        if (next >= quint64(file.size()))
            return failTiff(reason, past);
        const QByteArray countField = HeaderRefusal::bytesAt(file, qint64(next), countBytes);
        // A count field cut short stands in as the file size, which the next test refuses as past
        // the end.
        const quint64 count = countField.size() == countBytes ? page.number(countField, 0, countBytes) : quint64(file.size());
        if (count >= quint64(file.size()) / entryBytes)
            return failTiff(reason, past);
        // Skips the count field and the entries to reach the next offset, without reading the
        // entries themselves.
        const QByteArray nextField = HeaderRefusal::bytesAt(file, qint64(next + countBytes + count * entryBytes), nextBytes);
        if (nextField.size() < nextBytes)
            return failTiff(reason, past);
        next = page.number(nextField, 0, nextBytes);
    }
    return true;
}
