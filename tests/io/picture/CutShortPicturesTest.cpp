// Pictures as common tools write them, cut short at several points (a download or a copy that
// stopped): each is refused as damaged in words that say what is true of the file: cut inside
// its header, before its pixel data, or inside its pixel data, which then says how far. The same
// on every road (the pick through the image library, the drop and the thumbnail through Qt's).

#include "SoundReadTime.h"

#include "io/picture/PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>


namespace {

QString toolPicture(const QString& name)
{
    return QStringLiteral(VYX_TEST_DATA_DIR "/pictures/") + name;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A photo-like picture (every pixel of its own), as Qt's writer of `format` writes it.
QByteArray writtenByQt(const char* format, QSize size = QSize(96, 64))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, ((x ^ y) * 4) & 255));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return buffer.data();
}

// Where a JPEG's first scan's pixel data begins: past the first start-of-scan segment.
qsizetype jpegPixelsFrom(const QByteArray& jpeg)
{
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        if (uchar(jpeg.at(at)) != 0xff)
            return -1;
        const int marker = uchar(jpeg.at(at + 1));
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xda)
            return at + 2 + length;
        at += 2 + length;
    }
    return -1;
}

// Where the first segment of `marker` begins in a JPEG's header, and the one after it.
std::pair<qsizetype, qsizetype> jpegSegment(const QByteArray& jpeg, int wanted)
{
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const int marker = uchar(jpeg.at(at + 1));
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == wanted)
            return {at, at + 2 + length};
        if (marker == 0xda)
            break;
        at += 2 + length;
    }
    return {-1, -1};
}

// A grey TIFF of `width` x `height` pixels in uncompressed strips of `rowsPerStrip` rows, one byte
// count each as given, its directory written before its pixels (as scanners and cameras write it,
// so that a reader finds it first).
QByteArray tiffDirectoryFirst(quint32 width, quint32 height, quint32 rowsPerStrip, const QList<quint32>& counts)
{
    QByteArray file("II*\0", 4);
    auto put16 = [&file](quint16 value) { file.append(reinterpret_cast<const char*>(&value), 2); };
    auto put32 = [&file](quint32 value) { file.append(reinterpret_cast<const char*>(&value), 4); };
    const quint16 fields = 9;
    const quint32 strips = quint32(counts.size());
    // One strip's offset and count stand in their fields; more are listed after the directory.
    const quint32 offsetsAt = 8 + 2 + 12 * fields + 4;
    const quint32 countsAt = offsetsAt + 4 * strips;
    const quint32 dataAt = strips == 1 ? offsetsAt : countsAt + 4 * strips;
    const quint32 stripBytes = width * rowsPerStrip;
    put32(8);
    put16(fields);
    auto field = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        put16(tag);
        put16(type);
        put32(count);
        put32(value);
    };
    field(256, 4, 1, width);
    field(257, 4, 1, height);
    field(258, 3, 1, 8);
    field(259, 3, 1, 1);
    field(262, 3, 1, 1);
    field(273, 4, strips, strips == 1 ? dataAt : offsetsAt);
    field(277, 3, 1, 1);
    field(278, 4, 1, rowsPerStrip);
    field(279, 4, strips, strips == 1 ? counts.first() : countsAt);
    put32(0);
    if (strips > 1) {
        for (quint32 strip = 0; strip < strips; ++strip)
            put32(dataAt + strip * stripBytes);
        for (const quint32 count : counts)
            put32(count);
    }
    file += QByteArray(qsizetype(width) * height, '\x80');
    return file;
}

// 16 x 8 pixels in four strips of two rows.
QByteArray tiffDirectoryFirst()
{
    return tiffDirectoryFirst(16, 8, 2, {32, 32, 32, 32});
}

class CutShortPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(soundReadMs);
    }
    void TearDown() override { PictureReader::setTimeLimit(0); }

    // The first `length` bytes of `bytes`, as a file named `name`: every road refuses it with
    // `expected`.
    void expectRefused(const QString& name, const QByteArray& bytes, qsizetype length, const QString& expected,
                       bool qtReads = true)
    {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 cut to %2 of %3 bytes").arg(name).arg(length).arg(bytes.size())));
        ASSERT_GT(length, 0);
        ASSERT_LT(length, bytes.size());
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes.left(length)) == length);
        file.close();
        QString reason;
        EXPECT_TRUE(PictureReader::readLayers(file.fileName(), QByteArray(), 1, &reason).isEmpty());
        EXPECT_EQ(reason.toStdString(), expected.toStdString());
        if (!qtReads)
            return;
        reason.clear();
        EXPECT_TRUE(PictureReader::readFile(file.fileName(), QSize(), nullptr, &reason).isNull());
        EXPECT_EQ(reason.toStdString(), expected.toStdString());
        reason.clear();
        EXPECT_TRUE(PictureReader::readThumbnail(file.fileName(), QSize(120, 80), nullptr, &reason).isNull());
        EXPECT_EQ(reason.toStdString(), expected.toStdString());
    }

    QTemporaryDir m_dir;
};

TEST_F(CutShortPictures, AJpegOfQtsCutInItsHeaderOrItsPixelsSaysWhere)
{
    const QByteArray jpeg = writtenByQt("jpeg");
    const qsizetype pixelsFrom = jpegPixelsFrom(jpeg);
    ASSERT_GT(pixelsFrom, 0);
    const auto [frame, afterFrame] = jpegSegment(jpeg, 0xc0);
    ASSERT_GT(frame, 0);
    const auto [table, afterTable] = jpegSegment(jpeg, 0xdb);
    ASSERT_GT(table, 0);
    const QString damaged = QStringLiteral("Damaged JPEG file: ");
    expectRefused(QStringLiteral("table.jpg"), jpeg, table + 10, damaged + QStringLiteral("a segment past the end of the file"));
    expectRefused(QStringLiteral("frame.jpg"), jpeg, frame + 8, damaged + QStringLiteral("the frame header is cut short"));
    expectRefused(QStringLiteral("scan.jpg"), jpeg, pixelsFrom - 3, damaged + QStringLiteral("the file ends before its pixel data"));
    for (const qsizetype into : {qsizetype(1), (jpeg.size() - pixelsFrom) / 2, jpeg.size() - pixelsFrom - 2})
        expectRefused(QStringLiteral("pixels.jpg"), jpeg, pixelsFrom + into,
                      damaged + QStringLiteral("the file ends %1 bytes into its pixel data").arg(into));
}

// ImageMagick's progressive JPEG: tables between its scans, each scan a part of the pixels.
TEST_F(CutShortPictures, AProgressiveJpegOfImageMagicksCutBetweenOrInItsScansSaysHowFarItsPixelsGo)
{
    const QByteArray jpeg = fileBytes(toolPicture(QStringLiteral("jpeg-progressive-imagemagick.jpg")));
    const qsizetype pixelsFrom = jpegPixelsFrom(jpeg);
    ASSERT_GT(pixelsFrom, 0);
    // The second scan's tables and header lie between the first scan's pixels and its own.
    const qsizetype secondScan = jpeg.indexOf(QByteArray("\xff\xda", 2), pixelsFrom);
    ASSERT_GT(secondScan, 0);
    const qsizetype tablesBetween = jpeg.lastIndexOf(QByteArray("\xff\xc4", 2), secondScan);
    const QString damaged = QStringLiteral("Damaged JPEG file: ");
    for (const qsizetype cut : {pixelsFrom + 5, tablesBetween > pixelsFrom ? tablesBetween + 6 : secondScan + 2,
                                secondScan + 20, jpeg.size() - 100})
        expectRefused(QStringLiteral("progressive.jpg"), jpeg, cut,
                      damaged + QStringLiteral("the file ends %1 bytes into its pixel data").arg(cut - pixelsFrom));
}

TEST_F(CutShortPictures, APngOfQtsCutInItsPixelsSaysHowFarTheyGo)
{
    const QByteArray png = writtenByQt("png");
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 4);
    const qsizetype pixelsFrom = idat + 4;
    const qint64 pixelBytes = qFromBigEndian<quint32>(png.constData() + idat - 4);
    const QString damaged = QStringLiteral("Damaged PNG file: ");
    expectRefused(QStringLiteral("header.png"), png, 20, damaged + QStringLiteral("the header is cut short"));
    expectRefused(QStringLiteral("before.png"), png, idat - 2, damaged + QStringLiteral("the file ends before its pixel data"));
    for (const qsizetype into : {qsizetype(10), qsizetype(pixelBytes / 2)})
        expectRefused(QStringLiteral("pixels.png"), png, pixelsFrom + into,
                      damaged + QStringLiteral("the file ends %1 bytes into its pixel data").arg(into));
}

// ImageMagick's GIF of two frames: cut in the first frame's pixels, between the frames, in the
// second's.
TEST_F(CutShortPictures, AGifOfImageMagicksCutInAFrameSaysWhichFrame)
{
    const QByteArray gif = fileBytes(toolPicture(QStringLiteral("gif-animation-frame-past-screen.gif")));
    const qsizetype first = gif.indexOf(',');
    ASSERT_GT(first, 0);
    const qsizetype between = gif.indexOf(QByteArray("\x21\xf9", 2), first);
    ASSERT_GT(between, first);
    const qsizetype second = gif.indexOf(',', between);
    ASSERT_GT(second + 10, between);
    // Past the second frame's descriptor, its colour table and its code size.
    const int flags = uchar(gif.at(second + 9));
    const qsizetype secondPixels = second + 10 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0) + 1;
    const QString damaged = QStringLiteral("Damaged GIF file: ");
    expectRefused(QStringLiteral("first.gif"), gif, first + 14, damaged + QStringLiteral("the file ends inside its pixel data"));
    expectRefused(QStringLiteral("between.gif"), gif, between + 4,
                  damaged + QStringLiteral("the file ends inside the block after frame 1"));
    expectRefused(QStringLiteral("second.gif"), gif, secondPixels + 5,
                  damaged + QStringLiteral("the file ends inside the pixel data of frame 2"));
}

TEST_F(CutShortPictures, AWebpOfQtsCutInItsPixelsSaysHowFarTheyGo)
{
    const QByteArray webp = writtenByQt("webp");
    const qsizetype chunk = webp.indexOf("VP8");
    ASSERT_GT(chunk, 0);
    const qsizetype pixelsFrom = chunk + 8;
    expectRefused(QStringLiteral("pixels.webp"), webp, pixelsFrom + 40,
                  QStringLiteral("Damaged WebP file: the file ends 40 bytes into its pixel data"));
}

TEST_F(CutShortPictures, ATiffWhoseDirectoryComesFirstCutInItsPixelsSaysWhichStrip)
{
    const QByteArray tiff = tiffDirectoryFirst();
    const qsizetype pixelsFrom = tiff.size() - 4 * 32;
    const QString damaged = QStringLiteral("Damaged TIFF file: ");
    expectRefused(QStringLiteral("before.tif"), tiff, pixelsFrom - 4, damaged + QStringLiteral("field 279 past the end of the file"));
    expectRefused(QStringLiteral("third.tif"), tiff, pixelsFrom + 2 * 32 + 5, damaged + QStringLiteral("the file ends inside strip 3"));
    expectRefused(QStringLiteral("fourth.tif"), tiff, pixelsFrom + 3 * 32,
                  damaged + QStringLiteral("strip 4 starts past the end of the file"));
}

// A camera's single-strip TIFF cut short: the figures told are the strip's bytes in the file, never
// the file's own length.
TEST_F(CutShortPictures, ATiffOfOneStripCutShortTellsTrueFigures)
{
    const QString damaged = QStringLiteral("Damaged TIFF file: ");
    const QByteArray whole = tiffDirectoryFirst(1000, 1000, 1000, {1000000});
    const qsizetype pixelsFrom = whole.size() - 1000000;
    expectRefused(QStringLiteral("half.tif"), whole, pixelsFrom + 500000, damaged + QStringLiteral("the file ends inside strip 1"));
    // Its count short of its pixels too, and the file cut before even that.
    const QByteArray counted = tiffDirectoryFirst(1000, 1000, 1000, {800000});
    expectRefused(QStringLiteral("short.tif"), counted, pixelsFrom + 300000,
                  damaged + QStringLiteral("strip 1 holds 300000 of the 1000000 bytes its pixels need"));
    expectRefused(QStringLiteral("counted.tif"), counted, counted.size() - 1,
                  damaged + QStringLiteral("strip 1 holds 800000 of the 1000000 bytes its pixels need"));
}

// A map of samples in bytes: the file ends after part of what its pixels need.
TEST_F(CutShortPictures, APortableMapCutInItsPixelsSaysHowMuchOfThemItHolds)
{
    const QByteArray ppm = writtenByQt("ppm", QSize(10, 4));
    const qsizetype pixelsFrom = ppm.size() - 10 * 4 * 3;
    expectRefused(QStringLiteral("pixels.ppm"), ppm, pixelsFrom + 50,
                  QStringLiteral("Damaged portable map: the file ends after 50 of the 120 bytes its pixels need"));
}

// A Radiance picture of oiiotool's: the file ends after part of what its rows need at the least.
TEST_F(CutShortPictures, ARadiancePictureCutInItsPixelsSaysHowMuchOfThemItHolds)
{
    const QByteArray hdr = fileBytes(toolPicture(QStringLiteral("linear-grey-oiiotool.hdr")));
    const qsizetype pixelsFrom = hdr.indexOf("+X 16\n") + 6;
    ASSERT_GT(pixelsFrom, 6);
    // Its 8 rows of 16 pixels, each row run-length coded in 12 bytes at the least.
    expectRefused(QStringLiteral("cut.hdr"), hdr, pixelsFrom + 20,
                  QStringLiteral("Damaged Radiance HDR file: the file ends after 20 of the at least 96 bytes its pixels need"),
                  false);
}

} // namespace
