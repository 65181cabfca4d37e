/*
 * Tests the model behind the device browser's places list: the home folder and three standard
 * folders come first, then volumes read from a mountinfo table, each with an icon picked by
 * following its device into a sysfs tree. The fixture builds a fake sysfs tree and a media folder
 * inside one temporary folder in SetUp. Each test writes its own table with line and writeTable,
 * then constructs a DeviceBrowserModel from the table path and the sysfs root. Folder checks on
 * listed volumes finish later, so tests that read volumes first wait for placesChecked. The file
 * also covers driveTypeIs, MountTable::unescape and the model's use as an event filter on a combo
 * box.
 */
#include "MountInfoField.h"
#include "browser/TestHome.h"

#include "browser/DeviceBrowserModel.h"
#include "browser/DriveInfo.h"
#include "style/KelStyleConfig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A fake machine: mount folders, a mountinfo file and a sysfs tree with the block devices
// linked as the kernel links them.
class PlacesTest : public ::testing::Test
{
protected:
    // Five disks are added: sda and sr0 sit under ata paths, sdb and sdc under usb paths, and
    // nvme0n1 under an nvme path. sr0 has no partition, so its disk name is the device itself.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sys = dir.filePath(QStringLiteral("sys"));
        mounts = dir.filePath(QStringLiteral("media"));
        ASSERT_TRUE(QDir().mkpath(mounts));
        addDevice(QStringLiteral("sda"), QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0"), {"sda1"});
        addDevice(QStringLiteral("sdb"), QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0"), {"sdb1"});
        addDevice(QStringLiteral("sdc"), QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/host7/target7:0:0/7:0:0:0"), {"sdc1"});
        addDevice(QStringLiteral("sr0"), QStringLiteral("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0"), {});
        addDevice(QStringLiteral("nvme0n1"), QStringLiteral("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0"), {"nvme0n1p2"});
    }

    // The disk's real folder is devices/<busPath>/block/<disk>, and block/<disk> and
    // class/block/<disk> link to it. Each partition is a subfolder of its disk and is linked under
    // class/block, so following a partition's link, such as class/block/sdb1, leads through the
    // disk's bus path. QFile::link fails when the link already exists, so each disk and partition
    // name can be added only once.
    void addDevice(QString const& disk, QString const& busPath, QStringList const& partitions)
    {
        const QString diskFolder = sys + QStringLiteral("/devices/") + busPath + QStringLiteral("/block/") + disk;
        ASSERT_TRUE(QDir().mkpath(diskFolder));
        ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("/block")));
        ASSERT_TRUE(QDir().mkpath(sys + QStringLiteral("/class/block")));
        ASSERT_TRUE(QFile::link(diskFolder, sys + QStringLiteral("/block/") + disk));
        ASSERT_TRUE(QFile::link(diskFolder, sys + QStringLiteral("/class/block/") + disk));
        for (QString const& partition : partitions) {
            ASSERT_TRUE(QDir().mkpath(diskFolder + QLatin1Char('/') + partition));
            ASSERT_TRUE(QFile::link(diskFolder + QLatin1Char('/') + partition,
                                    sys + QStringLiteral("/class/block/") + partition));
        }
    }

    // The folder is really made under media, so the model's check that a mount point is a folder
    // succeeds for it.
    QString mountFolder(QString const& name)
    {
        const QString path = mounts + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // One mountinfo line; the mount folder escaped as the kernel does.
    QString line(int id, QString const& folder, QString const& type, QString const& source)
    {
        // The table holds the escaped form, so names with spaces such as "MY STICK" also go
        // through the model's unescaping.
        const QString escaped = MountInfoField::escaped(folder);
        // %1 serves as mount id, device minor and peer group. line(6, stick, "vfat", "/dev/sdb1")
        // gives "6 1 8:6 / <escaped folder> rw,relatime shared:6 - vfat /dev/sdb1 rw". The first
        // arg fills every %1, and the three-string arg then fills %2, %3 and %4.
        return QStringLiteral("%1 1 8:%1 / %2 rw,relatime shared:%1 - %3 %4 rw\n")
            .arg(id).arg(escaped, type, source);
    }

    // Every call truncates and rewrites the same mountinfo file in the temporary folder. An empty
    // text gives an empty table.
    QString writeTable(QString const& text)
    {
        const QString path = dir.filePath(QStringLiteral("mountinfo"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }

    // The volumes after the home and standard folders.
    static QList<DeviceBrowserModel::PlaceDescriptor> volumes(DeviceBrowserModel const& model)
    {
        // The first four rows are Home, Images, Desktop and Documents, as StandardFoldersComeFirst
        // checks.
        return model.places().mid(4);
    }

    QTemporaryDir dir;
    QString sys;
    QString mounts;
};

// With an empty table, exactly the four fixed rows exist. Icons are compared by cacheKey, so each
// row must carry the very pixmap the style config returns. The second row is shown as "Images" but
// points at the Pictures folder.
TEST_F(PlacesTest, StandardFoldersComeFirst)
{
    DeviceBrowserModel model(nullptr, writeTable(QString()), sys);
    ASSERT_EQ(model.rowCount(), 4);
    const QString home = TestHome::homeFolder();
    const QStringList names{"Home", "Images", "Desktop", "Documents"};
    const QStringList paths{home, home + "/Pictures", home + "/Desktop", home + "/Documents"};
    const QStringList icons{"home_folder_icon", "folder_icon", "desktop_icon", "documents_icon"};
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), names.at(row));
        EXPECT_EQ(index.data(Qt::UserRole).toString(), paths.at(row));
        const QPixmap expected = KelStyleConfig::instance()->value<QPixmap>(icons.at(row));
        EXPECT_EQ(index.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), expected.cacheKey());
        EXPECT_FALSE(index.data(Qt::ToolTipRole).isValid());
    }
}

// Of the twelve table lines, only five are expected as volumes, in table order. The usb icon goes
// to sdb1 and to sdc1 (fuseblk), both on usb bus paths. sr0 gets the dvd icon. The nfs share and
// the nvme partition get none, and neither do sda devices, which are on ata.
TEST_F(PlacesTest, VolumesInTableOrderWithTheirKinds)
{
    const QString stick = mountFolder(QStringLiteral("MY STICK"));
    const QString ntfs = mountFolder(QStringLiteral("NTFS"));
    const QString disc = mountFolder(QStringLiteral("DISC"));
    const QString share = mountFolder(QStringLiteral("share"));
    const QString data = mountFolder(QStringLiteral("data"));
    const QString unlisted = mountFolder(QStringLiteral("skipped"));
    QString table;
    table += line(1, QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"));
    table += line(2, QStringLiteral("/proc"), QStringLiteral("proc"), QStringLiteral("proc"));
    table += line(3, unlisted, QStringLiteral("sysfs"), QStringLiteral("sysfs"));
    table += line(4, unlisted, QStringLiteral("tmpfs"), QStringLiteral("tmpfs"));
    table += line(5, unlisted, QStringLiteral("autofs"), QStringLiteral("systemd-1"));
    table += line(6, stick, QStringLiteral("vfat"), QStringLiteral("/dev/sdb1"));
    // This mount point is never created, so the folder check drops it.
    table += line(7, mounts + QStringLiteral("/vanished"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"));
    table += line(8, ntfs, QStringLiteral("fuseblk"), QStringLiteral("/dev/sdc1"));
    table += line(9, disc, QStringLiteral("iso9660"), QStringLiteral("/dev/sr0"));
    table += line(10, share, QStringLiteral("nfs4"), QStringLiteral("server:/export"));
    table += line(11, data, QStringLiteral("ext4"), QStringLiteral("/dev/nvme0n1p2"));
    // A plain file as the mount point, as a file bind mount would be; the folder check drops it
    // too.
    QFile boundFile(mounts + QStringLiteral("/hosts"));
    ASSERT_TRUE(boundFile.open(QIODevice::WriteOnly));
    boundFile.close();
    table += line(12, boundFile.fileName(), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"));
    DeviceBrowserModel model(nullptr, writeTable(table), sys);
    // Whether each is a folder is found off the window's thread: a vanished one and a bound file
    // leave the list once their looks come back.
    QSignalSpy checked(&model, &DeviceBrowserModel::placesChecked);
    // checked() covers a check that finished before the spy was connected. Otherwise the test
    // waits up to a minute for the signal.
    ASSERT_TRUE(model.checked() || checked.wait(60000));

    const auto listed = volumes(model);
    const QPixmap usb = KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("usb_stick_icon"));
    const QPixmap dvd = KelStyleConfig::instance()->value<QPixmap>(QStringLiteral("dvd_disk_icon"));
    ASSERT_FALSE(usb.isNull());
    ASSERT_FALSE(dvd.isNull());
    struct Expected {
        QString name;
        QString path;
        qint64 icon; // 0: no icon
    };
    const QList<Expected> expected{{"MY STICK", stick, usb.cacheKey()},
                                   {"NTFS", ntfs, usb.cacheKey()},
                                   {"DISC", disc, dvd.cacheKey()},
                                   {"share", share, 0},
                                   {"data", data, 0}};
    ASSERT_EQ(listed.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).name.toStdString());
        EXPECT_EQ(listed.at(i).name, expected.at(i).name);
        EXPECT_EQ(listed.at(i).path, expected.at(i).path);
        // A zero key means the volume must have a null icon.
        if (expected.at(i).icon)
            EXPECT_EQ(listed.at(i).icon.cacheKey(), expected.at(i).icon);
        else
            EXPECT_TRUE(listed.at(i).icon.isNull());
    }
    // Row 4 is the first volume, reached through the model's index API, where UserRole carries the
    // path.
    EXPECT_EQ(model.index(4).data(Qt::UserRole).toString(), stick);
}

// A missing table file only costs the volumes. The model still shows the four folders and prints
// the path and the system's error text to stderr.
TEST_F(PlacesTest, UnreadableMountTableLeavesTheFolders)
{
    ::testing::internal::CaptureStderr();
    DeviceBrowserModel model(nullptr, dir.filePath(QStringLiteral("no-such-table")), sys);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_NE(error.find("no-such-table"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// driveTypeIs takes a device path, a class name and the sysfs root. The cases check that device
// names match ignoring case, that a whole disk (sdb) matches like its partition, that CD and DVD
// class names both match sr0, that an ata or nvme disk is not usb, and that a network source
// matches nothing.
TEST_F(PlacesTest, DeviceClassesAreRecognisedIgnoringCase)
{
    struct Case {
        char const* device;
        char const* className;
        bool expected;
    };
    const Case cases[] = {
        {"/dev/sdb1", "IOUSBDevice", true},   {"/dev/sdb", "IOUSBDevice", true},
        {"/dev/SDC1", "IOUSBDevice", true},  {"/dev/sda1", "IOUSBDevice", false},
        {"/dev/sr0", "IOCDMedia", true},      {"/dev/SR0", "IODVDMedia", true},
        {"/dev/sdb1", "IOCDMedia", false},    {"/dev/nvme0n1p2", "IOUSBDevice", false},
        {"server:/export", "IOUSBDevice", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.className);
        EXPECT_EQ(driveTypeIs(QString::fromLatin1(c.device), c.className, sys), c.expected);
    }
}

// An escape is a backslash and three octal digits. A shorter tail such as "\\04" is kept as
// written. Decoded bytes are read as UTF-8, so two escaped bytes compare equal to
// QString::fromUtf8 of the same bytes.
TEST(MountTableTest, OctalEscapesAreDecoded)
{
    EXPECT_EQ(MountTable::unescape("/media/MY\\040STICK"), "/media/MY STICK");
    EXPECT_EQ(MountTable::unescape("a\\011b\\134c"), "a\tb\\c");
    EXPECT_EQ(MountTable::unescape("tail\\04"), "tail\\04");
    EXPECT_EQ(MountTable::unescape("/media/\\303\\244"), QString::fromUtf8("/media/\xc3\xa4"));
}

// The model, installed as the combo's event filter, eats a one-notch wheel turn so the selected
// row stays 1. It returns false for a key press, so keys still reach the combo.
TEST_F(PlacesTest, WheelOverTheComboBoxIsSwallowed)
{
    DeviceBrowserModel model(nullptr, writeTable(QString()), sys);
    QComboBox combo;
    combo.setModel(&model);
    combo.installEventFilter(&model);
    combo.setCurrentIndex(1);
    combo.show();
    // Arguments: local and global position, zero pixel delta, an angle delta of one notch down, no
    // buttons or modifiers, no scroll phase, not inverted.
    QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(combo.currentIndex(), 1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(model.eventFilter(&combo, &key));
}

} // namespace
