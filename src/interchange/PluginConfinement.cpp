#include "interchange/PluginConfinement.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <netinet/in.h>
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

bool addRules(int ruleset, int abi, const QByteArray &scratchFolder)
{
    const uint64_t handled = handledFsRights(abi);
    bool ok = true;
    for (const char *folder : SystemFolders)
        ok = allowPath(ruleset, folder, RunTree, handled) && ok;
    for (const char *folder : KernelFolders)
        ok = allowPath(ruleset, folder, ReadTree, handled) && ok;
    for (const char *device : Devices)
        ok = allowPath(ruleset, device, UseDevice, handled) && ok;
#ifdef TALLYBOOK_SANITIZED
    // The sanitizers' runtime reads the host's own program to name the lines of a report.
    ok = allowPath(ruleset, "/proc/self/exe", ReadFile, handled) && ok;
#endif
    return allowPath(ruleset, scratchFolder.constData(), handled, handled) && ok;
}

// ---- the system-call filter ----

using Arg = scmp_arg_cmp;

// The argument's register as a whole is the value. An int argument whose upper half is set is not
// the value, whatever the kernel reads of it: an allowed value is allowed only as callers pass it.
Arg argIs(unsigned arg, uint64_t value) { return SCMP_CMP64(arg, SCMP_CMP_EQ, value); }
// The argument's bits under the mask are those of the value. Masks within the lower 32 bits compare
// what the kernel reads of an int argument (and of clone's flags), whatever the upper half holds.
Arg bitsAre(unsigned arg, uint64_t mask, uint64_t value) { return SCMP_CMP64(arg, SCMP_CMP_MASKED_EQ, mask, value); }
// The argument, read as the kernel reads an int, is the value.
Arg intIs(unsigned arg, uint32_t value) { return bitsAre(arg, 0xffffffffULL, value); }

bool addRule(scmp_filter_ctx filter, uint32_t action, int call, std::initializer_list<Arg> args = {})
{
    return seccomp_rule_add_array(filter, action, call, unsigned(args.size()), args.begin()) == 0;
}

bool addRule(scmp_filter_ctx filter, uint32_t action, int call, const std::vector<Arg> &args)
{
    return seccomp_rule_add_array(filter, action, call, unsigned(args.size()), args.data()) == 0;
}

// Refuses the call for every register value from `from` up to but not including `to`: values from 0
// in one rule, others in aligned blocks (each one masked compare), so that no rule reaches a value
// outside the range.
bool refuseRange(scmp_filter_ctx filter, int call, unsigned arg, uint64_t from, uint64_t to, uint32_t refusal)
{
    if (from == 0 && to > 0)
        return addRule(filter, refusal, call, {SCMP_CMP64(arg, SCMP_CMP_LT, to)});
    bool ok = true;
    while (from < to) {
        uint64_t block = from & (~from + 1); // the largest block aligned at `from`
        while (block > to - from)
            block >>= 1;
        ok = addRule(filter, refusal, call, {bitsAre(arg, ~(block - 1), from)}) && ok;
        from += block;
    }
    return ok;
}

// Refuses the call with the argument's register at any value but those: the refusals cover the
// gaps between the values exactly and never reach one of them.
bool refuseAllBut(scmp_filter_ctx filter, int call, unsigned arg, std::vector<uint64_t> values, uint32_t refusal)
{
    std::sort(values.begin(), values.end());
    bool ok = true;
    uint64_t gap = 0;
    for (const uint64_t value : values) {
        ok = refuseRange(filter, call, arg, gap, value, refusal) && ok;
        gap = value + 1;
    }
    return addRule(filter, refusal, call, {SCMP_CMP64(arg, SCMP_CMP_GT, values.back())}) && ok;
}

// Allows the call only with the argument's register at one of the values; every other value, read
// however the kernel reads it, gets the refusal.
bool allowOnly(scmp_filter_ctx filter, int call, unsigned arg, const std::vector<uint64_t> &values, uint32_t refusal)
{
    bool ok = true;
    for (const uint64_t value : values)
        ok = addRule(filter, SCMP_ACT_ALLOW, call, {argIs(arg, value)}) && ok;
    return refuseAllBut(filter, call, arg, values, refusal) && ok;
}

// Refuses the call where the conditions hold and the int argument's bits under the mask lie from
// `from` up to but not including `to` (at most 2^32), in aligned blocks, each one masked compare. A
// block whose start has a bit outside the mask would match nothing and is left out.
bool refuseIntRange(scmp_filter_ctx filter, int call, const std::vector<Arg> &conditions, unsigned arg, uint32_t mask,
                    uint64_t from, uint64_t to, uint32_t refusal)
{
    bool ok = true;
    while (from < to) {
        uint64_t block = from == 0 ? uint64_t(1) << 32 : from & (~from + 1);
        while (block > to - from)
            block >>= 1;
        if ((from & ~uint64_t(mask)) == 0) {
            std::vector<Arg> args = conditions;
            args.push_back(bitsAre(arg, mask & ~(block - 1), from));
            ok = addRule(filter, refusal, call, args) && ok;
        }
        from += block;
    }
    return ok;
}

// Where the conditions hold, refuses the call with the int argument's bits under the mask at any
// value but those, exactly as refuseAllBut does for a register.
bool refuseIntAllBut(scmp_filter_ctx filter, int call, const std::vector<Arg> &conditions, unsigned arg, uint32_t mask,
                     std::vector<uint32_t> values, uint32_t refusal)
{
    std::sort(values.begin(), values.end());
    bool ok = true;
    uint64_t gap = 0;
    for (const uint32_t value : values) {
        ok = refuseIntRange(filter, call, conditions, arg, mask, gap, value, refusal) && ok;
        gap = uint64_t(value) + 1;
    }
    return refuseIntRange(filter, call, conditions, arg, mask, gap, uint64_t(1) << 32, refusal) && ok;
}

// Allows the call with the int argument (command, option) at one of the values; the listed
// refusals get EPERM, any other value the filter's default.
bool allowCommands(scmp_filter_ctx filter, int call, unsigned arg, std::initializer_list<uint32_t> allowed,
                   std::initializer_list<uint32_t> refused = {})
{
    bool ok = true;
    for (const uint32_t command : allowed)
        ok = addRule(filter, SCMP_ACT_ALLOW, call, {intIs(arg, command)}) && ok;
    for (const uint32_t command : refused)
        ok = addRule(filter, SCMP_ACT_ERRNO(EPERM), call, {intIs(arg, command)}) && ok;
    return ok;
}

#ifndef PR_SET_VMA
#define PR_SET_VMA 0x53564d41
#endif

// What a plug-in calls as it likes: memory; threads and their locks; its own signal handling; time;
// files and folders by descriptor or by path, which Landlock confines; pipes, polling and the
// sockets it has made; what it may know of itself and of the machine.
constexpr int FreeCalls[] = {
    SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise),
    SCMP_SYS(msync), SCMP_SYS(mincore), SCMP_SYS(mlock), SCMP_SYS(mlock2), SCMP_SYS(munlock), SCMP_SYS(membarrier),
    SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(set_tid_address), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_getparam), SCMP_SYS(sched_getscheduler),
    SCMP_SYS(sched_get_priority_max), SCMP_SYS(sched_get_priority_min), SCMP_SYS(getcpu), SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigpending),
    SCMP_SYS(rt_sigtimedwait), SCMP_SYS(rt_sigsuspend), SCMP_SYS(sigaltstack), SCMP_SYS(pause), SCMP_SYS(signalfd),
    SCMP_SYS(signalfd4), SCMP_SYS(restart_syscall),
    SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday), SCMP_SYS(time), SCMP_SYS(alarm), SCMP_SYS(getitimer), SCMP_SYS(setitimer),
    SCMP_SYS(timer_create), SCMP_SYS(timer_settime), SCMP_SYS(timer_gettime), SCMP_SYS(timer_getoverrun),
    SCMP_SYS(timer_delete), SCMP_SYS(timerfd_create), SCMP_SYS(timerfd_settime), SCMP_SYS(timerfd_gettime),
    SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64), SCMP_SYS(pwrite64),
    SCMP_SYS(preadv), SCMP_SYS(pwritev), SCMP_SYS(preadv2), SCMP_SYS(pwritev2), SCMP_SYS(open), SCMP_SYS(openat),
    SCMP_SYS(openat2), SCMP_SYS(creat), SCMP_SYS(close), SCMP_SYS(close_range), SCMP_SYS(lseek), SCMP_SYS(dup),
    SCMP_SYS(dup2), SCMP_SYS(dup3), SCMP_SYS(pipe), SCMP_SYS(pipe2), SCMP_SYS(stat), SCMP_SYS(fstat), SCMP_SYS(lstat),
    SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(statfs), SCMP_SYS(fstatfs), SCMP_SYS(access), SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getcwd), SCMP_SYS(chdir),
    SCMP_SYS(fchdir), SCMP_SYS(getdents), SCMP_SYS(getdents64), SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(rmdir),
    SCMP_SYS(unlink), SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2), SCMP_SYS(link),
    SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(umask), SCMP_SYS(fchmod), SCMP_SYS(ftruncate),
    SCMP_SYS(fallocate), SCMP_SYS(fsync), SCMP_SYS(fdatasync), SCMP_SYS(flock), SCMP_SYS(fadvise64),
    SCMP_SYS(sendfile), SCMP_SYS(memfd_create), SCMP_SYS(eventfd), SCMP_SYS(eventfd2), SCMP_SYS(poll),
    SCMP_SYS(ppoll), SCMP_SYS(select), SCMP_SYS(pselect6), SCMP_SYS(epoll_create), SCMP_SYS(epoll_create1),
    SCMP_SYS(epoll_ctl), SCMP_SYS(epoll_wait), SCMP_SYS(epoll_pwait), SCMP_SYS(epoll_pwait2),
    SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen), SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(sendto),
    SCMP_SYS(recvfrom), SCMP_SYS(sendmsg), SCMP_SYS(recvmsg), SCMP_SYS(sendmmsg), SCMP_SYS(recvmmsg),
    SCMP_SYS(shutdown), SCMP_SYS(getsockname), SCMP_SYS(getpeername), SCMP_SYS(setsockopt), SCMP_SYS(getsockopt),
    SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid),
    SCMP_SYS(getegid), SCMP_SYS(getresuid), SCMP_SYS(getresgid), SCMP_SYS(getgroups), SCMP_SYS(getpgrp),
    SCMP_SYS(getpgid), SCMP_SYS(getsid), SCMP_SYS(uname), SCMP_SYS(sysinfo), SCMP_SYS(getrusage), SCMP_SYS(times),
    SCMP_SYS(getrlimit), SCMP_SYS(setrlimit), SCMP_SYS(capget), SCMP_SYS(arch_prctl), SCMP_SYS(getrandom),
};

// What is refused whatever the arguments, with EPERM: a new process or program; namespaces; the
// kernel's surfaces that a plug-in never needs (tracing, other processes' memory and descriptors,
// BPF, performance events, user-fault handling, key rings, mounts); and on files what Landlock
// does not confine: rights, owners, times and extended attributes by path, truncation by path
// (before ABI 3), special files, and System V shared memory and its kin, where the windows of the
// user's session keep their pictures.
constexpr int RefusedCalls[] = {
    SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat),
    SCMP_SYS(unshare), SCMP_SYS(setns),
    SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(kcmp), SCMP_SYS(pidfd_open),
    SCMP_SYS(pidfd_getfd), SCMP_SYS(pidfd_send_signal), SCMP_SYS(bpf), SCMP_SYS(perf_event_open),
    SCMP_SYS(userfaultfd), SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(mount),
    SCMP_SYS(umount2), SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(fsopen), SCMP_SYS(fsconfig), SCMP_SYS(fsmount),
    SCMP_SYS(fspick), SCMP_SYS(move_mount), SCMP_SYS(open_tree), SCMP_SYS(mount_setattr),
    SCMP_SYS(truncate), SCMP_SYS(chmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown), SCMP_SYS(lchown),
    SCMP_SYS(fchownat), SCMP_SYS(setxattr), SCMP_SYS(lsetxattr), SCMP_SYS(fsetxattr), SCMP_SYS(removexattr),
    SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr), SCMP_SYS(utime), SCMP_SYS(utimes), SCMP_SYS(futimesat),
    SCMP_SYS(mknod), SCMP_SYS(mknodat),
    SCMP_SYS(shmget), SCMP_SYS(shmat), SCMP_SYS(shmctl), SCMP_SYS(semget), SCMP_SYS(semop), SCMP_SYS(semtimedop),
    SCMP_SYS(semctl), SCMP_SYS(msgget), SCMP_SYS(msgsnd), SCMP_SYS(msgrcv), SCMP_SYS(msgctl),
};

constexpr uint32_t NamespaceFlags =
    CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;

// clone: threads only (CLONE_THREAD, no namespace); a process or a namespace gets EPERM. clone3
// passes its flags in memory, out of the filter's sight: it gets the default ENOSYS, and the C
// library falls back to clone.
bool allowThreads(scmp_filter_ctx filter)
{
    const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
    bool ok = addRule(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), {bitsAre(0, CLONE_THREAD | NamespaceFlags, CLONE_THREAD)})
           && addRule(filter, refused, SCMP_SYS(clone), {bitsAre(0, CLONE_THREAD, 0)});
    for (uint32_t flag = 1; flag != 0; flag <<= 1)
        if (NamespaceFlags & flag)
            ok = addRule(filter, refused, SCMP_SYS(clone), {bitsAre(0, flag, flag)}) && ok;
    return ok;
}

// Signals reach the host's own threads only: its own process (never 0, its process group, which
// holds the program, nor -1, every process of the user). Neither pidfd_send_signal nor SIGIO (an
// owner set with F_SETOWN or FIOSETOWN) reaches anyone else.
bool allowOwnSignals(scmp_filter_ctx filter)
{
    const uint64_t self = uint64_t(::getpid());
    bool ok = true;
    for (const int call : {SCMP_SYS(kill), SCMP_SYS(tkill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo),
                           SCMP_SYS(rt_tgsigqueueinfo)})
        ok = allowOnly(filter, call, 0, {self}, SCMP_ACT_ERRNO(EPERM)) && ok;
    return ok;
}

// Descriptor and device controls that act on the descriptor alone; no owner for SIGIO, no lease or
// notification (both signal), and no typing into a terminal or switching its console.
bool allowControls(scmp_filter_ctx filter)
{
    return allowCommands(filter, SCMP_SYS(fcntl), 1,
                         {F_DUPFD, F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_GETLK, F_SETLK, F_SETLKW, F_GETOWN, F_GETSIG,
                          F_GETOWN_EX, F_OFD_GETLK, F_OFD_SETLK, F_OFD_SETLKW, F_DUPFD_CLOEXEC, F_SETPIPE_SZ, F_GETPIPE_SZ,
                          F_ADD_SEALS, F_GET_SEALS},
                         {F_SETOWN, F_SETOWN_EX, F_SETSIG, F_SETLEASE, F_NOTIFY})
        && allowCommands(filter, SCMP_SYS(ioctl), 1,
                         {TCGETS, TIOCGWINSZ, TIOCOUTQ, FIONREAD, FIONBIO, FIOCLEX, FIONCLEX, SIOCATMARK, SIOCGIFCONF,
                          SIOCGIFNAME, SIOCGIFFLAGS, SIOCGIFADDR, SIOCGIFNETMASK, SIOCGIFMTU, SIOCGIFHWADDR, SIOCGIFINDEX},
                         {TIOCSTI, TIOCLINUX, TIOCCONS, TIOCSCTTY, TIOCSPGRP, FIOSETOWN, SIOCSPGRP, FIOASYNC})
        && allowCommands(filter, SCMP_SYS(prctl), 0,
                         {PR_GET_PDEATHSIG, PR_SET_PDEATHSIG, PR_GET_DUMPABLE, PR_GET_KEEPCAPS, PR_SET_NAME, PR_GET_NAME,
                          PR_GET_SECCOMP, PR_CAPBSET_READ, PR_GET_TIMERSLACK, PR_SET_TIMERSLACK, PR_GET_NO_NEW_PRIVS,
                          PR_SET_NO_NEW_PRIVS, PR_GET_TID_ADDRESS, PR_GET_THP_DISABLE, PR_SET_VMA},
                         {PR_SET_DUMPABLE, PR_SET_PTRACER, PR_SET_MM, PR_SET_SECUREBITS, PR_SET_KEEPCAPS,
                          PR_CAP_AMBIENT});
}

// The sockets a bank needs and no other: of the internet families (AF_INET, AF_INET6), a stream over
// TCP or a datagram over UDP, the protocol named or 0, with SOCK_NONBLOCK and SOCK_CLOEXEC as the
// caller likes. Every other family, type or protocol (SCTP, L2TP, MPTCP, UDP-Lite, raw and ping
// sockets, whose modules the kernel would load for the asking), and socket pairs, get EACCES: the C
// library's services behind Unix sockets (the name service cache) take that as "not there" and go
// on without them. The family must be passed as callers pass it; type and protocol are read as the
// kernel reads an int.
bool allowBankSockets(scmp_filter_ctx filter)
{
    const uint32_t noSocket = SCMP_ACT_ERRNO(EACCES);
    const int call = SCMP_SYS(socket);
    constexpr uint32_t TypeBits = 0xffffffffu & ~uint32_t(SOCK_NONBLOCK | SOCK_CLOEXEC);
    struct Kind
    {
        uint32_t type;
        uint32_t protocol;
    };
    constexpr Kind Kinds[] = {{SOCK_STREAM, IPPROTO_TCP}, {SOCK_DGRAM, IPPROTO_UDP}};
    bool ok = refuseAllBut(filter, call, 0, {AF_INET, AF_INET6}, noSocket) && addRule(filter, noSocket, SCMP_SYS(socketpair));
    for (const uint64_t family : {AF_INET, AF_INET6}) {
        ok = refuseIntAllBut(filter, call, {argIs(0, family)}, 1, TypeBits, {SOCK_STREAM, SOCK_DGRAM}, noSocket) && ok;
        for (const Kind &kind : Kinds) {
            const std::vector<Arg> ofKind{argIs(0, family), bitsAre(1, TypeBits, kind.type)};
            for (const uint32_t protocol : {0u, kind.protocol})
                ok = addRule(filter, SCMP_ACT_ALLOW, call, {ofKind[0], ofKind[1], intIs(2, protocol)}) && ok;
            ok = refuseIntAllBut(filter, call, ofKind, 2, 0xffffffffu, {0, kind.protocol}, noSocket) && ok;
        }
    }
    return ok;
}

// The rules: the free calls, the refusals, and the calls allowed with some arguments only.
bool addFilterRules(scmp_filter_ctx filter)
{
    const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
    bool ok = true;
    for (const int call : FreeCalls)
        ok = addRule(filter, SCMP_ACT_ALLOW, call) && ok;
    for (const int call : RefusedCalls)
        ok = addRule(filter, refused, call) && ok;
    return allowBankSockets(filter) && allowThreads(filter) && allowOwnSignals(filter)
        && allowControls(filter) && ok
        // Limits of the host itself (pid 0), times of a descriptor (no path), and asking for the
        // execution domain without changing it.
        && allowOnly(filter, SCMP_SYS(prlimit64), 0, {0}, refused) && allowOnly(filter, SCMP_SYS(utimensat), 1, {0}, refused)
        && allowOnly(filter, SCMP_SYS(personality), 0, {0xffffffffULL}, refused);
}

// Every call outside the rules gets ENOSYS, as from a kernel that lacks it: the C library then goes
// on without it (clone3, io_uring and calls newer than this list), and so does every call of the
// x32 table, whose numbers no rule names. A call through the 32-bit table (int 0x80), whose numbers
// and arguments mean other things, ends the process.
bool filterHostCalls()
{
    const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(ENOSYS));
    if (!filter)
        return false;
    const bool loaded = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0
                     && seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) == 0 && addFilterRules(filter)
                     && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return loaded;
}

bool restrictFiles(const QByteArray &scratchFolder, int abi)
{
    const RulesetAttr attr{handledFsRights(abi), 0, abi >= 6 ? ScopeAbstractUnixSocket | ScopeSignal : 0};
    // Older kernels take the larger layout as long as the fields they do not know are zero.
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0)
        return false;
    const bool confined = addRules(ruleset, abi, scratchFolder)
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

int LandlockAbiWithin(int limit)
{
    const int kernel = LandlockAbi();
    return limit < 0 ? kernel : std::min(limit, kernel);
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

bool ConfineHost(const QByteArray &scratchFolder, int landlockAbi)
{
    // The request holds passwords: a plug-in that crashes leaves no core file with them.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // What the kernel lacks the program logs and tells; a plug-in runs only with both parts.
    const int abi = LandlockAbiWithin(landlockAbi);
    return abi > 0 && HasSyscallFilter() && restrictFiles(scratchFolder, abi) && filterHostCalls();
}
