/*
 * Checks the browser's file model and its thumbnail loader against pictures and other files
 * written into a fresh temporary folder. FileModelTest points a VyxBrowserFileSystemModel at that
 * folder, waits for the listing, then reads rows: names, the type text in column 1, the dimensions
 * in column 2, and the icon before and after the thumbnail arrives. ThumbnailPlacement checks
 * where makeThumbnail puts a picture inside its 120 x 80 frame. ThumbnailLoaderTest drives a
 * ThumbnailLoader on its own with forty small PNGs. The loader answers from its own thread, so
 * every wait polls in short turns until the expected state is reached.
 */
#include "app/AddressSpaceLimit.h"
#include "app/HostileFiles.h"
#include "app/HostilePictures.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "style/KelStyleConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Format_RGB32 keeps alpha at 255, so any thumbnail pixel drawn from this picture is fully opaque
// and can be told apart from the transparent frame around it.
QImage solidFile(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A null format lets QImage choose the writer from the file's suffix. The result is false when
// saving fails, and every caller asserts on it.
bool writeImage(QString const& path, QImage const& image, char const* format = nullptr)
{
    return image.save(path, format);
}

// Each test gets its own empty temporary folder. After load, root holds the model index of that
// folder, and names reads rows under it.
class FileModelTest : public ::testing::Test
{
protected:
    // Every later path is built inside this folder, so a folder that could not be made ends the
    // test here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(QString const& name) const { return dir.filePath(name); }

    // Sets the model's root to the folder and waits until it is listed.
    void load(VyxBrowserFileSystemModel& model)
    {
        // The spy is attached before setRootPath, so a directoryLoaded emitted during the call or
        // just after it is still counted. The wait gives up after 10 s.
        QSignalSpy loaded(&model, &VyxBrowserFileSystemModel::directoryLoaded);
        root = model.setRootPath(dir.path());
        ASSERT_TRUE(loaded.wait(10000));
    }

    // Rows come in whatever order the listing produced, so the names are sorted without regard to
    // case. The first test compares {"a.jpg", "B.JPG", "c.png", "sub"} and relies on this order.
    QStringList names(VyxBrowserFileSystemModel& model) const
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(root); ++row)
            list << model.index(row, 0, root).data().toString();
        list.sort(Qt::CaseInsensitive);
        return list;
    }

    // Asks for the row's icon and waits until its thumbnail has arrived.
    void waitForThumbnail(VyxBrowserFileSystemModel& model, QString const& file)
    {
        // The file's row is found by its path. The assert message carries the file name, so a
        // missing row says which file it was.
        const QModelIndex index = model.index(path(file));
        ASSERT_TRUE(index.isValid()) << file.toStdString();
        // The spy must exist before data() is called, because asking for the decoration is what
        // starts the thumbnail load.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.data(index, Qt::DecorationRole);
        // Up to 100 turns of 200 ms, about 20 s in all. The loop stops on the loader's cache, not
        // on one signal, because a dataChanged can belong to another row or land before a wait
        // begins.
        for (int i = 0; i < 100 && !model.loader()->hasThumbnail(path(file)); ++i)
            changed.wait(200);
        ASSERT_TRUE(model.loader()->hasThumbnail(path(file)));
    }

    QTemporaryDir dir;
    QModelIndex root;
};

// The text file is left out of the listing, and the upper-case JPG suffix is kept, so suffixes are
// matched without regard to case.
TEST_F(FileModelTest, ListsFoldersAndImageFilesRegardlessOfCase)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(writeImage(path(QStringLiteral("a.jpg")), solidFile(4, 4, 0xff0000u), "JPG"));
    ASSERT_TRUE(writeImage(path(QStringLiteral("B.JPG")), solidFile(4, 4, 0xff0000u), "JPG"));
    ASSERT_TRUE(writeImage(path(QStringLiteral("c.png")), solidFile(4, 4, 0xff0000u)));
    QFile text(path(QStringLiteral("d.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    VyxBrowserFileSystemModel model;
    load(model);
    EXPECT_EQ(names(model), (QStringList{"a.jpg", "B.JPG", "c.png", "sub"}));

    // Only the root folder has children, so a tree shows one flat level.
    const QModelIndex sub = model.index(path(QStringLiteral("sub")));
    // Both the invisible root and the listed folder report children, but the subfolder does not. A
    // tree view therefore never offers to expand it.
    EXPECT_TRUE(model.hasChildren(QModelIndex()));
    EXPECT_TRUE(model.hasChildren(root));
    EXPECT_FALSE(model.hasChildren(sub));

    // A folder's type cell reads "Folder" and its dimensions cell is empty.
    EXPECT_EQ(sub.siblingAtColumn(1).data().toString(), "Folder");
    EXPECT_EQ(sub.siblingAtColumn(2).data().toString(), "");
    const QIcon folderIcon = sub.data(Qt::DecorationRole).value<QIcon>();
    // The folder icon is expected to be the style's "folder_vyx" pixmap. This is checked by
    // comparing the icon's first size with the pixmap's size.
    const QPixmap folderPixmap = KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("folder_vyx"));
    ASSERT_FALSE(folderPixmap.isNull());
    EXPECT_EQ(folderIcon.availableSizes().value(0), folderPixmap.size());
    // A file row does not get the folder text in its type cell.
    EXPECT_NE(model.index(path(QStringLiteral("c.png")), 1).data().toString(), "Folder");
}

// The type cell must equal model.type(index) for files and "Folder" for folders, and must never be
// empty.
TEST_F(FileModelTest, TypeColumnShowsTheFileSystemTypeTextNotTheSize)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(writeImage(path(QStringLiteral("a.jpg")), solidFile(40, 40, 0xff0000u), "JPG"));
    ASSERT_TRUE(writeImage(path(QStringLiteral("c.png")), solidFile(40, 40, 0xff0000u)));
    VyxBrowserFileSystemModel model;
    load(model);
    const struct
    {
        const char* name;
        bool folder;
    } rows[] = {{"a.jpg", false}, {"c.png", false}, {"sub", true}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        const QModelIndex index = model.index(path(QString::fromLatin1(row.name)));
        ASSERT_TRUE(index.isValid());
        const QString shown = index.siblingAtColumn(1).data().toString();
        // For files, the expected text is whatever type() returns, so the test holds whatever
        // wording the type provider uses.
        EXPECT_EQ(shown, row.folder ? QStringLiteral("Folder") : model.type(index));
        EXPECT_FALSE(shown.isEmpty());
        if (!row.folder) {
            // A type, never the file's size the toolkit's model serves in that column.
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^[0-9.,]+ (bytes|[KMGT]i?B)$")).match(shown).hasMatch()) << qPrintable(shown);
        }
    }
}

// The dimensions and the real thumbnail appear only after the loader has read the 4000 x 3000
// JPEG. Until then the icon is a black 120 x 80 placeholder.
TEST_F(FileModelTest, BlackPlaceholderUntilTheThumbnailThenDimensions)
{
    ASSERT_TRUE(writeImage(path(QStringLiteral("photo.jpg")), solidFile(4000, 3000, 0xff3080c0u), "JPG"));
    VyxBrowserFileSystemModel model;
    load(model);
    const QModelIndex index = model.index(path(QStringLiteral("photo.jpg")));

    // The Dimensions cell is never read on the GUI thread: empty before the thumbnail.
    EXPECT_EQ(index.siblingAtColumn(2).data().toString(), "");
    // The spy is attached before the decoration is asked for, because that request starts the load
    // whose dataChanged is checked below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QImage placeholder =
        index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(120, 80)).toImage();
    ASSERT_EQ(placeholder.size(), QSize(120, 80));
    EXPECT_EQ(placeholder.pixel(60, 40), qRgb(0, 0, 0));
    EXPECT_EQ(placeholder.pixel(1, 1), qRgb(0, 0, 0));

    // The first dataChanged must span columns 0 to 2 of this row, so one signal refreshes both the
    // icon and the dimensions cell.
    ASSERT_TRUE(changed.wait(20000));
    const QModelIndex topLeft = changed.first().at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.first().at(1).value<QModelIndex>();
    EXPECT_EQ(topLeft, index.siblingAtColumn(0));
    EXPECT_EQ(bottomRight, index.siblingAtColumn(2));

    // Scaling 4000 x 3000 into 120 x 80 is limited by height: 80/3000 gives a width of about
    // 106.7, kept as 106. The left margin is (120 - 106) / 2 = 7, so column 6 is transparent and
    // column 7 opaque.
    EXPECT_EQ(index.siblingAtColumn(2).data().toString(), "4000 x 3000");
    const QImage thumb = index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(120, 80)).toImage();
    ASSERT_EQ(thumb.size(), QSize(120, 80));
    // Placed as ThumbnailPlacement pins: 106 x 80 at (7, 0).
    EXPECT_EQ(qAlpha(thumb.pixel(6, 40)), 0);
    EXPECT_EQ(qAlpha(thumb.pixel(7, 40)), 255);
    // JPEG is lossy, so the centre's blue is only required to be within 8 of 0xc0.
    EXPECT_NEAR(qBlue(thumb.pixel(60, 40)), 0xc0, 8);
}

// The file begins with the PNG signature but holds no valid picture. It still gets a thumbnail,
// fully transparent at its corners and centre, and an empty dimensions cell.
TEST_F(FileModelTest, UnreadableFilesGetTheBlankThumbnailAndNoDimensions)
{
    QFile corrupt(path(QStringLiteral("broken.png")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\x89PNG garbage that is no picture");
    corrupt.close();

    VyxBrowserFileSystemModel model;
    load(model);
    waitForThumbnail(model, QStringLiteral("broken.png"));
    const QModelIndex index = model.index(path(QStringLiteral("broken.png")));
    const QImage thumb = index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(120, 80)).toImage();
    ASSERT_EQ(thumb.size(), QSize(120, 80));
    for (QPoint p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)})
        EXPECT_EQ(qAlpha(thumb.pixel(p)), 0);
    EXPECT_EQ(index.siblingAtColumn(2).data().toString(), "");
}

// A 10000 x 7000 PNG, 70 million pixels, must still be read for its size and thumbnail. PNG is
// lossless, so the centre's green must equal 0xc0 exactly.
TEST_F(FileModelTest, SeventyMegapixelImageIsMeasured)
{
    ASSERT_TRUE(writeImage(path(QStringLiteral("huge.png")), solidFile(10000, 7000, 0xff20c040u)));
    VyxBrowserFileSystemModel model;
    load(model);
    waitForThumbnail(model, QStringLiteral("huge.png"));
    EXPECT_EQ(model.index(path(QStringLiteral("huge.png")), 2).data().toString(), "10000 x 7000");
    const QImage thumb = model.loader()->getThumbnail(path(QStringLiteral("huge.png"))).toImage();
    EXPECT_EQ(qGreen(thumb.pixel(60, 40)), 0xc0);
}

// Photoshop files and Targa files without the 2.0 footer (which Qt's reader refuses) show their
// dimensions and a thumbnail as other rows do, read on the loader's thread as a source picture
// reads them; damaged ones, and other kinds under their names, show none.
TEST_F(FileModelTest, PhotoshopAndTargaRowsShowTheirDimensionsAndThumbnails)
{
    // Succeeds only when both files open and at least one byte is written.
    auto copy = [this](QString const& from, QString const& to) {
        QFile in(from);
        QFile out(path(to));
        return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(in.readAll()) > 0;
    };
    // Succeeds only when every byte is written.
    auto write = [this](QString const& name, QByteArray const& bytes) {
        QFile out(path(name));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    const QString data = QStringLiteral(VYX_TEST_DATA_DIR);
    ASSERT_TRUE(copy(data + "/layered.psd", "layered.psd"));
    // The copy is saved with an upper-case suffix, so the PSD reader is also reached through a
    // case-insensitive suffix match.
    ASSERT_TRUE(copy(data + "/flat.psd", "FLAT.PSD"));
    QFile layered(data + "/layered.psd");
    ASSERT_TRUE(layered.open(QIODevice::ReadOnly));
    // The first 400 bytes of a valid PSD make a truncated file whose rows must show no dimensions.
    ASSERT_TRUE(write("cut.psd", layered.readAll().left(400)));
    QImage picture(23, 17, QImage::Format_ARGB32);
    picture.fill(qRgba(30, 90, 200, 255));
    const QByteArray targa = HostilePictures::tga(picture);
    ASSERT_TRUE(write("footed.tga", targa));
    // plain.tga is footed.tga without its last 26 bytes, the size of a Targa 2.0 footer.
    ASSERT_TRUE(write("plain.tga", targa.left(targa.size() - 26)));
    // Forty identical bytes under a .tga name carry no Targa content.
    ASSERT_TRUE(write("noise.tga", QByteArray(40, '\x7f')));

    VyxBrowserFileSystemModel model;
    load(model);
    const struct {
        const char* name;
        const char* dimensions;
    } rows[] = {
        {"layered.psd", "16 x 12"}, {"FLAT.PSD", "8 x 6"}, {"footed.tga", "23 x 17"}, {"plain.tga", "23 x 17"},
        {"cut.psd", ""}, {"noise.tga", ""},
    };
    for (auto const& row : rows) {
        waitForThumbnail(model, QString::fromLatin1(row.name));
        const QModelIndex index = model.index(path(QString::fromLatin1(row.name)));
        EXPECT_EQ(index.siblingAtColumn(2).data().toString(), QString::fromLatin1(row.dimensions)) << row.name;
        const QImage thumb = model.loader()->getThumbnail(path(QString::fromLatin1(row.name))).toImage();
        ASSERT_EQ(thumb.size(), QSize(120, 80)) << row.name;
        EXPECT_EQ(qAlpha(thumb.pixel(60, 40)), *row.dimensions ? 255 : 0) << row.name;
    }
    const QImage targaThumb = model.loader()->getThumbnail(path(QStringLiteral("plain.tga"))).toImage();
    // The Targa data is uncompressed picture content, so the centre must match the fill colour
    // exactly.
    EXPECT_EQ(targaThumb.pixel(60, 40), qRgba(30, 90, 200, 255));
}

// image is the source size. expected is the bounding box of fully opaque pixels in the 120 x 80
// thumbnail.
struct Placement {
    QSize image;
    QRect expected;
};

class ThumbnailPlacement : public ::testing::TestWithParam<Placement>
{
};

// The source is filled fully opaque, so the union of opaque pixels is exactly the rectangle the
// picture was drawn into.
TEST_P(ThumbnailPlacement, CentredByIntegerHalves)
{
    const Placement p = GetParam();
    QImage image(p.image, QImage::Format_ARGB32);
    image.fill(0xff112233u);
    const QImage thumb = ThumbnailLoader::makeThumbnail(image);
    ASSERT_EQ(thumb.size(), QSize(120, 80));
    QRect opaque;
    for (int y = 0; y < thumb.height(); ++y) {
        for (int x = 0; x < thumb.width(); ++x) {
            if (qAlpha(thumb.pixel(x, y)) == 255)
                opaque |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(opaque, p.expected);
}

// Each case is centred by integer halves. 120 x 60 sits at y (80 - 60) / 2 = 10. 53 x 80 sits at x
// (120 - 53) / 2 = 33.5, which becomes 33. 240 x 160 halves to fill the whole frame.
INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailPlacement,
                         ::testing::Values(Placement{{4000, 3000}, {7, 0, 106, 80}},
                                           Placement{{120, 60}, {0, 10, 120, 60}},
                                           Placement{{53, 80}, {33, 0, 53, 80}},
                                           Placement{{240, 160}, {0, 0, 120, 80}}));

// The loader emits on its own thread: a signal that lands between a look at the count and the
// start of a wait is not one the wait sees, so the wait is taken in short turns until the count
// is reached.
bool waitForCount(QSignalSpy& spy, qsizetype count)
{
    // At most 200 turns of 50 ms, about 10 s. The count is checked again before each turn.
    for (int turn = 0; turn < 200 && spy.count() < count; ++turn)
        spy.wait(50);
    return spy.count() >= count;
}

// Forty PNGs, p0 to p39, each 20 pixels high. File i is 30 + i wide with red i * 5, so every file
// gives a different thumbnail.
class ThumbnailLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (int i = 0; i < 40; ++i) {
            const QString file = dir.filePath(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(solidFile(30 + i, 20, qRgb(i * 5, 0, 0)).save(file));
            files << file;
        }
    }
    QTemporaryDir dir;
    QStringList files;
};

// Each request comes as the thread is ending its previous run; none may stay unserved.
TEST_F(ThumbnailLoaderTest, NoRequestIsLostWhileTheThreadEnds)
{
    // Each request is made only after the previous one has been answered. It therefore reaches the
    // loader just as its thread finishes the last run.
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    for (int i = 0; i < files.size(); ++i) {
        loader.getThumbnail(files.at(i));
        ASSERT_TRUE(waitForCount(ready, i + 1)) << "request " << i << " was not served";
    }
    for (QString const& file : std::as_const(files)) {
        EXPECT_TRUE(loader.hasThumbnail(file));
        EXPECT_EQ(loader.imageSize(file).height(), 20);
    }
    // A cached thumbnail is answered at once, without a new request.
    const int before = int(ready.count());
    const QImage cached = loader.getThumbnail(files.at(3)).toImage();
    // files.at(3) was filled with red 3 * 5 = 15.
    EXPECT_EQ(qRed(cached.pixel(60, 40)), 15);
    // The 50 ms give a stray request time to be answered. If one were made, it would raise the
    // count.
    QTest::qWait(50);
    EXPECT_EQ(ready.count(), before);
}

// A thumbnail costs what a thumbnail needs: a picture whose header claims more pixels than the
// program's cap (a small PNG claiming 22000 x 22000, 2 GB decoded) is refused on its header,
// and a picture within the cap is decoded at the thumbnail's size where its format can (a JPEG
// of 8192 x 8192, 256 MB decoded whole). Bounded in a child process by its address space.
TEST_F(ThumbnailLoaderTest, ThumbnailsAreDecodedSmallAndNeverAboveTheCap)
{
    // The file's header claims 22000 x 22000 pixels, as the test's comment describes.
    const QString claimed = dir.filePath(QStringLiteral("claimed.png"));
    {
        QFile file(claimed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(HostileFiles::pngBomb(22000, 22000)), 0);
    }
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeImage(photo, solidFile(8192, 8192, 0xff2060a0u), "JPG"));

    // With the threadsafe style, gtest runs the death test by re-executing the test binary rather
    // than forking the current multithreaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child caps its address space at 192 MiB (192 << 20). That is below the 256 MiB a whole
    // 8192 x 8192 decode needs. It waits up to 600 turns of 100 ms for both thumbnails and prints
    // what it saw to stderr. It exits 0 only if the claimed file has no size and a transparent
    // centre, and the photo has its full size and a centre within 8 of 0x2060a0.
    EXPECT_EXIT(
        {
            AppTest::limitAddressSpace(qint64(192) << 20);
            ThumbnailLoader loader;
            loader.getThumbnail(claimed);
            loader.getThumbnail(photo);
            for (int i = 0; i < 600 && !(loader.hasThumbnail(claimed) && loader.hasThumbnail(photo)); ++i)
                QThread::msleep(100);
            const QImage refused = loader.getThumbnail(claimed).toImage();
            const QImage shown = loader.getThumbnail(photo).toImage();
            const QRgb centre = shown.pixel(60, 40);
            std::fprintf(stderr, "claimed: %d x %d, alpha %d; photo: %d x %d, centre %08x\n",
                         loader.imageSize(claimed).width(), loader.imageSize(claimed).height(),
                         qAlpha(refused.pixel(60, 40)), loader.imageSize(photo).width(),
                         loader.imageSize(photo).height(), centre);
            const bool ok = !loader.imageSize(claimed).isValid() && qAlpha(refused.pixel(60, 40)) == 0
                            && loader.imageSize(photo) == QSize(8192, 8192) && qAlpha(centre) == 255
                            && std::abs(qBlue(centre) - 0xa0) <= 8 && std::abs(qRed(centre) - 0x20) <= 8;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thumbnail and its size belong to the file as it was read: written again (in place or by a
// new file taking its name, in another format, size or colour, or at the same size with only the
// time changed) it is read again; untouched, it is served from the cache.
TEST_F(ThumbnailLoaderTest, AFileWrittenAgainIsReadAgain)
{
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    const QString file = dir.filePath(QStringLiteral("again.img"));
    // Rounds cycle through PNG, BMP and PPM, so the format changes every round.
    const char* formats[] = {"PNG", "BMP", "PPM"};
    // The stamp starts a day back and moves on one second each round. Each round's modification
    // time is therefore new, and none lies ahead of the clock.
    QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Most rounds are one pixel wider than the last. When round % 4 == 3 the width repeats the
        // previous round's: round 2 gives 27 x 16, and round 3 gives 27 x 16 again, in another
        // format and colour.
        const QSize size(round % 4 == 3 ? 25 + round - 1 : 25 + round, 16);
        const QRgb colour = qRgb(20 * round, 255 - 20 * round, 100);
        {
            // Even rounds truncate and rewrite the file in place. Odd rounds write a new file and
            // rename it over the old name.
            QFile out(round % 2 ? file + QStringLiteral(".new") : file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(solidFile(size.width(), size.height(), colour).save(&out, formats[round % 3]));
        }
        if (round % 2) {
            QFile::remove(file);
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".new"), file));
        }
        stamp = stamp.addSecs(1);
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(stamp, QFileDevice::FileModificationTime));
        touched.close();

        const int before = int(ready.count());
        loader.getThumbnail(QFileInfo(file));
        ASSERT_TRUE(waitForCount(ready, before + 1));
        EXPECT_EQ(loader.imageSize(QFileInfo(file)), size);
        // All three formats are lossless, so the centre must equal the new colour exactly.
        EXPECT_EQ(loader.getThumbnail(QFileInfo(file)).toImage().pixel(60, 40), colour);
        // Untouched: no new read.
        QTest::qWait(20);
        EXPECT_EQ(ready.count(), before + 1);
    }
}

// Three passes over the forty files queue 120 requests. Destroying the loader straight away must
// return without crashing or hanging.
TEST_F(ThumbnailLoaderTest, DestructorJoinsWithRequestsPending)
{
    auto loader = std::make_unique<ThumbnailLoader>();
    for (int round = 0; round < 3; ++round) {
        for (QString const& file : std::as_const(files))
            loader->getThumbnail(file);
    }
    loader.reset();
    SUCCEED();
}

} // namespace
