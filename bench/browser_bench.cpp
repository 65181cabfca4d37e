// The browser's listings, as the user waits for them: a folder of 10,000 photos listed by the
// browser's file model, timed from setRootPath to directoryLoaded with the window's event loop
// running; and an image browser (offscreen, shown) going between two local folders of 30 photos
// each, timed from the folder asked for until its thumbnail strip lists the folder's 30 rows.
// Only calls the browser's file model shares with the toolkit's file model (its signal connected
// by name), so that the same file builds against a build whose model was the toolkit's. The
// pictures are written by the benchmark itself, in a home folder of its own (HOME and the XDG
// folders point into it). A benchmark, not a test. See bench/README.md.
//
//   build/bin/browser_bench [Google Benchmark options]

#include "PhotoLike.h"

#include "browser/ImageBrowser.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"
#include "style/RealStyleFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int photosInTheLargeFolder = 10000;
constexpr int photosInAFolder = 30;

QString g_largeFolder;
// The two folders the browser goes between.
QString g_folders[2];

// As a camera names them: IMG_0001.jpg and on.
QString cameraName(int number)
{
    return QStringLiteral("IMG_%1.jpg").arg(number, 4, 10, QLatin1Char('0'));
}

bool writePhoto(QImage const& image, QString const& path)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

// One small JPEG's bytes, 10,000 times.
bool writeLargeFolder(QString const& folder)
{
    if (!QDir().mkpath(folder) || !writePhoto(photoLike(QSize(160, 120), 0), folder + QStringLiteral("/IMG_0001.jpg")))
        return false;
    QFile first(folder + QStringLiteral("/IMG_0001.jpg"));
    if (!first.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = first.readAll();
    for (int number = 2; number <= photosInTheLargeFolder; ++number) {
        QFile copy(folder + QLatin1Char('/') + cameraName(number));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

bool writeFolder(QString const& folder, int seed)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int number = 1; number <= photosInAFolder; ++number) {
        if (!writePhoto(photoLike(QSize(640, 480), seed + number), folder + QLatin1Char('/') + cameraName(number)))
            return false;
    }
    return true;
}

// Runs the window's event loop until `done` holds; false after a minute without.
template<typename Done>
bool waitUntil(Done done)
{
    const QDeadlineTimer deadline(60000);
    // Wakes the loop now and then, so that the deadline is seen while nothing else happens.
    QTimer wake;
    wake.start(1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh model each time, so that nothing of the folder is known before its listing.
void BM_FolderOf10000PhotosListed(benchmark::State& state)
{
    const auto loader = std::make_shared<ThumbnailLoader>();
    int rows = 0;
    for (auto _ : state) {
        VyxBrowserFileSystemModel model(nullptr, loader);
        // By name: the signal is the toolkit model's in older builds.
        QSignalSpy loaded(&model, SIGNAL(directoryLoaded(QString)));
        const auto start = std::chrono::steady_clock::now();
        const QModelIndex root = model.setRootPath(g_largeFolder);
        const bool listed = waitUntil([&] { return !loaded.isEmpty(); });
        state.SetIterationTime(secondsSince(start));
        rows = model.rowCount(root);
        if (!listed || rows != photosInTheLargeFolder) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 rows listed").arg(rows)));
            break;
        }
    }
    state.counters["rows"] = rows;
}

// Whether the strip's root is `folder` and lists its photos.
bool stripShows(QAbstractItemView const* strip, QString const& folder)
{
    const QModelIndex root = strip->rootIndex();
    return root.isValid() && root.data(VyxBrowserFileSystemModel::FilePathRole).toString() == folder
           && strip->model()->rowCount(root) == photosInAFolder;
}

// Both folders are visited once before the timing, and all their thumbnails read (the strip asks
// for those of the rows it paints, the rest are asked for here): then each change goes to a folder
// the browser has shown, as going back and forth between two folders does, with no read beside it.
void BM_LocalFolderChange(benchmark::State& state)
{
    ImageBrowser browser;
    browser.resize(900, 600);
    browser.show();
    QAbstractItemView* strip = browser.views().last();
    for (QString const& folder : g_folders) {
        browser.navigateTo(folder);
        if (!waitUntil([&] { return stripShows(strip, folder); })) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 was not shown").arg(folder)));
            return;
        }
    }
    ThumbnailLoader* loader = browser.fileModel()->loader();
    QStringList photos;
    for (QString const& folder : g_folders) {
        for (int number = 1; number <= photosInAFolder; ++number)
            photos << folder + QLatin1Char('/') + cameraName(number);
    }
    for (QString const& photo : std::as_const(photos))
        loader->getThumbnail(photo);
    const bool read = waitUntil([&] {
        return std::all_of(photos.cbegin(), photos.cend(),
                           [&](QString const& photo) { return loader->hasThumbnail(photo); });
    });
    if (!read) {
        state.SkipWithError("the thumbnails were not read");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        const QString& folder = g_folders[turn++ % 2];
        const auto start = std::chrono::steady_clock::now();
        browser.navigateTo(folder);
        const bool shown = waitUntil([&] { return stripShows(strip, folder); });
        state.SetIterationTime(secondsSince(start));
        if (!shown) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 was not shown").arg(folder)));
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_FolderOf10000PhotosListed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocalFolderChange)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Settings, standard folders and places in a home of the benchmark's own.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString home = QDir(work.path()).canonicalPath();
    for (char const* sub : {"Pictures", "Desktop", "Documents", ".config", ".local/share", ".cache"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Marrowind"));
    QCoreApplication::setApplicationName(QStringLiteral("Vyx-Solenne"));
    QString styleError;
    if (!RealStyleFile::load(&styleError))
        std::fprintf(stderr, "the style was not loaded (icons are left empty): %s\n", qPrintable(styleError));

    const QString pictures = home + QStringLiteral("/Pictures");
    g_largeFolder = pictures + QStringLiteral("/Camera");
    g_folders[0] = pictures + QStringLiteral("/Holiday");
    g_folders[1] = pictures + QStringLiteral("/Garden");
    if (!writeLargeFolder(g_largeFolder) || !writeFolder(g_folders[0], 0) || !writeFolder(g_folders[1], 100)) {
        std::fprintf(stderr, "the pictures could not be written\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Pixmaps must not outlive the application object.
    KelStyleConfig::instance()->clear();
    return 0;
}
