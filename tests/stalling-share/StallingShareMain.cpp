// vyx-stalling-share <backing folder> <mount point> <test's process id> [source]
//
// Shows the backing folder at the mount point through FUSE; the mount table names `source` as the
// mount's source (as gocryptfs or bindfs name the folder they show), or "vyx-stalling-share".
// Commands come a line each on standard input and are answered "ok" on standard output once they
// hold ("unknown" for any other line):
//   stop         every call that reaches the file system from now on waits (those under way
//                finish); a process killed in such a call stays in the kernel until the share
//                answers again
//   stop-access  only the permission checks wait (access(), faccessat(), chdir()): attributes,
//                look-ups, listings and reads are answered, as by a server whose permission
//                service went away or an NFS mount whose access cache is cold
//   stop-after N the next N calls are answered, then the share stops as on "stop" (a server that
//                goes away in the middle of a listing)
//   answer       the calls waiting go on, and every later one is answered
//   slow MIN MAX every later call is answered after MIN to MAX milliseconds, chosen at random for
//                each (a NAS waking its disks, a share over a VPN); "fast" ends it
//   waiting      answers "ok N": N calls wait now (a process waits in the share)
//   calls-from T answers "ok N": N calls came from the thread T (the kernel names each call's
//                thread) since the share was mounted or told "forget-calls"
//   calls        answers "ok N": N calls came from any thread since then
//   listings     answers "ok N": N folders were opened for their listing since then
// The share ends when standard input closes, when the test's thread that started it ends (however
// the test ends: a test killed while its other threads wait in the share keeps standard input open
// until they are answered), or on SIGTERM: waiting calls are answered, its mount (if it is still
// mounted where it was) is unmounted lazily, and it goes. Should it be killed itself, fusermount3
// unmounts it (auto_unmount). Where the kernel refuses the mount it says "refused" instead of
// "mounted" (no /dev/fuse, no right to mount). Nothing is cached
// in the kernel: each look-up, attribute and read reaches this program, so that every thread of
// the program under test that touches the share waits while it is stopped. Nor does the kernel
// check permissions itself (no default_permissions): each permission check is asked here too.

#define FUSE_USE_VERSION 31

#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int g_backing = -1;

std::mutex g_mutex;
std::condition_variable g_answering;
bool g_stopped = false;
bool g_checksStopped = false;
int g_waiting = 0;
// Calls still answered before the share stops of itself; -1: no such end is set.
int g_answersLeft = -1;
// Every call answered after this many milliseconds at least, and at most; 0: at once.
int g_slowest = 0;
int g_quickest = 0;
std::mt19937 g_chance{std::random_device{}()};
// The calls since the last "forget-calls", by the calling thread.
std::map<pid_t, long> g_callsBy;
long g_calls = 0;
long g_listings = 0;

enum class Call { Any, PermissionCheck };

// The thread whose call this is, as the kernel names it; 0 for the kernel's own (a release).
pid_t caller()
{
    const fuse_context* context = fuse_get_context();
    return context ? context->pid : 0;
}

void count()
{
    std::lock_guard lock(g_mutex);
    ++g_calls;
    ++g_callsBy[caller()];
}

// Every call passes here first: it is counted; it is answered only after a while where the share
// is slow; while the share is stopped it waits, as a call to a server that went away does; a
// permission check waits too while only those are stopped.
void gate(Call call = Call::Any)
{
    const pid_t thread = caller();
    std::unique_lock lock(g_mutex);
    ++g_calls;
    ++g_callsBy[thread];
    // One of the calls the share still answers before it stops passes whatever comes after it.
    bool counted = false;
    if (g_answersLeft > 0) {
        --g_answersLeft;
        counted = true;
    } else if (g_answersLeft == 0) {
        g_answersLeft = -1;
        g_stopped = true;
    }
    if (g_slowest > 0) {
        const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(g_quickest, g_slowest)(g_chance));
        lock.unlock();
        std::this_thread::sleep_for(delay);
        lock.lock();
    }
    const auto held = [call, counted] {
        return (g_stopped && !counted) || (call == Call::PermissionCheck && g_checksStopped);
    };
    if (!held())
        return;
    ++g_waiting;
    g_answering.wait(lock, [&held] { return !held(); });
    --g_waiting;
}

int waiting()
{
    std::lock_guard lock(g_mutex);
    return g_waiting;
}

// The backing folder's name for a path of the share.
std::string inside(const char* path)
{
    while (*path == '/')
        ++path;
    return *path ? std::string(path) : std::string(".");
}

int fail()
{
    return -errno;
}

void* init(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->kernel_cache = 0;
    return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info*)
{
    gate();
    return ::fstatat(g_backing, inside(path).c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

int readlink(const char* path, char* buffer, size_t size)
{
    gate();
    const ssize_t length = ::readlinkat(g_backing, inside(path).c_str(), buffer, size - 1);
    if (length < 0)
        return fail();
    buffer[length] = '\0';
    return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    gate();
    const int folder = ::openat(g_backing, inside(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail();
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        const int error = errno;
        ::close(folder);
        return -error;
    }
    while (const dirent* entry = ::readdir(entries)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(entries);
    return 0;
}

int open(const char* path, fuse_file_info* file)
{
    gate();
    const int fd = ::openat(g_backing, inside(path).c_str(), file->flags | O_CLOEXEC);
    if (fd < 0)
        return fail();
    file->fh = uint64_t(fd);
    return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* file)
{
    gate();
    const int fd = ::openat(g_backing, inside(path).c_str(), file->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return fail();
    file->fh = uint64_t(fd);
    return 0;
}

int read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    gate();
    const ssize_t got = ::pread(int(file->fh), buffer, size, offset);
    return got < 0 ? fail() : int(got);
}

int write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    gate();
    const ssize_t put = ::pwrite(int(file->fh), buffer, size, offset);
    return put < 0 ? fail() : int(put);
}

int flush(const char*, fuse_file_info*)
{
    gate();
    return 0;
}

int release(const char*, fuse_file_info* file)
{
    // Not gated: the kernel sends it on its own once the last user let go, and waits for no answer.
    count();
    ::close(int(file->fh));
    return 0;
}

// A folder opened for its listing asks the server too (the listing itself comes with readdir).
int opendir(const char* path, fuse_file_info*)
{
    {
        std::lock_guard lock(g_mutex);
        ++g_listings;
    }
    gate();
    struct stat st {};
    if (::fstatat(g_backing, inside(path).c_str(), &st, 0) != 0)
        return fail();
    return S_ISDIR(st.st_mode) ? 0 : -ENOTDIR;
}

int releasedir(const char*, fuse_file_info*)
{
    count();
    return 0;
}

// Extended attributes are not kept: the kernel, told so once, asks no more.
int getxattr(const char*, const char*, char*, size_t)
{
    count();
    return -ENOSYS;
}

int listxattr(const char*, char*, size_t)
{
    count();
    return -ENOSYS;
}

int fsync(const char*, int, fuse_file_info* file)
{
    gate();
    return ::fsync(int(file->fh)) == 0 ? 0 : fail();
}

int truncate(const char* path, off_t size, fuse_file_info* file)
{
    gate();
    const int result = file ? ::ftruncate(int(file->fh), size) : ::truncate(inside(path).c_str(), size);
    return result == 0 ? 0 : fail();
}

int unlink(const char* path)
{
    gate();
    return ::unlinkat(g_backing, inside(path).c_str(), 0) == 0 ? 0 : fail();
}

int mkdir(const char* path, mode_t mode)
{
    gate();
    return ::mkdirat(g_backing, inside(path).c_str(), mode) == 0 ? 0 : fail();
}

int rmdir(const char* path)
{
    gate();
    return ::unlinkat(g_backing, inside(path).c_str(), AT_REMOVEDIR) == 0 ? 0 : fail();
}

int symlink(const char* target, const char* path)
{
    gate();
    return ::symlinkat(target, g_backing, inside(path).c_str()) == 0 ? 0 : fail();
}

int rename(const char* from, const char* to, unsigned int flags)
{
    gate();
    if (flags)
        return -EINVAL;
    return ::renameat(g_backing, inside(from).c_str(), g_backing, inside(to).c_str()) == 0 ? 0 : fail();
}

int chmod(const char* path, mode_t mode, fuse_file_info*)
{
    gate();
    return ::fchmodat(g_backing, inside(path).c_str(), mode, 0) == 0 ? 0 : fail();
}

int utimens(const char* path, const timespec times[2], fuse_file_info*)
{
    gate();
    return ::utimensat(g_backing, inside(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

int access(const char* path, int mask)
{
    gate(Call::PermissionCheck);
    return ::faccessat(g_backing, inside(path).c_str(), mask, 0) == 0 ? 0 : fail();
}

int statfs(const char*, struct statvfs* st)
{
    gate();
    return ::fstatvfs(g_backing, st) == 0 ? 0 : fail();
}

fuse_operations operations()
{
    fuse_operations ops{};
    ops.init = &init;
    ops.getattr = &getattr;
    ops.readlink = &readlink;
    ops.readdir = &readdir;
    ops.open = &open;
    ops.create = &create;
    ops.read = &read;
    ops.write = &write;
    ops.flush = &flush;
    ops.release = &release;
    ops.fsync = &fsync;
    ops.truncate = &truncate;
    ops.unlink = &unlink;
    ops.mkdir = &mkdir;
    ops.rmdir = &rmdir;
    ops.symlink = &symlink;
    ops.rename = &rename;
    ops.chmod = &chmod;
    ops.utimens = &utimens;
    ops.access = &access;
    ops.statfs = &statfs;
    ops.opendir = &opendir;
    ops.releasedir = &releasedir;
    ops.getxattr = &getxattr;
    ops.listxattr = &listxattr;
    return ops;
}

void setStopped(bool stopped, bool checksStopped = false, int answersLeft = -1)
{
    {
        std::lock_guard lock(g_mutex);
        g_stopped = stopped;
        g_checksStopped = checksStopped;
        g_answersLeft = answersLeft;
    }
    g_answering.notify_all();
}

void setSlowness(int quickest, int slowest)
{
    std::lock_guard lock(g_mutex);
    g_quickest = std::max(0, std::min(quickest, slowest));
    g_slowest = std::max(0, slowest);
}

long callsFrom(pid_t thread)
{
    std::lock_guard lock(g_mutex);
    const auto found = g_callsBy.find(thread);
    return found == g_callsBy.end() ? 0 : found->second;
}

long calls()
{
    std::lock_guard lock(g_mutex);
    return g_calls;
}

long listings()
{
    std::lock_guard lock(g_mutex);
    return g_listings;
}

void forgetCalls()
{
    std::lock_guard lock(g_mutex);
    g_callsBy.clear();
    g_calls = 0;
    g_listings = 0;
}

// A mount option's value as libfuse reads it back: its separators and escapes escaped.
std::string optionValue(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == ',' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// The mount point as mountinfo writes it (blank, tab, newline and backslash in octal).
std::string escapedPoint(const std::string& point)
{
    std::string out;
    for (const char c : point) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char octal[5];
            std::snprintf(octal, sizeof(octal), "\\%03o", unsigned(static_cast<unsigned char>(c)));
            out += octal;
        } else {
            out += c;
        }
    }
    return out;
}

// The id of the newest mount of this kind at `point`, or -1: the one just made. Later, whether it
// is still mounted there, so that the share never unmounts another mounted at its folder since.
long mountId(const std::string& point, long wanted = -1)
{
    FILE* table = std::fopen("/proc/self/mountinfo", "re");
    if (!table)
        return -1;
    const std::string escaped = escapedPoint(point);
    long found = -1;
    char* line = nullptr;
    size_t size = 0;
    while (::getline(&line, &size, table) > 0) {
        long id = -1;
        char where[4096];
        char kind[256];
        const char* separator = std::strstr(line, " - ");
        if (!separator || std::sscanf(line, "%ld %*d %*s %*s %4095s", &id, where) != 2
            || std::sscanf(separator, " - %255s", kind) != 1)
            continue;
        if (escaped == where && std::string(kind) == "fuse.vyxshare" && (wanted < 0 || id == wanted))
            found = id;
    }
    std::free(line);
    std::fclose(table);
    return found;
}

std::string g_point;
long g_mount = -1;

void unmount()
{
    if (g_mount < 0 || mountId(g_point, g_mount) != g_mount)
        return;
    if (::umount2(g_point.c_str(), MNT_DETACH) == 0)
        return;
    // Not root: as libfuse unmounts.
    char* const argv[] = {const_cast<char*>("fusermount3"), const_cast<char*>("-u"), const_cast<char*>("-q"),
                          const_cast<char*>("-z"), const_cast<char*>("--"), const_cast<char*>(g_point.c_str()),
                          nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "fusermount3", nullptr, nullptr, argv, environ) == 0)
        ::waitpid(pid, nullptr, 0);
}

// Once, whoever asks first: what waits is answered (a caller held there may be what keeps the test
// from ending), the mount goes, and so does the share. A share unmounted lazily may still be held by
// a process; leaving ends its calls (they fail) rather than leaving them to wait.
[[noreturn]] void end(fuse_session* session)
{
    static std::mutex once;
    once.lock();
    setStopped(false);
    unmount();
    fuse_session_exit(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: vyx-stalling-share <backing folder> <mount point> <test's process id> [source]\n";
        return 2;
    }
    // Signals that end the share are taken by a thread of its own; the threads made from here on
    // inherit the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The test went before the line above: nothing would tell.
    if (::getppid() != pid_t(std::atol(argv[3])))
        return 1;
    g_backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_backing < 0 || ::fchdir(g_backing) != 0) {
        std::cerr << "vyx-stalling-share: " << argv[1] << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // A file system of its own kind, as a network one shows in the mount table; every user may
    // reach it (the readers run as the test does, or as another user).
    std::string options = "fsname=" + optionValue(argc == 5 ? argv[4] : "vyx-stalling-share")
                          + ",subtype=vyxshare,auto_unmount";
    char* fuseArgs[] = {argv[0], const_cast<char*>("-o"), options.data(), nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuseArgs);
    const fuse_operations ops = operations();
    fuse* share = fuse_new(&args, &ops, sizeof(ops), nullptr);
    if (!share)
        return 1;
    // Named before it is mounted: once mounted, looking at it waits for this program's answer.
    char* point = ::realpath(argv[2], nullptr);
    g_point = point ? point : argv[2];
    std::free(point);
    if (fuse_mount(share, argv[2]) != 0) {
        std::cerr << "vyx-stalling-share: cannot mount " << argv[2] << "\n";
        std::cout << "refused" << std::endl;
        return 1;
    }
    g_mount = mountId(g_point);
    fuse_session* session = fuse_get_session(share);
    std::thread([session, ending] {
        int taken = 0;
        sigwait(&ending, &taken);
        end(session);
    }).detach();
    std::thread commands([session] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream words(line);
            std::string command;
            words >> command;
            long number = 0;
            int slowest = 0;
            if (line == "stop") {
                setStopped(true);
            } else if (line == "stop-access") {
                setStopped(false, true);
            } else if (command == "stop-after" && words >> number && number >= 0) {
                setStopped(false, false, int(number));
            } else if (line == "answer") {
                setStopped(false);
            } else if (command == "slow" && words >> number >> slowest) {
                setSlowness(int(number), slowest);
            } else if (line == "fast") {
                setSlowness(0, 0);
            } else if (line == "waiting") {
                std::cout << "ok " << waiting() << std::endl;
                continue;
            } else if (command == "calls-from" && words >> number) {
                std::cout << "ok " << callsFrom(pid_t(number)) << std::endl;
                continue;
            } else if (line == "calls") {
                std::cout << "ok " << calls() << std::endl;
                continue;
            } else if (line == "listings") {
                std::cout << "ok " << listings() << std::endl;
                continue;
            } else if (line == "forget-calls") {
                forgetCalls();
            } else {
                std::cout << "unknown" << std::endl;
                continue;
            }
            std::cout << "ok" << std::endl;
        }
        end(session);
    });
    std::cout << "mounted" << std::endl;
    const int result = fuse_loop_mt(share, 0);
    commands.join();
    fuse_unmount(share);
    fuse_destroy(share);
    return result < 0 ? 1 : 0;
}
