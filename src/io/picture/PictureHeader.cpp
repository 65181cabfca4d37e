/*
 * Builds a picture's description from its header without the format's reader, as a 3-channel 8-bit
 * OpenImageIO spec. JPEG uses the header its check already read, or walks the file again. The
 * bitmap header is parsed here, GIF, portable map and WebP sides come from their checks' helpers,
 * and WebP also gets its EXIF orientation.
 */
#include "io/picture/PictureHeader.h"

#include "io/picture/ExifOrientation.h"
#include "io/picture/GifFileCheck.h"
#include "io/picture/HeaderRefusal.h"
#include "io/picture/JpegFileCheck.h"
#include "io/picture/JpegHeader.h"
#include "io/picture/PortableMapFileCheck.h"
#include "io/picture/WebpFileCheck.h"

#include <QSize>
#include <QtEndian>

#include <climits>

namespace {

// As the bitmap reader gives its header: the resolution in pixels a metre, when both are given.
bool readBitmap(QIODevice& file, OIIO::ImageSpec* spec)
{
    // The file header is 14 bytes; 40 more cover the Windows info header, while an OS/2 one needs
    // only 12.
    constexpr int info = 14;
    const QByteArray head = HeaderRefusal::bytesAt(file, 0, info + 40);
    if (head.size() < info + 12)
        return false;
    const quint32 infoBytes = qFromLittleEndian<quint32>(head.constData() + info);
    // An OS/2 header holds unsigned 16-bit sides at +4 and +6; otherwise they are signed 32-bit at
    // +4 and +8.
    const bool os2 = infoBytes == 12;
    if (!os2 && head.size() < info + 40)
        return false;
    const qint64 width = os2 ? qFromLittleEndian<quint16>(head.constData() + info + 4)
                             : qFromLittleEndian<qint32>(head.constData() + info + 4);
    qint64 height = os2 ? qFromLittleEndian<quint16>(head.constData() + info + 6)
                        : qFromLittleEndian<qint32>(head.constData() + info + 8);
    // A negative height marks rows stored top-down, so -480 still means 480 rows.
    height = height < 0 ? -height : height;
    // The spec takes int sides, so anything past INT_MAX is refused rather than cut short.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return false;
    *spec = OIIO::ImageSpec(int(width), int(height), 3, OIIO::TypeDesc::UINT8);
    if (!os2) {
        const qint32 xPerMetre = qFromLittleEndian<qint32>(head.constData() + info + 24);
        const qint32 yPerMetre = qFromLittleEndian<qint32>(head.constData() + info + 28);
        // Resolution is set only when both values are positive, for example 2835 pixels a metre
        // each way.
        if (xPerMetre > 0 && yPerMetre > 0) {
            spec->attribute("ResolutionUnit", "m");
            spec->attribute("XResolution", int(xPerMetre));
            spec->attribute("YResolution", int(yPerMetre));
        }
    }
    return true;
}

} // namespace

bool PictureHeader::readsFormat(const QByteArray& format)
{
    // Any other format falls through read to an invalid size and returns false.
    return format == "jpeg" || format == "gif" || format == "pnm" || format == "webp" || format == "bmp";
}

bool PictureHeader::read(const QByteArray& format, QIODevice& file, OIIO::ImageSpec* spec, const JpegHeader* jpeg)
{
    if (format == "jpeg") {
        JpegHeader header;
        if (!jpeg) {
            QString reason;
            QSize sides;
            qint64 held = 0;
            // The walk also fills `header`, which is used when no header was passed in.
            if (!JpegFileCheck::check(file, &reason, &sides, &held, &header))
                return false;
            jpeg = &header;
        }
        if (!jpeg->sides.isValid())
            return false;
        *spec = jpeg->spec();
        return true;
    }
    if (format == "bmp")
        return readBitmap(file, spec);
    QSize sides;
    if (format == "gif")
        sides = GifFileCheck::canvas(file);
    else if (format == "pnm")
        sides = PortableMapFileCheck::sides(file);
    else if (format == "webp")
        sides = WebpFileCheck::canvas(file);
    // A size of zero on either side is refused, as is one no helper gave.
    if (!sides.isValid() || sides.isEmpty())
        return false;
    *spec = OIIO::ImageSpec(sides.width(), sides.height(), 3, OIIO::TypeDesc::UINT8);
    // The reader gives none of a WebP file's EXIF; the program turns the picture as it says.
    if (format == "webp")
        spec->attribute("Orientation", ExifOrientation::of(format, file));
    return true;
}
