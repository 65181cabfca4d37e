// Which mount holds a folder, read from a mount table alone: the kernel's walk of a path, stacked
// mounts, mounts hidden under a later one, and a container's root whose parent lies outside.

#include "browser/FolderMounts.h"

#include <gtest/gtest.h>

namespace {

QByteArray line(int id, int parent, const char* point, const char* type = "ext4")
{
    return QByteArray::number(id) + ' ' + QByteArray::number(parent) + " 0:" + QByteArray::number(id) + " / " + point
           + " rw shared:1 - " + type + " src rw\n";
}

QByteArrayList idsOf(const QList<FolderMounts::Mount>& chain)
{
    QByteArrayList ids;
    for (const FolderMounts::Mount& mount : chain)
        ids << mount.id;
    return ids;
}

TEST(FolderMountsTest, TheChainFollowsTheKernelsWalkOfThePath)
{
    // A container's root (its parent outside the table), a share in a folder, a share over a
    // share, and a mount hidden under a later one at a folder above it.
    const FolderMounts mounts = FolderMounts::fromText(line(20, 1, "/") + line(21, 20, "/mnt/nas", "fuse.sshfs")
                                                       + line(22, 21, "/mnt/nas", "fuse.sshfs") + line(23, 20, "/media/old/x")
                                                       + line(24, 20, "/media") + line(25, 22, "/mnt/nas/sub\\040dir"));
    EXPECT_EQ(idsOf(mounts.chainOf(QStringLiteral("/home/me"))), QByteArrayList({"20"}));
    EXPECT_EQ(idsOf(mounts.chainOf(QStringLiteral("/mnt/nas/album"))), QByteArrayList({"20", "21", "22"}));
    EXPECT_EQ(idsOf(mounts.chainOf(QStringLiteral("/mnt/nas"))), QByteArrayList({"20", "21", "22"}));
    // By whole names: "/mnt/nasty" is not under "/mnt/nas".
    EXPECT_EQ(idsOf(mounts.chainOf(QStringLiteral("/mnt/nasty"))), QByteArrayList({"20"}));
    // Names with blanks, as the table escapes them.
    EXPECT_EQ(mounts.holderOf(QStringLiteral("/mnt/nas/sub dir/a")).id, QByteArray("25"));
    // /media covers the mount made at /media/old/x before it.
    EXPECT_EQ(idsOf(mounts.chainOf(QStringLiteral("/media/old/x"))), QByteArrayList({"20", "24"}));
    EXPECT_TRUE(mounts.isMountPoint(QStringLiteral("/media")));
    EXPECT_FALSE(mounts.isMountPoint(QStringLiteral("/media/old")));
    EXPECT_TRUE(mounts.contains("23"));
}

TEST(FolderMountsTest, NoTableHoldsNothing)
{
    const FolderMounts none = FolderMounts::fromText("not a table\n\n1 2 3\n");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.chainOf(QStringLiteral("/home")).isEmpty());
    EXPECT_TRUE(none.holderOf(QStringLiteral("/home")).id.isEmpty());
}

TEST(FolderMountsTest, TheProcesssOwnTableHoldsItsRoot)
{
    const FolderMounts mounts = FolderMounts::current();
    ASSERT_FALSE(mounts.isEmpty());
    const QList<FolderMounts::Mount> chain = mounts.chainOf(QStringLiteral("/"));
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(chain.first().point, QStringLiteral("/"));
}

} // namespace
