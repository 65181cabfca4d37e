#pragma once

// A user whose network share stopped answering (a NAS gone with the network) goes on browsing
// local folders: the share's folder was listed before, and the folder the share is mounted in is
// opened after it stopped (its listing looks at the share's root and waits). A local folder of 30
// photos then opened by each road shows its names and its thumbnails, and so after the share is
// unmounted lazily (still hung, for what holds it) and an answering one mounted at its folder.
//
// Drives an ImageBrowser, alone or in the main window; the host says how to reach it and how to
// start it again. Waits never bound what they check by the clock: a limit only ends a wait that
// would never end.

#include "StallingShare.h"
#include "io/picture/ReadWatchdog.h"

#include "browser/ImageBrowser.h"
#include "browser/ThumbnailLoader.h"
#include "browser/VyxBrowserFileSystemModel.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace HungShareRoads {

enum class Road { Places, Up, DoubleClick, BackForward, StartUp };

inline const char* nameOf(Road road)
{
    switch (road) {
    case Road::Places:
        return "Places";
    case Road::Up:
        return "Up";
    case Road::DoubleClick:
        return "DoubleClick";
    case Road::BackForward:
        return "BackForward";
    case Road::StartUp:
        return "StartUp";
    }
    return "";
}

inline void PrintTo(Road road, std::ostream* out)
{
    *out << nameOf(road);
}

inline const auto allRoads =
    ::testing::Values(Road::Places, Road::Up, Road::DoubleClick, Road::BackForward, Road::StartUp);

inline std::string roadName(const ::testing::TestParamInfo<Road>& info)
{
    return nameOf(info.param);
}

struct Host {
    std::function<ImageBrowser*()> browser;
    // Ends the browser (its window), which must not wait for the share; starts a new one, shown.
    std::function<void()> close;
    std::function<void()> start;
    // Where local folders are made (inside a place), and a place that is a folder of its own.
    QString pictures;
    QString place;
};

// Waits until `done`, the events flowing; false only if it never came in a very long time.
inline bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer never(120000);
    while (!done() && !never.hasExpired())
        QTest::qWait(10);
    return done();
}

// Threads of this process waiting for an answer of a FUSE file system (the kernel names where a
// thread sleeps); -1 where the kernel does not say.
inline int threadsWaitingOnAShare()
{
    int waiting = 0;
    bool named = false;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        if (!wchan.open(QIODevice::ReadOnly))
            continue;
        const QByteArray where = wchan.readAll().trimmed();
        named = named || (!where.isEmpty() && where != "0");
        waiting += where == "request_wait_answer" ? 1 : 0;
    }
    return named ? waiting : -1;
}

inline QStringList photos(const QString& folder, int count, QRgb colour)
{
    QDir().mkpath(folder);
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(colour);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << QDir(folder).filePath(QStringLiteral("photo%1.png").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_TRUE(photo.save(files.last())) << qPrintable(files.last());
    }
    return files;
}

inline QListView* stripOf(ImageBrowser* browser)
{
    return browser->findChild<QListView*>(QStringLiteral("imageThumbnailsView"));
}

// The strip shows the folder with these names in it (files and folders), listed by the browser's
// model of the folder.
inline bool namesShown(ImageBrowser* browser, const QString& folder, const QStringList& files)
{
    VyxBrowserFileSystemModel* model = browser->fileModel();
    QListView* strip = stripOf(browser);
    if (strip->model() != model || model->filePath(strip->rootIndex()) != folder)
        return false;
    QStringList names;
    for (int row = 0; row < model->rowCount(strip->rootIndex()); ++row)
        names << model->index(row, 0, strip->rootIndex()).data().toString();
    QStringList wanted;
    for (const QString& file : files)
        wanted << QFileInfo(file).fileName();
    names.sort();
    wanted.sort();
    return names == wanted;
}

// The strip scrolled through, as a user looking for a photo does: each file is asked for.
inline bool thumbnailsShown(ImageBrowser* browser, const QStringList& files)
{
    QListView* strip = stripOf(browser);
    VyxBrowserFileSystemModel* model = browser->fileModel();
    for (const QString& file : files) {
        strip->scrollTo(model->index(file));
        strip->viewport()->repaint();
    }
    return std::all_of(files.cbegin(), files.cend(), [&](const QString& file) {
        return model->loader()->imageSize(QFileInfo(file)) == QSize(64, 48);
    });
}

// The folder shown with the photos and `folders` in it: their names, then the photos'
// thumbnails.
inline void expectShown(ImageBrowser* browser, const QString& folder, const QStringList& files, const char* what,
                        const QStringList& folders = {})
{
    ASSERT_TRUE(waitUntil([&] { return namesShown(browser, folder, files + folders); }))
        << what << ": the names of " << qPrintable(folder) << " did not come";
    ASSERT_TRUE(waitUntil([&] { return thumbnailsShown(browser, files); }))
        << what << ": the thumbnails of " << qPrintable(folder) << " did not come";
}

// The row of `path` in the strip double-clicked.
inline void doubleClick(ImageBrowser* browser, const QString& path)
{
    QListView* strip = stripOf(browser);
    const QRect item = strip->visualRect(browser->fileModel()->index(path));
    // As the system sends a double-click: a click, then its second press as a double-click.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, item.center());
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, item.center());
}

class Walk
{
public:
    Walk(Road road, Host host) : m_road(road), m_host(std::move(host)) {}
    ~Walk()
    {
        for (const QString& name : QDir(m_host.place).entryList({QStringLiteral("photo*.png")}))
            QFile::remove(QDir(m_host.place).filePath(name));
    }

    // Before the browser goes: nothing it holds waits on the share after this.
    void answerAgain()
    {
        if (m_share)
            m_share->answerAgain();
    }

    // The share hangs; with `mountedAgain`, it is then unmounted lazily (still hung, for what
    // holds it) and an answering one mounted at its folder, whose folder lists too.
    void run(bool mountedAgain)
    {
        SKIP_WITHOUT_STALLING_SHARES();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_local.isValid());
        m_holder = m_dir.filePath(QStringLiteral("network"));
        m_share = std::make_unique<StallingShare>(m_holder, QStringLiteral("nas"));
        ASSERT_TRUE(m_share->ready()) << qPrintable(m_share->whyNot());
        const QStringList shared = photos(m_share->backingPath(QString()), 12, qRgb(200, 120, 40));
        QStringList onShare;
        for (const QString& file : shared)
            onShare << m_share->filePath(QFileInfo(file).fileName());

        // The share's folder, listed with its thumbnails while it answers.
        go(m_share->folder());
        ASSERT_NO_FATAL_FAILURE(expectShown(m_share->folder(), onShare, "the share's folder"));
        if (!mountedAgain)
            ASSERT_NO_FATAL_FAILURE(prepare());
        m_share->stopAnswering();
        // Listed again, the folder the share is mounted in shows the share's folder: its listing
        // never looks into the share.
        go(m_holder);
        ASSERT_TRUE(waitUntil([&] { return namesShown(browser(), m_holder, {m_share->folder()}); }))
            << "the folder the share is mounted in is not listed";
        if (!mountedAgain) {
            ASSERT_NO_FATAL_FAILURE(open(qRgb(40, 120, 200)));
            return;
        }

        m_share->mountAgain();
        const QStringList again = photos(m_share->backingPath(QString()), 5, qRgb(90, 200, 40));
        QStringList onNewShare;
        for (const QString& file : again)
            onNewShare << m_share->filePath(QFileInfo(file).fileName());
        ASSERT_NO_FATAL_FAILURE(prepare());
        go(m_share->folder());
        ASSERT_NO_FATAL_FAILURE(expectShown(m_share->folder(), onNewShare, "the share mounted again"));
        ASSERT_NO_FATAL_FAILURE(open(qRgb(120, 40, 200)));
    }

private:
    ImageBrowser* browser() const { return m_host.browser(); }
    void expectShown(const QString& folder, const QStringList& files, const char* what,
                     const QStringList& folders = {})
    {
        HungShareRoads::expectShown(browser(), folder, files, what, folders);
    }

    // A folder the model of the folder shown already knows, or a local one.
    void go(const QString& folder) { browser()->navigateTo(folder); }

    QString fresh(const QString& name) const { return QDir(m_local.path()).filePath(name); }

    // What the road needs from before: folders the history passes through.
    void prepare()
    {
        if (m_road != Road::BackForward)
            return;
        m_back = fresh(QStringLiteral("back"));
        m_forward = fresh(QStringLiteral("forward"));
        for (const QString& folder : {m_back, m_forward}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            go(folder);
        }
    }

    void open(QRgb colour)
    {
        switch (m_road) {
        case Road::Places: {
            const QStringList files = photos(m_host.place, 30, colour);
            auto* places = browser()->findChild<QComboBox*>(QStringLiteral("comboBox"));
            const int row = places->findData(m_host.place, Qt::UserRole);
            ASSERT_GE(row, 0) << qPrintable(m_host.place);
            places->setCurrentIndex(row);
            ASSERT_NO_FATAL_FAILURE(expectShown(m_host.place, files, "a place"));
            break;
        }
        case Road::Up: {
            const QString folder = fresh(QStringLiteral("up"));
            const QStringList files = photos(folder, 30, colour);
            const QString inner = QDir(folder).filePath(QStringLiteral("inner"));
            ASSERT_TRUE(QDir().mkpath(inner));
            go(inner);
            ASSERT_EQ(browser()->currentPath(), inner);
            browser()->findChild<QToolButton*>(QStringLiteral("upButton"))->click();
            ASSERT_NO_FATAL_FAILURE(expectShown(folder, files, "Up", {inner}));
            break;
        }
        case Road::DoubleClick: {
            const QString holder = fresh(QStringLiteral("open"));
            const QString folder = QDir(holder).filePath(QStringLiteral("photos"));
            const QStringList files = photos(folder, 30, colour);
            go(holder);
            ASSERT_NO_FATAL_FAILURE(expectShown(holder, {}, "the folder holding the photos", {folder}));
            doubleClick(browser(), folder);
            ASSERT_NO_FATAL_FAILURE(expectShown(folder, files, "a double-click"));
            break;
        }
        case Road::BackForward: {
            auto* back = browser()->findChild<QToolButton*>(QStringLiteral("btBack"));
            auto* forward = browser()->findChild<QToolButton*>(QStringLiteral("btForward"));
            // Photos come into folders listed before, as a camera's import writes them.
            const QStringList backFiles = photos(m_back, 30, colour);
            back->click();
            ASSERT_EQ(browser()->currentPath(), m_forward);
            back->click();
            ASSERT_NO_FATAL_FAILURE(expectShown(m_back, backFiles, "Back"));
            const QStringList forwardFiles = photos(m_forward, 30, qRgb(200, 200, 40));
            forward->click();
            ASSERT_NO_FATAL_FAILURE(expectShown(m_forward, forwardFiles, "Forward"));
            break;
        }
        case Road::StartUp: {
            const QString folder = fresh(QStringLiteral("start"));
            const QStringList files = photos(folder, 30, colour);
            {
                // Should the window wait for the share, the share answers after a long while,
                // and the test fails instead of hanging.
                ReadWatchdog watchdog([share = m_share.get()] { share->answerAgain(); }, std::chrono::seconds(60));
                m_host.close();
                ASSERT_FALSE(watchdog.fired()) << "closing the browser waited for the share";
            }
            QSettings().setValue(QStringLiteral("BrowserLocation"), folder);
            m_host.start();
            ASSERT_NO_FATAL_FAILURE(expectShown(folder, files, "the folder remembered at start-up"));
            break;
        }
        }
    }

    Road m_road;
    Host m_host;
    QTemporaryDir m_dir;
    QTemporaryDir m_local{m_host.pictures + QStringLiteral("/roads-XXXXXX")};
    QString m_holder;
    std::unique_ptr<StallingShare> m_share;
    QString m_back;
    QString m_forward;
};

// A browser made and shown on this thread, as the window comes up.
inline ::testing::AssertionResult shown(std::unique_ptr<ImageBrowser>& browser)
{
    browser = std::make_unique<ImageBrowser>();
    browser->resize(1400, 900);
    browser->show();
    if (!QTest::qWaitForWindowExposed(browser.get()))
        return ::testing::AssertionFailure() << "the browser's window was not shown";
    return ::testing::AssertionSuccess();
}

// The same while `share` may not answer: should the browser wait for it, the share answers after a
// long while and the browser is said to have waited instead of the test hanging.
inline ::testing::AssertionResult shownWithoutWaitingFor(StallingShare* share, std::unique_ptr<ImageBrowser>& browser)
{
    {
        ReadWatchdog watchdog([share] { share->answerAgain(); }, std::chrono::seconds(30));
        browser = std::make_unique<ImageBrowser>();
        browser->resize(1400, 900);
        browser->show();
        if (watchdog.fired())
            return ::testing::AssertionFailure() << "the browser waited for the share as it started";
    }
    if (!QTest::qWaitForWindowExposed(browser.get()))
        return ::testing::AssertionFailure() << "the browser's window was not shown";
    return ::testing::AssertionSuccess();
}

// The share answers before the browser goes: nothing of it waits then.
template <typename Share>
void closeOnceAnswering(std::unique_ptr<Share>& share, std::unique_ptr<ImageBrowser>& browser)
{
    if (share)
        share->answerAgain();
    browser.reset();
    share.reset();
}

} // namespace HungShareRoads
