#include "io/picture/PictureReader.h"

#include "io/picture/FileMounts.h"
#include "io/picture/ImageLibrary.h"
#include "io/picture/PictureReaderProcess.h"
#include "io/picture/ReadPlace.h"
#include "io/picture/ReaderReaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int defaultTimeLimitMs = 20000;

thread_local int t_windowWaits = 0;
std::atomic<int> s_timeLimit{defaultTimeLimitMs};

// Never freed: a thread still reading while the program ends may ask for them.
struct Settings {
    QMutex mutex;
    PictureReader::Wait wait;
    QString program;
    // The reader the program started with: its path, fixed at start-up, and its file, held open
    // so that an upgrade replacing it on disk changes nothing until the next start.
    QString heldPath;
    int heldFile = -1;
};

Settings& settings()
{
    static Settings* state = new Settings;
    return *state;
}

// Readers not reading now, kept for the next picture of any thread: a thread that comes and goes
// (a folder's thumbnails) does not start one of its own each time.
struct IdleReaders {
    QMutex mutex;
    std::vector<std::unique_ptr<PictureReaderProcess>> readers;
};

IdleReaders& idleReaders()
{
    static IdleReaders* idle = new IdleReaders;
    return *idle;
}

// At the program's end the readers kept are stopped, none waited for; one still reading ends
// when it sees the program gone.
struct StopIdleReadersAtExit {
    ~StopIdleReadersAtExit()
    {
        std::vector<std::unique_ptr<PictureReaderProcess>> readers;
        {
            QMutexLocker lock(&idleReaders().mutex);
            readers.swap(idleReaders().readers);
        }
    }
} s_stopIdleReadersAtExit;

// The most readers kept waiting: the window's, and two for each of two file systems whose
// thumbnails are read at once (the folder shown and one left, say a share that stopped answering):
// a reader given back past these is ended.
constexpr size_t maxIdleReaders = 5;

// The executable's own folder, from the kernel (there may be no application object); once the
// executable is replaced on disk the kernel names the old file "... (deleted)".
QString readerBesideProgram()
{
    char target[4096];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof(target) - 1);
    QString self = length > 0 ? QString::fromLocal8Bit(target, length) : QString();
    const QLatin1String deleted(" (deleted)");
    if (self.endsWith(deleted))
        self.chop(deleted.size());
    return QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader");
}

// Under the settings' mutex.
void holdDefaultProgram(Settings& state)
{
    if (state.heldPath.isEmpty())
        state.heldPath = readerBesideProgram();
    if (state.heldFile < 0)
        state.heldFile = ::open(QFile::encodeName(state.heldPath).constData(), O_PATH | O_CLOEXEC);
}

// The reader's path and its file held open (-1: none, the path is run).
void programToStart(QString* program, int* file)
{
    Settings& state = settings();
    QMutexLocker lock(&state.mutex);
    if (!state.program.isEmpty()) {
        *program = state.program;
        *file = -1;
        return;
    }
    holdDefaultProgram(state);
    *program = state.heldPath;
    *file = state.heldFile;
}

std::unique_ptr<PictureReaderProcess> takeReader()
{
    QString wanted;
    int file = -1;
    programToStart(&wanted, &file);
    IdleReaders& idle = idleReaders();
    QMutexLocker lock(&idle.mutex);
    while (!idle.readers.empty()) {
        std::unique_ptr<PictureReaderProcess> reader = std::move(idle.readers.back());
        idle.readers.pop_back();
        if (reader->program() == wanted)
            return reader;
    }
    return std::make_unique<PictureReaderProcess>(wanted, file);
}

void giveBackReader(std::unique_ptr<PictureReaderProcess> reader)
{
    // A cancel that came after the read it meant had ended must not end the next one.
    reader->forgetCancel();
    IdleReaders& idle = idleReaders();
    QMutexLocker lock(&idle.mutex);
    if (idle.readers.size() < maxIdleReaders)
        idle.readers.push_back(std::move(reader));
}

bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

QString canceledReason()
{
    return PictureReaderProcess::canceledReason();
}

// No reader starts for a file on a file system where one the program let go of is held by the
// system: that one would be held too. One let go of lately may still end on its own (a large one
// on a busy machine takes a while): the read waits for it, as long as that may take, unless
// `giveUp`.
bool mountAnswers(const ReadPlace& place, const QString& path, const std::function<bool()>& giveUp,
                  QString* reason)
{
    if (path.isEmpty())
        return true;
    QString words;
    switch (ReaderReaper::await(place.mount(), path, giveUp, &words)) {
    case ReaderReaper::Hold::None:
        return true;
    case ReaderReaper::Hold::Held:
        *reason = words;
        return false;
    case ReaderReaper::Hold::Ending:
        *reason = canceledReason();
        return false;
    }
    return false;
}

// Times a read is begun again after its reader's walk of the path stopped before a file system
// whose reader let go of has ended since.
constexpr int heldBackAtMost = 4;

// A read stopped at its limit let its reader go where it waited: once that reader has had the time
// it may take to end, a file system that still holds it is what the read waited for, and the
// refusal says so as the next read of the file system would. A reader that ended keeps the
// limit's words.
void tellWhetherHeld(const ReadPlace& place, const QString& path, const std::function<bool()>& giveUp,
                     QString* reason)
{
    QString words;
    if (ReaderReaper::await(place.mount(), path, giveUp, &words) == ReaderReaper::Hold::Held)
        *reason = words;
}

// The read on `reader`, once its file system answers; the reader's walk steps onto none where a
// reader let go of may wait (a link may lead there from a file system that answers), and the read
// then waits for that one as for its own. *asked: whether the reader was asked at all. `tellHeld`:
// a read the user waits for says whether its limit ran out on a file system that stopped
// answering.
bool readWhereAnswering(PictureReaderProcess& reader, PictureRequest request, int limit, ReadPlace& place,
                        const std::function<bool()>& giveUp, PictureReply* reply, QList<QImage>* images,
                        QString* reason, bool* asked, bool tellHeld = false)
{
    *asked = false;
    for (int attempt = 0; attempt < heldBackAtMost; ++attempt) {
        if (!mountAnswers(place, request.path, giveUp, reason))
            return false;
        *asked = true;
        request.heldMounts = FileMounts::current().idsShowing(ReaderReaper::devicesLetGo());
        *reply = PictureReply();
        if (reader.run(request, limit, reply, images, reason, &place))
            return true;
        if (tellHeld && reader.timedOut())
            tellWhetherHeld(place, request.path, giveUp, reason);
        if (!reply->heldBack)
            return false;
    }
    return false;
}

// A read the window waits for: the wait may end before the read does (Esc), so the read owns all
// it touches, and its reader is let go of once it returns.
struct WindowRead {
    std::mutex mutex;
    std::unique_ptr<PictureReaderProcess> reader;
    PictureRequest request;
    // Where the file's path led when the read began, and where the reader's walk went since.
    std::unique_ptr<ReadPlace> place;
    int limit = 0;
    std::atomic<bool> canceled{false};
    // Guarded by the mutex, as everything below.
    bool finished = false;
    // The read counted as letting its reader go, once the window gave up on it.
    quint64 expected = 0;
    bool done = false;
    PictureReply reply;
    QList<QImage> images;
    QString reason;
};

bool runThroughWait(const PictureReader::Wait& wait, const PictureRequest& request, int limit, PictureReply* reply,
                    QList<QImage>* images, QString* reason)
{
    auto read = std::make_shared<WindowRead>();
    read->place = std::make_unique<ReadPlace>(request.path);
    read->reader = takeReader();
    read->request = request;
    read->limit = limit;
    wait(
        [read] {
            PictureReply answer;
            QList<QImage> pictures;
            QString why;
            bool asked = false;
            const bool done =
                readWhereAnswering(*read->reader, read->request, read->limit, *read->place,
                                   [read] { return read->canceled.load(); }, &answer, &pictures, &why, &asked,
                                   true);
            std::lock_guard lock(read->mutex);
            read->done = done;
            read->reply = answer;
            read->images = pictures;
            read->reason = why;
            read->finished = true;
            ReaderReaper::settle(read->expected);
            // A reader that read nothing is as good as it was.
            if (!asked)
                giveBackReader(std::move(read->reader));
        },
        // Only while the wait runs, so the reader is still the read's; once the read has ended
        // there is nothing to cancel.
        [read] {
            read->canceled = true;
            std::lock_guard lock(read->mutex);
            if (!read->finished)
                read->reader->cancel();
        });
    std::lock_guard lock(read->mutex);
    if (!read->finished) {
        // Its reader, stopped on its own thread any moment now, counts from here: the next read
        // of a file on its mount waits for it as for any reader let go of.
        read->expected = ReaderReaper::expect(read->request.path, read->place->mount(),
                                              PictureReaderProcess::endingTimeFor(0));
        *reason = canceledReason();
        return false;
    }
    if (read->reader)
        giveBackReader(std::move(read->reader));
    *reply = read->reply;
    *images = read->images;
    *reason = read->reason;
    return read->done;
}

// Runs the request on a reader of its own; on the window's thread through the wait.
bool run(const PictureRequest& request, PictureReply* reply, QList<QImage>* images, QString* reason)
{
    const int limit = PictureReader::timeLimit();
    PictureReader::Wait wait;
    if (t_windowWaits > 0 && onWindowThread()) {
        QMutexLocker lock(&settings().mutex);
        wait = settings().wait;
    }
    QString why;
    bool done = false;
    if (wait) {
        done = runThroughWait(wait, request, limit, reply, images, &why);
    } else {
        ReadPlace place(request.path);
        std::unique_ptr<PictureReaderProcess> reader = takeReader();
        bool asked = false;
        done = readWhereAnswering(*reader, request, limit, place, {}, reply, images, &why, &asked);
        giveBackReader(std::move(reader));
    }
    if (!done && reason)
        *reason = why;
    return done;
}

QImage firstImage(const PictureRequest& request, QSize* fullSize, QString* reason)
{
    if (fullSize)
        *fullSize = QSize();
    PictureReply reply;
    QList<QImage> images;
    if (!run(request, &reply, &images, reason) || images.isEmpty())
        return QImage();
    if (fullSize)
        *fullSize = reply.fullSize;
    return images.first();
}

} // namespace

QList<PictureReader::Layer> PictureReader::readLayers(const QString& path, const QByteArray& format, int wanted,
                                                      QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::Layers;
    request.path = path;
    request.format = format;
    request.wanted = wanted;
    PictureReply reply;
    QList<QImage> images;
    QList<Layer> layers;
    if (!run(request, &reply, &images, reason))
        return layers;
    for (int i = 0; i < images.size(); ++i)
        layers.append(Layer(QRect(reply.layers[i].rect.topLeft(), images[i].size()), images[i]));
    return layers;
}

bool PictureReader::readInformation(const QString& path, QSize* size, int* dpi, QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::Information;
    request.path = path;
    PictureReply reply;
    QList<QImage> images;
    if (!run(request, &reply, &images, reason))
        return false;
    if (size)
        *size = reply.fullSize;
    if (dpi)
        *dpi = reply.dpi;
    return true;
}

QImage PictureReader::readFile(const QString& path, QSize fitInto, QSize* fullSize, QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::RasterFile;
    request.path = path;
    request.fitInto = fitInto;
    return firstImage(request, fullSize, reason);
}

QImage PictureReader::readLibraryFile(const QString& path, QSize* fullSize, QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::LibraryFile;
    request.path = path;
    return firstImage(request, fullSize, reason);
}

QImage PictureReader::readThumbnail(const QString& path, QSize fitInto, QSize* fullSize, QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::Thumbnail;
    request.path = path;
    request.fitInto = fitInto;
    return firstImage(request, fullSize, reason);
}

QImage PictureReader::readBytes(const QByteArray& bytes, qint64 pixelCap, QSize fitInto, QString* reason)
{
    PictureRequest request;
    request.kind = PictureRequest::Kind::RasterBytes;
    request.bytes = bytes;
    request.pixelCap = pixelCap;
    request.fitInto = fitInto;
    return firstImage(request, nullptr, reason);
}

bool PictureReader::wasCanceled(const QString& reason)
{
    return reason == canceledReason();
}

qint64 PictureReader::defaultPixelCap()
{
    return ImageLibrary::maxPixels;
}

PictureReader::WindowWait::WindowWait()
{
    ++t_windowWaits;
}

PictureReader::WindowWait::~WindowWait()
{
    --t_windowWaits;
}

void PictureReader::setWait(Wait wait)
{
    QMutexLocker lock(&settings().mutex);
    settings().wait = std::move(wait);
}

int PictureReader::timeLimit()
{
    return s_timeLimit;
}

void PictureReader::setTimeLimit(int milliseconds)
{
    s_timeLimit = milliseconds > 0 ? milliseconds : defaultTimeLimitMs;
}

QString PictureReader::program()
{
    Settings& state = settings();
    QMutexLocker lock(&state.mutex);
    if (!state.program.isEmpty())
        return state.program;
    holdDefaultProgram(state);
    return state.heldPath;
}

void PictureReader::setProgram(const QString& path)
{
    QMutexLocker lock(&settings().mutex);
    settings().program = path;
    // Readers already started keep serving their threads until they end.
}

void PictureReader::holdProgram()
{
    Settings& state = settings();
    QMutexLocker lock(&state.mutex);
    holdDefaultProgram(state);
}

bool PictureReader::programPresent(QString* reason)
{
    Settings& state = settings();
    QMutexLocker lock(&state.mutex);
    QString path = state.program;
    bool present = false;
    if (path.isEmpty()) {
        holdDefaultProgram(state);
        path = state.heldPath;
        present = state.heldFile >= 0;
    } else {
        present = ::access(QFile::encodeName(path).constData(), X_OK) == 0;
    }
    if (!present && reason)
        *reason = QStringLiteral("The picture reader \"%1\" is missing: Vyx-Solenne can neither show nor read "
                                 "a picture. Install Vyx-Solenne again.")
                      .arg(QDir::toNativeSeparators(path));
    return present;
}
