// The window's thread never calls into a share, whichever road the user takes into a folder of it
// and however the share answers: at once, slowly (a NAS waking its disks, a share over a VPN), not
// at all, or not after its first few calls. The share counts each call by the thread that made it;
// the test's thread is the window's. Each walk waits for what the user is shown (the folder's rows
// where the share answers, words where it does not), then asks the share whether the window's
// thread called it. Should the window's thread wait in the share, the share is made to answer and
// the walk goes on to fail instead of hanging.

#include "browser/TestHome.h"

#include "browser/ImageOnAShare.h"
#include "browser/SharesUnderABrowser.h"
#include "browser/WindowHeldRescue.h"

#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include <unistd.h>

namespace {

namespace seen = BrowserAsSeen;

enum class Road { StartUp, Place, Up, Back, Forward, DoubleClick, MountChange };
enum class Pace { Answering, Slow, VerySlow, Stopped, StopsAfter1, StopsAfter3, StopsAfter7 };

struct Walk {
    Road road;
    Pace pace;
};

const char* nameOfRoad(Road road)
{
    switch (road) {
    case Road::StartUp:
        return "StartUp";
    case Road::Place:
        return "Place";
    case Road::Up:
        return "Up";
    case Road::Back:
        return "Back";
    case Road::Forward:
        return "Forward";
    case Road::DoubleClick:
        return "DoubleClick";
    case Road::MountChange:
        return "MountChange";
    }
    return "";
}

const char* nameOfPace(Pace pace)
{
    switch (pace) {
    case Pace::Answering:
        return "Answering";
    case Pace::Slow:
        return "Slow";
    case Pace::VerySlow:
        return "VerySlow";
    case Pace::Stopped:
        return "Stopped";
    case Pace::StopsAfter1:
        return "StopsAfter1";
    case Pace::StopsAfter3:
        return "StopsAfter3";
    case Pace::StopsAfter7:
        return "StopsAfter7";
    }
    return "";
}

void PrintTo(const Walk& walk, std::ostream* out)
{
    *out << nameOfRoad(walk.road) << " " << nameOfPace(walk.pace);
}

std::string walkName(const ::testing::TestParamInfo<Walk>& info)
{
    return std::string(nameOfRoad(info.param.road)) + nameOfPace(info.param.pace);
}

// Every road at every pace but the slowest, which costs seconds a call: that on the roads that
// list a folder never listed before only.
std::vector<Walk> everyWalk()
{
    std::vector<Walk> walks;
    for (const Road road : {Road::StartUp, Road::Place, Road::Up, Road::Back, Road::Forward, Road::DoubleClick,
                            Road::MountChange}) {
        for (const Pace pace : {Pace::Answering, Pace::Slow, Pace::Stopped, Pace::StopsAfter1, Pace::StopsAfter3,
                                Pace::StopsAfter7})
            walks.push_back({road, pace});
    }
    for (const Road road : {Road::StartUp, Road::Place, Road::DoubleClick})
        walks.push_back({road, Pace::VerySlow});
    return walks;
}

bool answers(Pace pace)
{
    return pace == Pace::Answering || pace == Pace::Slow || pace == Pace::VerySlow;
}

class WindowThreadCallsTest : public SharesUnderABrowser
{
protected:
    void TearDown() override
    {
        rescue.reset();
        for (const auto& share : shares)
            share->answerAgain();
        browser.reset();
        image.reset();
        SharesUnderABrowser::TearDown();
    }

    // The window's thread is watched from now on: should it wait in `share`, the share answers.
    void watchTheWindow(StallingShare* share)
    {
        rescue = std::make_unique<WindowHeldRescue>([share] { share->answerAgain(); });
    }
    // `folder` is shown: with `names` in it, or (where the share may not answer) with words.
    void expectShownOrAwaited(const QString& folder, const QStringList& names, bool mayNotAnswer, const char* what)
    {
        const bool came = seen::waitUntil([&] {
            return seen::shows(browser.get(), folder, names)
                   || (mayNotAnswer && browser->currentPath() == folder && !seen::words(browser.get()).isEmpty());
        });
        EXPECT_TRUE(came) << what << ": neither " << qPrintable(folder) << " with "
                          << qPrintable(names.join(QLatin1Char(' '))) << " nor words are shown, but "
                          << qPrintable(shown());
    }
    // The window answers, and its thread made no call into `share` since its calls were forgotten.
    void expectNoCallFromTheWindow(StallingShare* share, const char* what)
    {
        EXPECT_TRUE(seen::windowAnswers()) << what;
        const int calls = share->callsFrom(window);
        EXPECT_FALSE(rescue->held()) << what << ": the window's thread waited for the share";
        EXPECT_FALSE(rescue->fired()) << what << ": the window's thread did not come back until the share answered";
        EXPECT_EQ(calls, 0) << what << ": the window's thread called into the share";
    }

    const pid_t window = ::gettid();
    std::unique_ptr<ImageOnAShare> image;
    std::unique_ptr<WindowHeldRescue> rescue;
};

class WindowThreadCallsOnRoads : public WindowThreadCallsTest, public ::testing::WithParamInterface<Walk>
{
protected:
    // The documents place lies on a NAS: two photos and an album of two photos and a folder.
    void shareTheDocuments()
    {
        share = mount(TestHome::homeFolder(), QStringLiteral("Documents"),
                      {.fill = [](const QString& backing) {
                           seen::photos(backing, 2, qRgb(200, 120, 40));
                           seen::photos(QDir(backing).filePath(QStringLiteral("album")), 2, qRgb(40, 120, 200));
                           QDir().mkpath(QDir(backing).filePath(QStringLiteral("album/inner")));
                       }});
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        album = documents + QStringLiteral("/album");
        one = local.filePath(QStringLiteral("one"));
        two = local.filePath(QStringLiteral("two"));
        ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(two));
    }
    void setPace(Pace pace)
    {
        switch (pace) {
        case Pace::Answering:
            break;
        case Pace::Slow:
            share->slowDown(200, 400);
            break;
        case Pace::VerySlow:
            share->slowDown(1000, 2000);
            break;
        case Pace::Stopped:
            share->stopAnswering();
            break;
        case Pace::StopsAfter1:
            share->stopAfter(1);
            break;
        case Pace::StopsAfter3:
            share->stopAfter(3);
            break;
        case Pace::StopsAfter7:
            share->stopAfter(7);
            break;
        }
    }
    // The walk up to its last step, taken while the share answers at once.
    void prepare(Road road)
    {
        switch (road) {
        case Road::StartUp:
            QSettings().setValue(QStringLiteral("BrowserLocation"), album);
            break;
        case Road::Place:
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            break;
        case Road::Up:
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            ASSERT_NO_FATAL_FAILURE(go(album + QStringLiteral("/inner"), {}));
            break;
        case Road::Back:
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
            ASSERT_NO_FATAL_FAILURE(go(two, {}));
            break;
        case Road::Forward:
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            ASSERT_NO_FATAL_FAILURE(go(album, albumRows));
            browser->history()->undo();
            ASSERT_NO_FATAL_FAILURE(expectShown(one, {}, "Back"));
            break;
        case Road::DoubleClick:
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            ASSERT_NO_FATAL_FAILURE(go(documents, documentsRows));
            break;
        case Road::MountChange:
            // A folder asked for that is gone: the album stands in for it.
            ASSERT_NO_FATAL_FAILURE(startIn(one, {}));
            browser->navigateTo(album + QStringLiteral("/gone"));
            ASSERT_NO_FATAL_FAILURE(expectShown(album, albumRows, "the folder standing in for one gone"));
            break;
        }
    }
    // The walk's last step; where it leads and what is there.
    void take(Road road, QString* folder, QStringList* names)
    {
        *folder = album;
        *names = albumRows;
        switch (road) {
        case Road::StartUp:
            ASSERT_NO_FATAL_FAILURE(start());
            break;
        case Road::Place:
            ASSERT_TRUE(seen::choosePlace(browser.get(), documents)) << qPrintable(documents) << " is no place";
            *folder = documents;
            *names = documentsRows;
            break;
        case Road::Up:
            browser->on_upButton_clicked();
            break;
        case Road::Back:
            browser->history()->undo();
            break;
        case Road::Forward:
            browser->history()->redo();
            break;
        case Road::DoubleClick:
            ASSERT_TRUE(seen::doubleClickRow(browser.get(), QStringLiteral("album")));
            break;
        case Road::MountChange: {
            // Another share comes and goes elsewhere; each time the window is given a while to
            // call into the share shown, should it.
            const auto called = [this] { return rescue->held() || share->callsFrom(window) != 0; };
            QTemporaryDir elsewhere;
            ASSERT_TRUE(elsewhere.isValid());
            auto other = std::make_unique<StallingShare>(elsewhere.path(), QStringLiteral("other"));
            ASSERT_TRUE(other->ready()) << qPrintable(other->whyNot());
            seen::letItHappen(1000, called);
            other.reset();
            seen::letItHappen(1000, called);
            break;
        }
        }
    }

    StallingShare* share = nullptr;
    QString documents;
    QString album;
    QString one;
    QString two;
    const QStringList documentsRows{QStringLiteral("album"), QStringLiteral("photo000.png"),
                                    QStringLiteral("photo001.png")};
    const QStringList albumRows{QStringLiteral("inner"), QStringLiteral("photo000.png"),
                                QStringLiteral("photo001.png")};
};

TEST_P(WindowThreadCallsOnRoads, NoneIntoTheShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    const Walk walk = GetParam();
    ASSERT_NO_FATAL_FAILURE(shareTheDocuments());
    ASSERT_NO_FATAL_FAILURE(prepare(walk.road));

    setPace(walk.pace);
    share->forgetCalls();
    watchTheWindow(share);
    QString folder;
    QStringList names;
    ASSERT_NO_FATAL_FAILURE(take(walk.road, &folder, &names));
    if (walk.road == Road::MountChange) {
        // Nothing changed for the folder shown: it stays shown as it was.
        EXPECT_TRUE(seen::shows(browser.get(), folder, names)) << "showing " << qPrintable(shown());
    } else {
        expectShownOrAwaited(folder, names, !answers(walk.pace), nameOfRoad(walk.road));
    }
    expectNoCallFromTheWindow(share, nameOfRoad(walk.road));
}

INSTANTIATE_TEST_SUITE_P(Walks, WindowThreadCallsOnRoads, ::testing::ValuesIn(everyWalk()), walkName);

// A mount whose source text is a path on a share that stopped (as gocryptfs, bindfs or a disk image
// kept on a NAS leave): the places list is made without a look at it.
TEST_F(WindowThreadCallsTest, StartUpBesideAMountWhoseSourceLiesOnAStoppedShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    StallingShare* nas = mount(dir.path(), QStringLiteral("nas"), {.fill = [](const QString& backing) {
                                                                       QDir().mkpath(QDir(backing).filePath(
                                                                           QStringLiteral("cipher")));
                                                                   }});
    ASSERT_TRUE(nas->ready()) << qPrintable(nas->whyNot());
    StallingShare* vault = mount(dir.path(), QStringLiteral("vault"), {.source = nas->filePath(QStringLiteral("cipher"))});
    ASSERT_TRUE(vault->ready()) << qPrintable(vault->whyNot());
    const QString photos = local.filePath(QStringLiteral("photos"));
    const QStringList names = seen::photos(photos, 2, qRgb(90, 200, 40));
    QSettings().setValue(QStringLiteral("BrowserLocation"), photos);

    nas->stopAnswering();
    nas->forgetCalls();
    watchTheWindow(nas);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(expectShown(photos, names, "the folder started in"));
    EXPECT_GT(browser->findChild<QComboBox*>(QStringLiteral("comboBox"))->count(), 0);
    expectNoCallFromTheWindow(nas, "the start");
}

class WindowThreadCallsIntoImages : public WindowThreadCallsTest
{
protected:
    // An image of an album of two photos, kept on a share and mounted; the share then stops and is
    // freed lazily, as users free a hung share. The album is opened.
    void openAlbumOfAnImageWhoseShareStopped(ImageOnAShare::Kind kind)
    {
        StallingShare* nas = mount(dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(nas->ready()) << qPrintable(nas->whyNot());
        const QString content = dir.filePath(QStringLiteral("content"));
        const QStringList names = seen::photos(content + QStringLiteral("/album"), 2, qRgb(200, 40, 120));
        const QString point = dir.filePath(QStringLiteral("image"));
        image = std::make_unique<ImageOnAShare>(kind, content, nas->backingPath(QStringLiteral("photos.img")),
                                                nas->filePath(QStringLiteral("photos.img")), point);
        if (!image->ready())
            GTEST_SKIP() << qPrintable(image->whyNot());
        const QString photos = local.filePath(QStringLiteral("photos"));
        ASSERT_NO_FATAL_FAILURE(startIn(photos, seen::photos(photos, 2, qRgb(90, 200, 40))));

        image->forgetWhatWasRead();
        nas->stopAnswering();
        ASSERT_NO_FATAL_FAILURE(nas->unmountLazily());
        nas->forgetCalls();
        watchTheWindow(nas);
        const QString album = point + QStringLiteral("/album");
        browser->navigateTo(album);
        expectShownOrAwaited(album, names, true, "the image's album");
        expectNoCallFromTheWindow(nas, "the image's album");
    }
};

TEST_F(WindowThreadCallsIntoImages, AnErofsImageMountedFromItsFile)
{
    SKIP_WITHOUT_IMAGES_ON_SHARES(ImageOnAShare::Kind::ErofsFromItsFile);
    openAlbumOfAnImageWhoseShareStopped(ImageOnAShare::Kind::ErofsFromItsFile);
}

TEST_F(WindowThreadCallsIntoImages, ABtrfsImageOnALoopDevice)
{
    SKIP_WITHOUT_IMAGES_ON_SHARES(ImageOnAShare::Kind::BtrfsOnALoopDevice);
    openAlbumOfAnImageWhoseShareStopped(ImageOnAShare::Kind::BtrfsOnALoopDevice);
}

} // namespace
