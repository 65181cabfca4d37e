#pragma once

// An overlay whose lower layer is a folder of a share (as a container's layers kept on a NAS), its
// upper layer and work folder on the local disk: files of the share show through it, and a look
// at one waits when the share stops answering. Needs root; where the mount is refused here, whyNot
// says so and the test skips. The mount goes with the test, killed too.

#include "DetachedWithTheTest.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/mount.h>
#include <unistd.h>

class OverlayOnAShare
{
public:
    // The layers' folders are made in `local` (never on the share).
    OverlayOnAShare(const QString& lower, const QString& local, const QString& point) : m_point(point)
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("overlays are mounted by root only");
            return;
        }
        const QString upper = QDir(local).filePath(QStringLiteral("upper"));
        const QString work = QDir(local).filePath(QStringLiteral("work"));
        for (const QString& folder : {upper, work, point}) {
            if (!QDir().mkpath(folder)) {
                m_whyNot = QStringLiteral("the folder %1 cannot be made").arg(folder);
                return;
            }
        }
        const QByteArray options =
            "lowerdir=" + escaped(lower) + ",upperdir=" + escaped(upper) + ",workdir=" + escaped(work);
        m_detached = std::make_unique<DetachedWithTheTest>(point);
        m_mounted = ::mount("overlay", QFile::encodeName(point).constData(), "overlay", 0, options.constData()) == 0;
        if (!m_mounted)
            m_whyNot = QStringLiteral("no overlay can be mounted here (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~OverlayOnAShare()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
    }
    OverlayOnAShare(const OverlayOnAShare&) = delete;
    OverlayOnAShare& operator=(const OverlayOnAShare&) = delete;

    bool ready() const { return m_mounted; }
    const QString& whyNot() const { return m_whyNot; }

private:
    // As the overlay's options take a folder whose name holds a separator.
    static QByteArray escaped(const QString& folder)
    {
        QByteArray out;
        for (const char c : QFile::encodeName(folder)) {
            if (c == '\\' || c == ',' || c == ':')
                out += '\\';
            out += c;
        }
        return out;
    }

    QString m_point;
    QString m_whyNot;
    std::unique_ptr<DetachedWithTheTest> m_detached;
    bool m_mounted = false;
};
