#include "interchange/PluginConfinement.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The access rights each ABI version knows (older kernels refuse rights they do not know).
constexpr uint64_t FsRightsV1 = (1ULL << 13) - 1; // EXECUTE .. MAKE_SYM
constexpr uint64_t FsRefer = 1ULL << 13;          // ABI 2
constexpr uint64_t FsTruncate = 1ULL << 14;       // ABI 3
constexpr uint64_t FsIoctlDev = 1ULL << 15;       // ABI 5
constexpr uint64_t ScopeAbstractUnixSocket = 1ULL << 0; // ABI 6
constexpr uint64_t ScopeSignal = 1ULL << 1;             // ABI 6

constexpr uint64_t ReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr uint64_t FileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE
                              | FsTruncate | FsIoctlDev;
constexpr uint64_t ReadTree = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t RunTree = ReadTree | LANDLOCK_ACCESS_FS_EXECUTE;
constexpr uint64_t RunFile = ReadFile | LANDLOCK_ACCESS_FS_EXECUTE;
constexpr uint64_t UseDevice = ReadFile | LANDLOCK_ACCESS_FS_WRITE_FILE | FsTruncate;

// The system's own folders: programs and libraries, their data and settings, the kernel's views.
constexpr const char *SystemFolders[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc"};
// Of /proc only the host's own entries ("self" resolves to them) and the machine's; never another
// process's, the program's least of all.
constexpr const char *KernelFolders[] = {"/proc/self", "/proc/thread-self", "/proc/sys", "/proc/cpuinfo", "/proc/meminfo",
                                         "/proc/stat", "/proc/filesystems", "/proc/version", "/sys"};
constexpr const char *Devices[] = {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom"};

// The layouts of <linux/landlock.h>, spelt here so that an older header still builds.
struct RulesetAttr
{
    uint64_t handledAccessFs;
    uint64_t handledAccessNet;
    uint64_t scoped;
};
struct PathBeneathAttr
{
    uint64_t allowedAccess;
    int32_t parentFd;
} __attribute__((packed));
constexpr int RulePathBeneath = 1;

uint64_t handledFsRights(int abi)
{
    uint64_t rights = FsRightsV1;
    if (abi >= 2)
        rights |= FsRefer;
    if (abi >= 3)
        rights |= FsTruncate;
    if (abi >= 5)
        rights |= FsIoctlDev;
    return rights;
}

// Allows the rights on the path and below it; a path that does not exist is left out.
bool allowPath(int ruleset, const char *path, uint64_t rights, uint64_t handled)
{
    const int fd = ::open(path, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    // A rule on a file takes only the rights that apply to files.
    struct stat info {};
    const bool isFolder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    const PathBeneathAttr rule{rights & handled & (isFolder ? ~0ULL : FileRights), fd};
    const bool added = ::syscall(SYS_landlock_add_rule, ruleset, RulePathBeneath, &rule, 0) == 0;
    ::close(fd);
    return added;
}

bool addRules(int ruleset, int abi, const QList<QByteArray> &pluginFiles, const QByteArray &scratchFolder)
{
    const uint64_t handled = handledFsRights(abi);
    bool ok = true;
    for (const char *folder : SystemFolders)
        ok = allowPath(ruleset, folder, RunTree, handled) && ok;
    for (const char *folder : KernelFolders)
        ok = allowPath(ruleset, folder, ReadTree, handled) && ok;
    for (const char *device : Devices)
        ok = allowPath(ruleset, device, UseDevice, handled) && ok;
    for (const QByteArray &file : pluginFiles)
        ok = allowPath(ruleset, file.constData(), RunFile, handled) && ok;
    return allowPath(ruleset, scratchFolder.constData(), handled, handled) && ok;
}

// The calls the filter refuses and how: a Unix-domain socket of any kind (by path or abstract name:
// the X server, the session bus, the agents, the running program), a new process or program (only
// threads may start), and the calls that would do either out of the filter's sight (io_uring, clone3
// whose flags it cannot read; the C library falls back to clone).
bool addFilterRules(scmp_filter_ctx filter)
{
    const uint32_t refused = SCMP_ACT_ERRNO(EACCES);
    const uint32_t noProcess = SCMP_ACT_ERRNO(EPERM);
    const uint32_t unknown = SCMP_ACT_ERRNO(ENOSYS);
    bool ok = seccomp_rule_add(filter, refused, SCMP_SYS(socket), 1, SCMP_A0(SCMP_CMP_EQ, AF_UNIX)) == 0
           && seccomp_rule_add(filter, refused, SCMP_SYS(socketpair), 1, SCMP_A0(SCMP_CMP_EQ, AF_UNIX)) == 0
           && seccomp_rule_add(filter, noProcess, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) == 0;
    for (const int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat)})
        ok = ok && seccomp_rule_add(filter, noProcess, call, 0) == 0;
    for (const int call : {SCMP_SYS(clone3), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter), SCMP_SYS(io_uring_register)})
        ok = ok && seccomp_rule_add(filter, unknown, call, 0) == 0;
    return ok;
}

bool filterHostCalls()
{
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter)
        return false;
    const bool loaded = addFilterRules(filter) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
}

bool restrictFiles(const QList<QByteArray> &pluginFiles, const QByteArray &scratchFolder)
{
    const int abi = LandlockAbi();
    const RulesetAttr attr{handledFsRights(abi), 0, abi >= 6 ? ScopeAbstractUnixSocket | ScopeSignal : 0};
    // Older kernels take the larger layout as long as the fields they do not know are zero.
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0)
        return false;
    const bool confined = addRules(ruleset, abi, pluginFiles, scratchFolder)
                       && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return confined;
}

} // namespace

bool HasSyscallFilter()
{
    // The kernel tells whether it knows filters at all when asked for an action they take.
    const uint32_t action = SECCOMP_RET_ERRNO;
    return ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0;
}

int LandlockAbi()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? int(abi) : 0;
}

void CloseInheritedDescriptors()
{
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
    // Kernels before 5.9: every descriptor the process has, as /proc lists them.
    DIR *listing = ::opendir("/proc/self/fd");
    if (!listing) {
        for (int fd = 3; fd < 65536; ++fd)
            ::close(fd);
        return;
    }
    const int own = ::dirfd(listing);
    QList<int> open;
    while (const dirent *entry = ::readdir(listing)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != own)
            open.append(fd);
    }
    ::closedir(listing);
    for (const int fd : open)
        ::close(fd);
}

void ResetHostEnvironment(const QByteArray &scratchFolder)
{
    const QByteArray lang = qgetenv("LANG");
    const QByteArray all = qgetenv("LC_ALL");
    ::clearenv();
    ::setenv("PATH", "/usr/bin:/bin", 1);
    ::setenv("HOME", scratchFolder.constData(), 1);
    ::setenv("TMPDIR", scratchFolder.constData(), 1);
    if (!lang.isEmpty())
        ::setenv("LANG", lang.constData(), 1);
    if (!all.isEmpty())
        ::setenv("LC_ALL", all.constData(), 1);
}

bool ConfineHost(const QList<QByteArray> &pluginFiles, const QByteArray &scratchFolder)
{
    // The request holds passwords: a plug-in that crashes leaves no core file with them.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // What the kernel lacks the program logs; what it has must hold.
    return (LandlockAbi() == 0 || restrictFiles(pluginFiles, scratchFolder)) && (!HasSyscallFilter() || filterHostCalls());
}
