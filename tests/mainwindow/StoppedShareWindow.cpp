#include "StoppedShareWindow.h"

#include "app/ModalWait.h"
#include "io/picture/ReaderReaper.h"
#include "mainwindow/TwMainWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace MainWindowTest {

void StoppedShareWindow::TearDown()
{
    answerAll();
    // A reader let go of while its share did not answer ends once it answers; until the reaper
    // has seen it end, it would hold the next test's reads of its file system.
    QStringList places{dir.filePath(QStringLiteral("local.png"))};
    for (const std::unique_ptr<StallingShare>& share : shares)
        places.append(share->filePath(QStringLiteral("any.png")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(places.cbegin(), places.cend(),
                               [](const QString& path) { return ReaderReaper::holdOn(path) == ReaderReaper::Hold::None; });
        },
        120000))
        << "a reader the test let go of still holds a file system once every share answers";
    MainWindowFixture::TearDown();
    shares.clear();
}

StallingShare& StoppedShareWindow::mountShare(const QString& name)
{
    shares.push_back(std::make_unique<StallingShare>(dir.path(), name));
    return *shares.back();
}

void StoppedShareWindow::answerAll()
{
    for (const std::unique_ptr<StallingShare>& share : shares)
        share->answerAgain();
}

bool StoppedShareWindow::writePicture(const QString& path, QRgb colour)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path, "PNG");
}

void StoppedShareWindow::pressEsc()
{
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

bool StoppedShareWindow::busyPointer()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

QString StoppedShareWindow::statusWords() const
{
    return window->statusBar()->currentMessage();
}

int StoppedShareWindow::readersWaitingOnAShare()
{
    // The kernel names where a process sleeps; a call to a FUSE file system waits for its answer
    // in request_wait_answer.
    const QString self = QString::number(::getpid());
    int waiting = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        QFile where(QStringLiteral("/proc/%1/wchan").arg(entry));
        if (!stat.open(QIODevice::ReadOnly) || !where.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && where.readAll() == "request_wait_answer")
            ++waiting;
    }
    return waiting;
}

InTheWait::InTheWait(std::function<bool()> ready, std::function<void()> act)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this, ready = std::move(ready), act = std::move(act)] {
        if (m_acted || !ModalWait::isWaiting() || !ready())
            return;
        m_acted = true;
        act();
    });
    m_timer.start();
}

InTheWait::~InTheWait() = default;

} // namespace MainWindowTest
