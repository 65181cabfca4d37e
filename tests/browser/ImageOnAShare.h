#pragma once

// A disk image kept on a share and mounted read-only, as users mount one from a NAS: an erofs
// image mounted from its file (the kernel reads the file itself, no loop device), or a btrfs image
// on a loop device. The image holds the files of a folder and a few hundred small files beside
// them, so that its folders lie in blocks of their own: a look at one that was never looked at
// reads the image's file, through the share. Needs root, the file system in the kernel and its
// mkfs; where one is missing, or the mount is refused here, whyNot says so and the test skips.
// The mount goes with the test, killed too.

#include "DetachedWithTheTest.h"
#include "StallingShare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class ImageOnAShare
{
public:
    enum class Kind { ErofsFromItsFile, BtrfsOnALoopDevice };

    // The image of `content` (filled up here) is written at `writtenAt` (never through a share
    // that may stop), opened as `openedAs` (the same file, through the share) and mounted at
    // `point`.
    ImageOnAShare(Kind kind, const QString& content, const QString& writtenAt, const QString& openedAs,
                  const QString& point)
        : m_openedAs(openedAs), m_point(point)
    {
        m_whyNot = unavailable(kind);
        if (!m_whyNot.isEmpty())
            return;
        for (int i = 0; i < 600; ++i) {
            QFile filler(QDir(content).filePath(QStringLiteral("filler-%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
            if (!filler.open(QIODevice::WriteOnly) || filler.write("filler\n") != 7) {
                m_whyNot = QStringLiteral("the folder %1 cannot be filled").arg(content);
                return;
            }
        }
        if (!QDir().mkpath(point)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(point);
            return;
        }
        if (kind == Kind::ErofsFromItsFile) {
            if (!run(QStringLiteral("mkfs.erofs"), {QStringLiteral("--quiet"), writtenAt, content}))
                return;
            m_detached = std::make_unique<DetachedWithTheTest>(point);
            m_mounted = ::mount(QFile::encodeName(openedAs).constData(), QFile::encodeName(point).constData(), "erofs",
                                MS_RDONLY, nullptr)
                        == 0;
            if (!m_mounted)
                m_whyNot = QStringLiteral("no erofs image can be mounted from its file here (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        QFile image(writtenAt);
        // The least btrfs takes; sparse, its blocks written are few.
        if (!image.open(QIODevice::WriteOnly) || !image.resize(128 * 1024 * 1024)) {
            m_whyNot = QStringLiteral("the image %1 cannot be written").arg(writtenAt);
            return;
        }
        image.close();
        // Small nodes: the folders' items lie in many of them.
        if (!run(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-n"),
                                                QStringLiteral("4096"), QStringLiteral("-r"), content, writtenAt}))
            return;
        m_detached = std::make_unique<DetachedWithTheTest>(point);
        // The loop device goes with the mount.
        m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("btrfs"), QStringLiteral("-o"),
                                                  QStringLiteral("loop,ro"), openedAs, point});
    }
    ~ImageOnAShare()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
    }
    ImageOnAShare(const ImageOnAShare&) = delete;
    ImageOnAShare& operator=(const ImageOnAShare&) = delete;

    bool ready() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }

    // What the kernel keeps of the image's file is let go of (while the share answers), so that
    // the image's next reads ask the share.
    void forgetWhatWasRead() const
    {
        const int file = ::open(QFile::encodeName(m_openedAs).constData(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return;
        ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
        ::close(file);
    }

    static QString unavailable(Kind kind)
    {
        const bool erofs = kind == Kind::ErofsFromItsFile;
        if (::geteuid() != 0)
            return QStringLiteral("disk images are mounted by root only");
        if (!erofs && !QFile::exists(QStringLiteral("/dev/loop-control")))
            return QStringLiteral("there are no loop devices here");
        QFile kinds(QStringLiteral("/proc/filesystems"));
        const QByteArray type = erofs ? "erofs" : "btrfs";
        if (!kinds.open(QIODevice::ReadOnly) || !kinds.readAll().split('\n').contains("\t" + type))
            return QStringLiteral("this kernel has no %1").arg(QString::fromLatin1(type));
        const QStringList tools = erofs ? QStringList{QStringLiteral("mkfs.erofs")}
                                        : QStringList{QStringLiteral("mkfs.btrfs"), QStringLiteral("mount")};
        for (const QString& tool : tools) {
            if (program(tool).isEmpty())
                return QStringLiteral("there is no %1 here").arg(tool);
        }
        return QString();
    }

private:
    static QString program(const QString& tool)
    {
        const QString found = QStandardPaths::findExecutable(tool);
        return found.isEmpty() ? QStandardPaths::findExecutable(tool, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")})
                               : found;
    }
    bool run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.start(program(tool), arguments);
        if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        m_whyNot = QStringLiteral("%1 refused here: %2")
                       .arg(tool, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }

    QString m_openedAs;
    QString m_point;
    QString m_whyNot;
    std::unique_ptr<DetachedWithTheTest> m_detached;
    bool m_mounted = false;
};

// Skips a test of an image on a share where shares that stop or such images cannot be had here.
#define SKIP_WITHOUT_IMAGES_ON_SHARES(kind)                                                            \
    do {                                                                                               \
        SKIP_WITHOUT_STALLING_SHARES();                                                                \
        if (const QString whyNoImage = ImageOnAShare::unavailable(kind); !whyNoImage.isEmpty())        \
            GTEST_SKIP() << qPrintable(whyNoImage);                                                    \
    } while (false)
