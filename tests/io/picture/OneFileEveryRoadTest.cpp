// One file is one picture wherever the program reads it: its size and resolution read before a
// pick, the pick itself, its thumbnail and the file dropped whole give the same sides, stand the
// same way up and are read or refused alike, as the image library's own reader reads the file:
// JPEGs whose EXIF block is damaged, JPEGs whose JFIF and EXIF resolutions differ, a WebP still
// whose canvas is not its picture, and JPEGs with megabytes between their segments.

#include "CameraPictures.h"
#include "ReaderFolderTest.h"
#include "CountingDevice.h"

#include "io/picture/ImageLibrary.h"
#include "io/picture/PictureHeader.h"
#include "io/picture/PictureReader.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <OpenImageIO/imageio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class OneFileEveryRoad : public ReaderFolderTest
{
protected:
    // A tool's run; the test stops where it fails.
    void run(const QString& tool, const QStringList& arguments)
    {
        const QString program = tool == QLatin1String("convert") ? CameraPictures::convertProgram()
                                                                  : QStandardPaths::findExecutable(tool);
        const QString failure = CameraPictures::run(program, arguments);
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    }

    // A 640 x 480 photo from red at the top to blue at the bottom as oiiotool writes it with EXIF:
    // orientation 6 (turned a quarter clockwise to stand upright), 300 x 150 pixels an inch, and
    // the same density in its JFIF segment.
    QString turnedPhoto()
    {
        const QString written = path(QStringLiteral("turned.jpg"));
        if (!QFile::exists(written))
            run(QStringLiteral("oiiotool"),
                {QStringLiteral("--pattern:type=uint8"), QStringLiteral("fill:top=1,0,0:bottom=0,0,1"),
                 QStringLiteral("640x480"), QStringLiteral("3"), QStringLiteral("--attrib"), QStringLiteral("Orientation"),
                 QStringLiteral("6"), QStringLiteral("--attrib:type=float"), QStringLiteral("XResolution"),
                 QStringLiteral("300"), QStringLiteral("--attrib:type=float"), QStringLiteral("YResolution"),
                 QStringLiteral("150"), QStringLiteral("--attrib"), QStringLiteral("ResolutionUnit"),
                 QStringLiteral("in"), QStringLiteral("-o"), written});
        return written;
    }

    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return out.fileName();
    }
};

QByteArray bytesOf(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Where a JPEG's EXIF block and the first directory of its TIFF data lie.
struct ExifPlace {
    int segment = -1; // the APP1 marker
    int tiff = -1;    // the TIFF header, after "Exif\0\0"
    int end = -1;     // the end of the segment
    bool little = true;
    int directory = -1; // the first directory, from the file's start
    int entries = 0;

    quint16 u16(const QByteArray& bytes, int at) const
    {
        return little ? qFromLittleEndian<quint16>(bytes.constData() + at) : qFromBigEndian<quint16>(bytes.constData() + at);
    }
    // The entry of `tag` in the first directory, from the file's start.
    int entryOf(const QByteArray& bytes, int tag) const
    {
        for (int i = 0; i < entries; ++i) {
            if (u16(bytes, directory + 2 + i * 12) == tag)
                return directory + 2 + i * 12;
        }
        return -1;
    }
};

ExifPlace exifOf(const QByteArray& bytes)
{
    ExifPlace place;
    const int signature = int(bytes.indexOf(QByteArray("Exif\0\0", 6)));
    if (signature < 4)
        return place;
    place.segment = signature - 4;
    place.tiff = signature + 6;
    place.end = signature - 2 + qFromBigEndian<quint16>(bytes.constData() + signature - 2);
    place.little = bytes.mid(place.tiff, 2) == "II";
    const quint32 offset = place.little ? qFromLittleEndian<quint32>(bytes.constData() + place.tiff + 4)
                                        : qFromBigEndian<quint32>(bytes.constData() + place.tiff + 4);
    place.directory = place.tiff + int(offset);
    place.entries = place.u16(bytes, place.directory);
    return place;
}

// `bytes` with the last `count` bytes of the EXIF segment cut, its length told so.
QByteArray withExifCut(QByteArray bytes, const ExifPlace& place, int count)
{
    bytes.remove(place.end - count, count);
    qToBigEndian<quint16>(quint16(place.end - count - place.segment - 2), bytes.data() + place.segment + 2);
    return bytes;
}

// `bytes` with the JFIF segment's unit and density set.
QByteArray withDensity(QByteArray bytes, int unit, int x, int y)
{
    EXPECT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
    bytes[13] = char(unit);
    qToBigEndian<quint16>(quint16(x), bytes.data() + 14);
    qToBigEndian<quint16>(quint16(y), bytes.data() + 16);
    return bytes;
}

// The image library's own answer: the sides of the picture its reader gives, upright as the
// orientation it finds says; invalid when it refuses the file.
QSize librarysUprightSides(const QString& path)
{
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path.toStdString());
    if (!input) {
        (void)OIIO::geterror();
        return QSize();
    }
    const OIIO::ImageSpec& spec = input->spec();
    const int orientation = spec.get_int_attribute("Orientation", 1);
    return orientation >= 5 && orientation <= 8 ? QSize(spec.height, spec.width) : QSize(spec.width, spec.height);
}

::testing::AssertionResult near(QRgb got, QRgb expected)
{
    if (std::abs(qRed(got) - qRed(expected)) <= 40 && std::abs(qGreen(got) - qGreen(expected)) <= 40
        && std::abs(qBlue(got) - qBlue(expected)) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QString::number(got, 16).toStdString() << " for "
                                         << QString::number(expected, 16).toStdString();
}

// The picture as `image` shows it at a quarter, at the middle and at three quarters of each side,
// whatever its size.
void expectSameLook(const QImage& image, const QImage& picked, const char* road)
{
    SCOPED_TRACE(road);
    ASSERT_FALSE(image.isNull());
    for (const int across : {1, 2, 3}) {
        for (const int down : {1, 2, 3}) {
            EXPECT_TRUE(near(image.pixel(image.width() * across / 4, image.height() * down / 4),
                             picked.pixel(picked.width() * across / 4, picked.height() * down / 4)))
                << across << "/4 across, " << down << "/4 down";
        }
    }
}

// The file read on every road: the same upright sides as `sides` and the same picture as picked.
void expectEveryRoadGives(const QString& file, QSize sides)
{
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(sides.isValid());
    QString reason;
    QSize size;
    ASSERT_TRUE(PictureReader::readInformation(file, &size, nullptr, &reason)) << qPrintable(reason);
    EXPECT_EQ(size, sides) << "its information";

    const QList<PictureReader::Layer> layers = PictureReader::readLayers(file, QByteArray(), -1, &reason);
    ASSERT_EQ(layers.size(), 1) << qPrintable(reason);
    const QImage picked = layers.first().second;
    EXPECT_EQ(picked.size(), sides) << "picked";

    QSize full;
    const QImage thumbnail = PictureReader::readThumbnail(file, QSize(120, 120), &full, &reason);
    EXPECT_EQ(full, sides) << "as a thumbnail";
    ASSERT_FALSE(thumbnail.isNull()) << qPrintable(reason);
    EXPECT_EQ(thumbnail.width() > thumbnail.height(), sides.width() > sides.height()) << "as a thumbnail";
    expectSameLook(thumbnail, picked, "as a thumbnail");

    const QImage dropped = PictureReader::readFile(file, QSize(), &full, &reason);
    EXPECT_EQ(dropped.size(), sides) << "dropped: " << qPrintable(reason);
    expectSameLook(dropped, picked, "dropped");
}

} // namespace

// Its directory's entry count claiming more entries than the block holds, or the block's last
// bytes cut into the directory (the orientation's entry whole): the library's reader takes none of
// the directory, so the photo stands as stored, 640 x 480, on every road. Cut past the directory,
// the orientation holds on every road.
TEST_F(OneFileEveryRoad, APhotoWithADamagedExifBlockStandsTheSameWayOnEveryRoad)
{
    const QByteArray sound = bytesOf(turnedPhoto());
    const ExifPlace place = exifOf(sound);
    ASSERT_GT(place.entries, 2);
    const int orientationEntry = place.entryOf(sound, 0x0112);
    ASSERT_GT(orientationEntry, 0);
    const int directoryEnd = place.directory + 2 + place.entries * 12 + 4;
    ASSERT_LE(directoryEnd, place.end);

    QByteArray overcounted = sound;
    const int claimed = place.entries + (place.end - place.tiff) / 12 + 1;
    if (place.little)
        qToLittleEndian<quint16>(quint16(claimed), overcounted.data() + place.directory);
    else
        qToBigEndian<quint16>(quint16(claimed), overcounted.data() + place.directory);
    // Six bytes into the entry after the orientation's.
    const QByteArray cutInDirectory = withExifCut(sound, place, place.end - (orientationEntry + 12 + 6));
    const QByteArray cutPastDirectory = withExifCut(sound, place, place.end - directoryEnd);

    EXPECT_EQ(librarysUprightSides(turnedPhoto()), QSize(480, 640));
    expectEveryRoadGives(turnedPhoto(), QSize(480, 640));
    for (const auto& [name, bytes] : {std::pair{"overcounted.jpg", overcounted}, std::pair{"cut-in-directory.jpg", cutInDirectory},
                                      std::pair{"cut-past-directory.jpg", cutPastDirectory}}) {
        const QString file = writeBytes(QLatin1String(name), bytes);
        const QSize sides = librarysUprightSides(file);
        EXPECT_EQ(sides, QString::fromLatin1(name).startsWith(QLatin1String("cut-past")) ? QSize(480, 640) : QSize(640, 480))
            << name;
        expectEveryRoadGives(file, sides);
    }
}

// The resolution read before a pick is the one the library's reader gives once it has opened the
// file: the JFIF density where both its values are above 1, before EXIF's 300 x 150 an inch; a
// density of 1:1 gives none of its own, in the JFIF unit given to EXIF's (none: the program's 72).
// ImageMagick's JFIF of 1 pixel an inch gives none.
TEST_F(OneFileEveryRoad, AJpegsResolutionIsTheOneItsReaderGives)
{
    const QByteArray photo = bytesOf(turnedPhoto());
    run(QStringLiteral("convert"), CameraPictures::gradient(640, 480)
                                       + QStringList{QStringLiteral("-density"), QStringLiteral("1"), QStringLiteral("-units"),
                                                     QStringLiteral("PixelsPerInch"), path(QStringLiteral("one-an-inch.jpg"))});
    const struct {
        QString file;
        int dpi;
    } cases[] = {
        {writeBytes(QStringLiteral("jfif-72-in.jpg"), withDensity(photo, 1, 72, 72)), 72},
        {writeBytes(QStringLiteral("jfif-40-cm.jpg"), withDensity(photo, 2, 40, 40)), 102},
        {writeBytes(QStringLiteral("jfif-1-in.jpg"), withDensity(photo, 1, 1, 1)), 225},
        {writeBytes(QStringLiteral("jfif-1-none.jpg"), withDensity(photo, 0, 1, 1)), 72},
        {writeBytes(QStringLiteral("jfif-1-cm.jpg"), withDensity(photo, 2, 1, 1)), 571},
        {path(QStringLiteral("one-an-inch.jpg")), 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // The library's reader, opened.
        ImageLibrary::FileInformation opened;
        QString reason;
        ASSERT_EQ(ImageLibrary::loadBitmap(c.file, nullptr, ImageLibrary::defaultLoadParams(), &opened, &reason),
                  ImageLibrary::NoError)
            << qPrintable(reason);
        EXPECT_FALSE(opened.fromHeader);
        EXPECT_EQ((opened.xDpi + opened.yDpi) / 2, c.dpi);
        QSize size;
        int dpi = 0;
        ASSERT_TRUE(PictureReader::readInformation(c.file, &size, &dpi, &reason)) << qPrintable(reason);
        EXPECT_EQ(dpi, c.dpi);
        expectEveryRoadGives(c.file, librarysUprightSides(c.file));
    }
}

// cwebp's still with alpha has an extended header, whose canvas is made larger than its picture
// here: the library's reader refuses it, and so does every road, in the same words.
TEST_F(OneFileEveryRoad, AWebpStillWhoseCanvasIsNotItsPictureIsRefusedAlikeOnEveryRoad)
{
    const QString source = path(QStringLiteral("translucent.png"));
    run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("60x36"), QStringLiteral("gradient:#ff0000-#0000ff"),
                                    QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"), QStringLiteral("A"),
                                    QStringLiteral("-evaluate"), QStringLiteral("set"), QStringLiteral("50%"), source});
    const QString still = path(QStringLiteral("still.webp"));
    run(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), source, QStringLiteral("-o"), still});
    QByteArray bytes = bytesOf(still);
    ASSERT_EQ(bytes.mid(12, 4), "VP8X");
    expectEveryRoadGives(still, librarysUprightSides(still));
    ASSERT_EQ(librarysUprightSides(still), QSize(60, 36));

    // The canvas 16 pixels wider and 10 higher.
    const auto put24 = [&bytes](int at, int value) {
        for (int i = 0; i < 3; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    put24(24, 60 + 16 - 1);
    put24(27, 36 + 10 - 1);
    const QString larger = writeBytes(QStringLiteral("larger-canvas.webp"), bytes);
    EXPECT_FALSE(librarysUprightSides(larger).isValid());

    QString information;
    EXPECT_FALSE(PictureReader::readInformation(larger, nullptr, nullptr, &information));
    QString picked;
    EXPECT_TRUE(PictureReader::readLayers(larger, QByteArray(), -1, &picked).isEmpty());
    QString thumbnail;
    EXPECT_TRUE(PictureReader::readThumbnail(larger, QSize(120, 120), nullptr, &thumbnail).isNull());
    QString dropped;
    EXPECT_TRUE(PictureReader::readFile(larger, QSize(), nullptr, &dropped).isNull());
    EXPECT_FALSE(information.isEmpty());
    EXPECT_EQ(picked, information);
    EXPECT_EQ(thumbnail, information);
    EXPECT_EQ(dropped, information);
}

// Fill bytes, which the standard allows in any number before a marker, and bytes a writer left
// between segments: 4 MB of each before the quantisation tables of ImageMagick's photo, and
// before its first scan. Its header is read in large pieces, never with a move in the file for a
// few bytes (counted on the file itself), and the photo reads on every road as without them.
TEST_F(OneFileEveryRoad, AJpegWithMegabytesBetweenItsSegmentsReadsAsWithoutThem)
{
    const QString plain = path(QStringLiteral("plain.jpg"));
    run(QStringLiteral("convert"), CameraPictures::gradient(640, 480) + QStringList{plain});
    const QByteArray bytes = bytesOf(plain);
    const int tables = int(bytes.indexOf(QByteArray("\xff\xdb", 2)));
    const int scan = int(bytes.indexOf(QByteArray("\xff\xda", 2)));
    ASSERT_GT(tables, 2);
    ASSERT_GT(scan, tables);
    const QByteArray fill(4 << 20, '\xff');
    QByteArray junk(4 << 20, Qt::Uninitialized);
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(i * 7 % 255);

    QString reason;
    const QList<PictureReader::Layer> layers = PictureReader::readLayers(plain, QByteArray(), -1, &reason);
    ASSERT_EQ(layers.size(), 1) << qPrintable(reason);
    const QImage picked = layers.first().second;
    const QImage dropped = PictureReader::readFile(plain, QSize(), nullptr, &reason);
    ASSERT_FALSE(dropped.isNull()) << qPrintable(reason);
    for (const auto& [name, between] : {std::pair{"fill", fill}, std::pair{"junk", junk}}) {
        for (const int at : {tables, scan}) {
            QByteArray padded = bytes;
            padded.insert(at, between);
            const QString file = writeBytes(QStringLiteral("%1-at-%2.jpg").arg(QLatin1String(name)).arg(at), padded);
            CountingDevice device(padded);
            OIIO::ImageSpec header;
            EXPECT_TRUE(PictureHeader::read("jpeg", device, &header)) << qPrintable(file);
            EXPECT_EQ(QSize(header.width, header.height), QSize(640, 480));
            EXPECT_LE(device.calls(), device.linearBound()) << qPrintable(file);
            expectEveryRoadGives(file, QSize(640, 480));
            const QList<PictureReader::Layer> again = PictureReader::readLayers(file, QByteArray(), -1, &reason);
            ASSERT_EQ(again.size(), 1) << qPrintable(reason);
            EXPECT_EQ(again.first().second, picked) << qPrintable(file);
            EXPECT_EQ(PictureReader::readFile(file, QSize(), nullptr, &reason), dropped) << qPrintable(file);
        }
    }
}
