// The share counts each call by the thread that made it, may answer slowly, may stop of itself
// after a number of calls, and may be mounted under a source text of the test's choosing.

#include "StallingShare.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class CountedCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        ASSERT_TRUE(dir.isValid());
        share = std::make_unique<StallingShare>(dir.path(), QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        QFile photo(share->backingPath(QStringLiteral("photo.png")));
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write("not a picture");
        path = QFile::encodeName(share->filePath(QStringLiteral("photo.png")));
    }
    void TearDown() override
    {
        if (share)
            share->answerAgain();
        share.reset();
    }

    // Whether the photo is there, asked by the calling thread.
    bool photoThere() const
    {
        struct stat status {};
        return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
    }

    QTemporaryDir dir;
    std::unique_ptr<StallingShare> share;
    QByteArray path;
};

TEST_F(CountedCallsTest, EachThreadsCallsAreItsOwn)
{
    share->forgetCalls();
    EXPECT_EQ(share->calls(), 0);
    pid_t other = 0;
    bool seen = false;
    std::thread([&] {
        other = ::gettid();
        seen = photoThere();
    }).join();
    ASSERT_TRUE(seen);
    const int byOther = share->callsFrom(other);
    EXPECT_GT(byOther, 0);
    EXPECT_EQ(share->callsFrom(::gettid()), 0);
    EXPECT_EQ(share->calls(), byOther);

    ASSERT_TRUE(photoThere());
    const int byThis = share->callsFrom(::gettid());
    EXPECT_GT(byThis, 0);
    EXPECT_EQ(share->callsFrom(other), byOther);
    EXPECT_EQ(share->calls(), byOther + byThis);

    share->forgetCalls();
    EXPECT_EQ(share->calls(), 0);
    EXPECT_EQ(share->callsFrom(::gettid()), 0);
    EXPECT_EQ(share->callsFrom(other), 0);
}

TEST_F(CountedCallsTest, CountsTheListingsOfFolders)
{
    share->forgetCalls();
    ASSERT_TRUE(photoThere());
    EXPECT_EQ(share->listings(), 0);
    EXPECT_TRUE(QDir(share->folder()).entryList(QDir::Files).contains(QStringLiteral("photo.png")));
    EXPECT_EQ(share->listings(), 1);
    share->forgetCalls();
    EXPECT_EQ(share->listings(), 0);
}

// A call that waits is counted as it comes: the thread held is named by its calls.
TEST_F(CountedCallsTest, StopsOfItselfAfterTheCallsItWasToldToAnswer)
{
    // How many calls one look at the photo costs.
    share->forgetCalls();
    ASSERT_TRUE(photoThere());
    const int look = share->calls();
    ASSERT_GT(look, 0);

    share->forgetCalls();
    share->stopAfter(2 * look);
    std::atomic<int> looked{0};
    std::atomic<pid_t> looker{0};
    std::thread looking([&] {
        looker = ::gettid();
        for (int i = 0; i < 3; ++i) {
            if (photoThere())
                ++looked;
        }
    });
    const bool held = share->awaitWaitingCalls(1);
    EXPECT_EQ(looked.load(), 2);
    EXPECT_EQ(share->calls(), 2 * look + 1);
    EXPECT_EQ(share->callsFrom(looker), 2 * look + 1);
    share->answerAgain();
    looking.join();
    ASSERT_TRUE(held) << "the third look did not wait in the share";
    EXPECT_EQ(looked.load(), 3);
    // Answered again: so is every later call.
    EXPECT_TRUE(photoThere());
    EXPECT_EQ(share->waitingCalls(), 0);
}

TEST_F(CountedCallsTest, AnswersRightlyWhileSlow)
{
    share->slowDown(5, 20);
    share->forgetCalls();
    EXPECT_TRUE(photoThere());
    QFile photo(QFile::decodeName(path));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), QByteArray("not a picture"));
    photo.close();
    EXPECT_GT(share->callsFrom(::gettid()), 0);
    share->answerQuickly();
    EXPECT_TRUE(photoThere());
}

// The mount table names the source the share was given, blanks, commas and backslashes kept.
TEST(ShareSourceTest, TheMountTableNamesTheSourceGiven)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("a disk, \\kept/photos.img"));
    StallingShare share(dir.path(), QStringLiteral("vault"), {.source = source});
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());

    // mountinfo writes blanks, tabs, new lines and backslashes in octal.
    const auto unescaped = [](const QByteArray& field) {
        QByteArray out;
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (field.at(i) == '\\' && i + 3 < field.size()) {
                out += char(field.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                out += field.at(i);
            }
        }
        return out;
    };
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QByteArray named;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() > 4 && dash > 0 && dash + 2 < fields.size()
            && unescaped(fields.at(4)) == QFile::encodeName(share.folder()))
            named = unescaped(fields.at(dash + 2));
    }
    EXPECT_EQ(named, QFile::encodeName(source));
}

} // namespace
