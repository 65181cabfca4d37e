#pragma once

// This test executable's share tests run again where no share can be mounted (a container without
// /dev/fuse, without fusermount3 or without both): in a mount namespace of their own in which that
// is hidden. Each skips saying a reason that is true there, and the run passes. These checks hold
// too where a part is missing already: they run again themselves where it is hidden. Where no mount
// namespace may be made (or the part cannot be hidden in it), the test skips saying why.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "StallingShare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SharesWithoutFuse {

enum class Hidden {
    // /dev is a copy of itself without fuse.
    Device,
    // fusermount3 runs nothing.
    Fusermount,
    Both,
};

inline const char* name(Hidden hidden)
{
    switch (hidden) {
    case Hidden::Device:
        return "WithoutDevFuse";
    case Hidden::Fusermount:
        return "WithoutFusermount";
    case Hidden::Both:
        return "WithoutEither";
    }
    return "";
}

inline const char* deviceReason()
{
    return "there is no /dev/fuse here";
}
inline const char* fusermountReason()
{
    return "there is no fusermount3 here";
}

// What a share test may say where `hidden` is hidden: what is missing there, whichever the tests
// look at first, or why no share can be mounted here already.
inline std::vector<QByteArray> trueReasons(Hidden hidden)
{
    std::vector<QByteArray> reasons;
    struct stat device {};
    if (hidden != Hidden::Fusermount || ::stat("/dev/fuse", &device) != 0)
        reasons.push_back(deviceReason());
    if (hidden != Hidden::Device || QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
        reasons.push_back(fusermountReason());
    if (const QString here = StallingShare::unavailable(); !here.isEmpty())
        reasons.push_back(here.toUtf8());
    return reasons;
}

// Run as `sh -c <script> sh <program> <arguments>`, in the new namespace; 77 where the part
// cannot be hidden. A part missing already is left as it is.
inline std::string hidingScript(Hidden hidden)
{
    const std::string device = R"(if [ -e /dev/fuse ]; then
    dev=$(mktemp -d) || exit 77
    mount -t tmpfs -o mode=755 vyx-dev "$dev" || exit 77
    for node in /dev/* /dev/.[!.]*; do
        [ -e "$node" ] || [ -L "$node" ] || continue
        name=${node#/dev/}
        [ "$name" = fuse ] && continue
        if [ -L "$node" ]; then
            cp -P "$node" "$dev/$name" || exit 77
        elif [ -d "$node" ]; then
            mkdir "$dev/$name" && mount --rbind "$node" "$dev/$name" || exit 77
        else
            touch "$dev/$name" && mount --bind "$node" "$dev/$name" || exit 77
        fi
    done
    mount --move "$dev" /dev || exit 77
    rmdir "$dev"
fi
)";
    const std::string fusermount = R"(if fusermount=$(command -v fusermount3); then
    mount --bind /dev/null "$fusermount" || exit 77
fi
)";
    const std::string run = "exec \"$@\"";
    switch (hidden) {
    case Hidden::Device:
        return device + run;
    case Hidden::Fusermount:
        return fusermount + run;
    case Hidden::Both:
        return fusermount + device + run;
    }
    return "exit 77";
}

struct Run {
    int status = -1;
    QByteArray output;
};

// `arguments` run by sh (through unshare), standard output and error together; its exit status.
inline Run run(const std::vector<std::string>& arguments)
{
    Run result;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(output[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR))
            result.output.append(buffer, got > 0 ? got : 0);
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
    } else {
        result.output = "unshare cannot be started";
    }
    ::close(output[0]);
    return result;
}

// This executable run with `gtestFilter` in a mount namespace of its own where `hidden` is hidden.
// Skips the test, saying why, where no such namespace may be made here.
inline void runWhereHidden(Hidden hidden, const std::string& gtestFilter, Run* result)
{
    const Run allowed = run({"unshare", "--mount", "--propagation", "private", "true"});
    if (allowed.status != 0)
        GTEST_SKIP() << "no mount namespace may be made here: " << allowed.output.constData();
    const std::string self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).toStdString();
    *result = run({"unshare", "--mount", "--propagation", "private", "sh", "-c", hidingScript(hidden), "sh", self,
                   "--gtest_filter=" + gtestFilter});
    if (result->status == 77)
        GTEST_SKIP() << "it cannot be hidden here: " << result->output.constData();
}

// This executable's tests of `filter` (never those of this file, nor those of `needNoShare`, which
// mount none and would only run again) run where `hidden` is hidden: they skip, saying a reason
// true there (never one that is not), and pass.
inline void expectSkipped(const std::string& filter, Hidden hidden, const std::string& needNoShare = {})
{
    Run shares;
    runWhereHidden(hidden, filter + "-*SharesWithoutFuse*" + (needNoShare.empty() ? "" : ":" + needNoShare), &shares);
    if (::testing::Test::IsSkipped())
        return;
    EXPECT_EQ(shares.status, 0) << shares.output.constData();
    EXPECT_TRUE(shares.output.contains("[  SKIPPED ]")) << shares.output.constData();
    const std::vector<QByteArray> reasons = trueReasons(hidden);
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(),
                            [&shares](const QByteArray& reason) { return shares.output.contains(reason); }))
        << shares.output.constData();
    for (const char* said : {deviceReason(), fusermountReason()}) {
        if (std::find(reasons.begin(), reasons.end(), QByteArray(said)) == reasons.end())
            EXPECT_FALSE(shares.output.contains(said)) << "untrue here\n" << shares.output.constData();
    }
    EXPECT_FALSE(shares.output.contains("[  FAILED  ]")) << shares.output.constData();
}

// Where `hidden` is missing already (a container without FUSE), the checks above run and pass.
inline void expectChecksHoldWhereMissing(Hidden hidden)
{
    Run checks;
    runWhereHidden(hidden, "*SharesWithoutFuseTest.SkipSayingWhyAndTheRunPasses/*", &checks);
    if (::testing::Test::IsSkipped())
        return;
    EXPECT_EQ(checks.status, 0) << checks.output.constData();
    EXPECT_TRUE(checks.output.contains("[  PASSED  ]")) << checks.output.constData();
    EXPECT_FALSE(checks.output.contains("[  FAILED  ]")) << checks.output.constData();
}

inline std::string testName(const ::testing::TestParamInfo<Hidden>& info)
{
    return name(info.param);
}

} // namespace SharesWithoutFuse
