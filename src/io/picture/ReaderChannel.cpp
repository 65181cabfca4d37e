/*
 * Moves framed messages over a socket. Each frame is its byte length as a 32-bit number in host
 * order, then the bytes; send may pass one descriptor with SCM_RIGHTS alongside its first piece.
 * Both directions wait through poll in slices of at most 50 ms, checking the cancel flag between
 * slices, under one deadline for the whole frame. Results tell a finished frame apart from a
 * closed socket, a timeout, a cancel and a frame longer than maxFrameBytes.
 */
#include "io/picture/ReaderChannel.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits until the socket can be read (or written, for POLLOUT), the time is up or the wait is
// canceled; polls the cancel flag every few milliseconds, which costs nothing next to a
// picture's decode. A socket ready when the time is up is taken (a wait of no time takes what
// has come).
ReaderChannel::Result waitReady(int socket, short events, const QDeadlineTimer& deadline,
                                const std::atomic<bool>* cancel)
{
    for (;;) {
        if (cancel && cancel->load())
            return ReaderChannel::Result::Canceled;
        const qint64 left = deadline.remainingTime();
        // No deadline gives -1 and slices of 50 ms; with 120 ms left the slice is 50, with 20 left
        // it is 20, and with 0 left poll only looks.
        const int slice = int(left < 0 ? 50 : std::min<qint64>(left, 50));
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, slice);
        if (ready > 0)
            return ReaderChannel::Result::Done;
        if (ready < 0 && errno != EINTR)
            return ReaderChannel::Result::Closed;
        // Checked after the poll, so a wait of no time still polls once before timing out.
        if (left == 0)
            return ReaderChannel::Result::TimedOut;
    }
}

// Receives exactly `count` bytes; the first call may take a descriptor.
ReaderChannel::Result receiveExactly(int socket, char* data, qint64 count, int* descriptor,
                                     const QDeadlineTimer& deadline, const std::atomic<bool>* cancel)
{
    qint64 done = 0;
    while (done < count) {
        const ReaderChannel::Result ready = waitReady(socket, POLLIN, deadline, cancel);
        if (ready != ReaderChannel::Result::Done)
            return ready;
        iovec part{data + done, size_t(count - done)};
        // Room for one descriptor's control message.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // MSG_CMSG_CLOEXEC sets close-on-exec on a received descriptor at once.
        const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the peer shut its end.
        if (got <= 0)
            return ReaderChannel::Result::Closed;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header), sizeof(int));
            // Only the first descriptor the caller asked for is kept; any other, or every one when
            // descriptor is null, is closed here so none stays open unowned.
            if (descriptor && *descriptor < 0)
                *descriptor = received;
            else
                ::close(received);
        }
        done += got;
    }
    return ReaderChannel::Result::Done;
}

} // namespace

ReaderChannel::Result ReaderChannel::send(const QByteArray& frame, int descriptor, int timeoutMs,
                                          const std::atomic<bool>* cancel)
{
    if (m_socket < 0)
        return Result::Closed;
    if (frame.size() > maxFrameBytes)
        return Result::Refused;
    const quint32 length = quint32(frame.size());
    QByteArray bytes(reinterpret_cast<const char*>(&length), sizeof(length));
    bytes += frame;
    // One deadline covers every piece; a negative timeout waits forever.
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    qint64 sent = 0;
    bool first = true;
    while (sent < bytes.size()) {
        // A reader that does not read fills the socket: the send then waits no longer than a read.
        const Result ready = waitReady(m_socket, POLLOUT, deadline, cancel);
        if (ready != Result::Done)
            return ready;
        iovec part{bytes.data() + sent, size_t(bytes.size() - sent)};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // The descriptor rides only on the first piece the kernel accepts; a retry after EAGAIN
        // still carries it, since first stays set.
        if (first && descriptor >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
        }
        // A reader that has ended must not end the program with SIGPIPE.
        const ssize_t put = ::sendmsg(m_socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        // poll may report room that is gone by the time of the send; MSG_DONTWAIT turns that into
        // EAGAIN and back to waiting, instead of blocking past the deadline.
        if (put < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (put <= 0)
            return Result::Closed;
        first = false;
        sent += put;
    }
    return Result::Done;
}

ReaderChannel::Result ReaderChannel::receive(QByteArray* frame, int* descriptor, int timeoutMs,
                                             const std::atomic<bool>* cancel)
{
    // Set before any read, so receiveExactly keeps the first descriptor that arrives, whether with
    // the length or with the payload.
    if (descriptor)
        *descriptor = -1;
    if (m_socket < 0)
        return Result::Closed;
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    quint32 length = 0;
    Result result = receiveExactly(m_socket, reinterpret_cast<char*>(&length), sizeof(length), descriptor,
                                   deadline, cancel);
    if (result != Result::Done)
        return result;
    // Refused before the buffer is sized from the length.
    if (length > maxFrameBytes)
        return Result::Refused;
    // A length of 0 leaves an empty frame, and the loop below runs no round.
    frame->resize(qsizetype(length));
    return receiveExactly(m_socket, frame->data(), length, descriptor, deadline, cancel);
}
