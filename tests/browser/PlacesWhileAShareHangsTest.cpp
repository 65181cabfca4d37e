// The places list is made as the browser starts: a network share among the machine's mounts is
// listed without a look at its folder, which would wait as long as the share does not answer.

#include "MountInfoField.h"
#include "StallingShare.h"
#include "browser/TestHome.h"
#include "io/picture/ReadWatchdog.h"

#include "browser/DeviceBrowserModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PlacesWhileAShareHangsTest, ListTheShareWithoutLookingAtIt)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StallingShare share(dir.path(), QStringLiteral("nas"));
    ASSERT_TRUE(share.ready()) << qPrintable(share.whyNot());
    // The machine's table names the share an sshfs mount, a kind the places list (the test's
    // share shows itself as a kind of its own).
    const QString table = dir.filePath(QStringLiteral("mountinfo"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("900 1 0:99 / %1 rw,relatime shared:1 - fuse.sshfs me@nas:/photos rw,user_id=0\n")
                   .arg(MountInfoField::escaped(share.folder()))
                   .toUtf8());
    file.close();

    share.stopAnswering();
    bool listed = false;
    {
        // Should the list wait for the share, the share answers after a long while, and the test
        // fails instead of hanging.
        ReadWatchdog watchdog([&share] { share.answerAgain(); }, std::chrono::seconds(60));
        const DeviceBrowserModel places(nullptr, table, dir.filePath(QStringLiteral("sys")));
        EXPECT_FALSE(watchdog.fired()) << "the places list waited for the share";
        listed = std::any_of(places.places().cbegin(), places.places().cend(),
                             [&](const DeviceBrowserModel::PlaceDescriptor& place) {
                                 return place.path == share.folder() && place.name == QStringLiteral("nas");
                             });
    }
    share.answerAgain();
    EXPECT_TRUE(listed) << "the share is not among the places";
}

} // namespace
