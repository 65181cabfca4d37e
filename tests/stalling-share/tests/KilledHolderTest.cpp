// A test killed while its share is mounted (as a time limit kills it) leaves no mount behind: the
// share answers what waits in it, unmounts and ends, also while threads of the killed test wait
// there (such a process is not gone, nor are its files closed, until they are answered).

#include "MountInfoField.h"
#include "StallingShare.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Whether the share is mounted at `point`.
bool mounted(const QString& point)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray where = MountInfoField::escaped(QFile::encodeName(point));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() > 4 && separator > 0 && separator + 1 < fields.size() && fields[4] == where
            && fields[separator + 1] == "fuse.vyxshare")
            return true;
    }
    return false;
}

class KilledHolderTest : public ::testing::TestWithParam<const char*>
{
protected:
    void TearDown() override
    {
        if (m_holder <= 0)
            return;
        // A share left behind: its server is killed, so that the holder's threads waiting there
        // fail and it ends, and the dead mount goes.
        // Its main thread may be gone already, its children then another thread's.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_holder));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : children.readAll().split(' '))
                if (child.trimmed().toInt() > 0)
                    ::kill(pid_t(child.trimmed().toInt()), SIGKILL);
        }
        if (mounted(m_point))
            ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
        ::kill(m_holder, SIGKILL);
        ::waitpid(m_holder, nullptr, 0);
    }

    // The holder's share, mounted: its mount point, or empty.
    QString startHolder(const QString& folder)
    {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const std::string program = QFile::encodeName(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-share-holder")).toStdString();
        const std::string where = QFile::encodeName(folder).toStdString();
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return QString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()),
                              const_cast<char*>(GetParam()), nullptr};
        const int spawned = ::posix_spawn(&m_holder, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        if (spawned != 0) {
            m_holder = -1;
            ::close(output[0]);
            return QString();
        }
        FILE* said = ::fdopen(output[0], "r");
        char line[4096] = {};
        const bool mounted = std::fgets(line, sizeof(line), said) && QByteArray(line).startsWith("mounted ");
        std::fclose(said);
        if (!mounted)
            return QString();
        m_point = QFile::decodeName(QByteArray(line).mid(8).chopped(1));
        return m_point;
    }

    // Removed after TearDown: not while a share left behind would hold its removal.
    QTemporaryDir m_dir;
    pid_t m_holder = -1;
    QString m_point;
};

TEST_P(KilledHolderTest, LeavesNoMountOfItsShare)
{
    SKIP_WITHOUT_STALLING_SHARES();
    ASSERT_TRUE(m_dir.isValid());
    const QString point = startHolder(m_dir.path());
    ASSERT_FALSE(point.isEmpty()) << "the holder mounted no share";
    ASSERT_TRUE(mounted(point)) << "the share is not mounted at " << qPrintable(point);

    ASSERT_EQ(::kill(m_holder, SIGKILL), 0);
    // However slow the machine, minutes are more than a share's end takes.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (mounted(point) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mounted(point)) << "the killed test's share is still mounted at " << qPrintable(point);
    if (!mounted(point)) {
        EXPECT_EQ(::waitpid(m_holder, nullptr, 0), m_holder);
        m_holder = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, KilledHolderTest, ::testing::Values("answering", "held"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "held" ? "WithACallWaitingInIt" : "Answering";
                         });

} // namespace
