#pragma once

// A picture picked as the window reads it: on the window's thread, through the window's wait
// (see PictureReader::setWait), which may be given up on (Esc) while the reader waits in a share
// that stopped answering.

#include "io/picture/PictureReader.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <thread>

namespace WindowPick {

// Reads `path` as a source picture; the wait runs the read on a thread of its own until it ends.
inline QImage pick(const QString& path, QString* reason)
{
    const PictureReader::WindowWait window;
    PictureReader::setWait([](const std::function<void()>& work, const std::function<void()>&) {
        std::thread(work).join();
    });
    const QList<PictureReader::Layer> layers = PictureReader::readLayers(path, QByteArray(), 1, reason);
    PictureReader::setWait({});
    return layers.isEmpty() ? QImage() : layers.first().second;
}

// Reads `path` as a source picture, and gives the read up (Esc) once `calls` calls wait in
// `share` (a StandInShare or a StallingShare; its reader among them), after `meanwhile`: the
// read's own thread lets the reader go after the wait has ended, as the window's does. True when
// the read was given up.
template <class Share>
bool pickGivenUp(const QString& path, Share& share, int calls, const std::function<void()>& meanwhile,
                 QString* reason)
{
    std::thread read;
    bool waited = false;
    {
        const PictureReader::WindowWait window;
        PictureReader::setWait([&](const std::function<void()>& work, const std::function<void()>& cancel) {
            read = std::thread(work);
            waited = share.awaitWaitingCalls(calls);
            if (meanwhile)
                meanwhile();
            cancel();
        });
        const QList<PictureReader::Layer> layers = PictureReader::readLayers(path, QByteArray(), 1, reason);
        PictureReader::setWait({});
        waited = waited && layers.isEmpty();
    }
    // Its reader stopped, the read ends without waiting on the share.
    if (read.joinable())
        read.join();
    return waited;
}

} // namespace WindowPick
