#pragma once

// A disk image file with an ext4 file system, really mounted (read-only) through a loop device:
// as users mount a disk image kept on a NAS. Needs root, loop devices, mkfs.ext4 and mount; where
// one is missing, or the mount is refused here, whyNot says so and the test skips. The mount goes
// with the test, killed too.

#include "DetachedWithTheTest.h"
#include "StallingShare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

class LoopMountedImage
{
public:
    // The image is written at `writtenAt` (never through a share that may stop), with the files of
    // `filledFrom` if given, opened by the loop device as `openedAs` (the same file, through the
    // share) and mounted at `point`.
    LoopMountedImage(const QString& writtenAt, const QString& openedAs, const QString& point,
                     const QString& filledFrom = QString())
        : m_point(point)
    {
        m_whyNot = unavailable();
        if (!m_whyNot.isEmpty())
            return;
        QFile image(writtenAt);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(8 * 1024 * 1024)) {
            m_whyNot = QStringLiteral("the image %1 cannot be written").arg(writtenAt);
            return;
        }
        image.close();
        QStringList options{QStringLiteral("-q"), QStringLiteral("-F")};
        if (!filledFrom.isEmpty())
            options << QStringLiteral("-d") << filledFrom;
        if (!run(QStringLiteral("mkfs.ext4"), options << writtenAt))
            return;
        if (!QDir().mkpath(point)) {
            m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(point);
            return;
        }
        m_detached = std::make_unique<DetachedWithTheTest>(point);
        // The loop device goes with the mount.
        m_mounted = run(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("ext4"), QStringLiteral("-o"), QStringLiteral("loop,ro"),
                         openedAs, point});
    }
    ~LoopMountedImage()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
    }
    LoopMountedImage(const LoopMountedImage&) = delete;
    LoopMountedImage& operator=(const LoopMountedImage&) = delete;

    bool ready() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }

    static QString unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("loop devices are mounted by root only");
        if (!QFile::exists(QStringLiteral("/dev/loop-control")))
            return QStringLiteral("there are no loop devices here");
        for (const QString& tool : {QStringLiteral("mkfs.ext4"), QStringLiteral("mount")}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()
                && QStandardPaths::findExecutable(tool, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())
                return QStringLiteral("there is no %1 here").arg(tool);
        }
        return QString();
    }

private:
    bool run(const QString& tool, const QStringList& arguments)
    {
        QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(tool, {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")});
        QProcess process;
        process.start(program, arguments);
        if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        m_whyNot = QStringLiteral("%1 refused here: %2").arg(tool, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }

    QString m_point;
    QString m_whyNot;
    std::unique_ptr<DetachedWithTheTest> m_detached;
    bool m_mounted = false;
};

// Skips a test of an image on a share where shares that stop or loop mounts cannot be had here.
#define SKIP_WITHOUT_LOOP_IMAGES_ON_SHARES()                                                           \
    do {                                                                                               \
        SKIP_WITHOUT_STALLING_SHARES();                                                                \
        if (const QString whyNoImage = LoopMountedImage::unavailable(); !whyNoImage.isEmpty())         \
            GTEST_SKIP() << qPrintable(whyNoImage);                                                    \
    } while (false)
