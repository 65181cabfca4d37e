#pragma once

// This test executable's share tests run again where no share can be mounted (a container without
// /dev/fuse or without fusermount3): in a mount namespace of their own in which that is hidden.
// Each skips saying why, and the run passes. Where no mount namespace may be made (or the part
// cannot be hidden in it), the test skips saying why.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SharesWithoutFuse {

enum class Hidden {
    // /dev is a copy of itself without fuse.
    Device,
    // fusermount3 runs nothing.
    Fusermount,
};

inline const char* name(Hidden hidden)
{
    switch (hidden) {
    case Hidden::Device:
        return "WithoutDevFuse";
    case Hidden::Fusermount:
        return "WithoutFusermount";
    }
    return "";
}

// What the share tests say where this is hidden.
inline QByteArray reason(Hidden hidden)
{
    switch (hidden) {
    case Hidden::Device:
        return "there is no /dev/fuse here";
    case Hidden::Fusermount:
        return "there is no fusermount3 here";
    }
    return {};
}

// Run as `sh -c <script> sh <program> <arguments>`, in the new namespace; 77 where the part
// cannot be hidden.
inline const char* hidingScript(Hidden hidden)
{
    switch (hidden) {
    case Hidden::Device:
        return R"(dev=$(mktemp -d) || exit 77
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
exec "$@")";
    case Hidden::Fusermount:
        return R"(fusermount=$(command -v fusermount3) || exit 77
mount --bind /dev/null "$fusermount" || exit 77
exec "$@")";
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

// This executable's tests of `filter` (never those of this file, nor those of `needNoShare`, which
// mount none and would only run again) run where `hidden` is hidden: they skip, saying why, and pass.
inline void expectSkipped(const std::string& filter, Hidden hidden, const std::string& needNoShare = {})
{
    const Run allowed = run({"unshare", "--mount", "--propagation", "private", "true"});
    if (allowed.status != 0)
        GTEST_SKIP() << "no mount namespace may be made here: " << allowed.output.constData();
    const std::string self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).toStdString();
    const Run shares = run({"unshare", "--mount", "--propagation", "private", "sh", "-c", hidingScript(hidden), "sh",
                            self, "--gtest_filter=" + filter + "-*SharesWithoutFuse*"
                                      + (needNoShare.empty() ? "" : ":" + needNoShare)});
    if (shares.status == 77)
        GTEST_SKIP() << "it cannot be hidden here: " << shares.output.constData();
    EXPECT_EQ(shares.status, 0) << shares.output.constData();
    EXPECT_TRUE(shares.output.contains("[  SKIPPED ]")) << shares.output.constData();
    EXPECT_TRUE(shares.output.contains(reason(hidden))) << shares.output.constData();
    EXPECT_FALSE(shares.output.contains("[  FAILED  ]")) << shares.output.constData();
}

inline std::string testName(const ::testing::TestParamInfo<Hidden>& info)
{
    return name(info.param);
}

} // namespace SharesWithoutFuse
