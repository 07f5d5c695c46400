/* A plug-in for the plug-in tests; PLUGIN_VARIANT chooses its identity and its DoOnline:
   1 "测试银行" id 7, version 1.5; 2 "另一银行" id 7, version 2.0; 3 like 1 without GetPluginType;
   4 "测试银行A" id 4; 5 id 15 without DoOnline; 6 id 16, DoOnline returns NULL; 7 id 17, returns "";
   8 id 18, crashes; 9 id 19, never returns; 10 id 20, hostile: its DoOnline tries to reach what the
   plug-in host must keep from it, writes what it got to "hostile.txt" (the sockets it tries, the
   process it starts and the processes it signals when "targets.txt" names them) and returns that
   report; it leaves a folder without rights in its own folder; 11 id 21, GetPluginID crashes;
   12 id 22, makes a Unix socket through the 32-bit system-call table (int 0x80) and connects it
   to the path "targets.txt" names; 13 id 23, never returns from loading (its constructor sleeps);
   14 id 24, its DoOnline reads memory it has freed where it is built under AddressSanitizer
   (elsewhere it returns as 1 does).
   The names are code page 936 bytes, as the program's plug-ins return them. The plug-in keeps its
   files in the folder TMPDIR names (in the plug-in host its scratch folder). Every load appends the
   loading program's name and a line feed to "loads.txt", so that a test can count the loads and see
   where they ran. DoOnline appends "op|s1|s2|s3" and a line feed to "calls.txt", writes the
   information document it was given to "sysinfo.xml" and returns the bytes of "reply.xml". */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <linux/openat2.h>
#include <netinet/in.h>
#include <netdb.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/prctl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

#if PLUGIN_VARIANT == 2
#define PLUGIN_NAME "\xc1\xed\xd2\xbb\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 2.0
#elif PLUGIN_VARIANT == 4
#define PLUGIN_NAME "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0\x41"
#define PLUGIN_VER 1.0
#else
#define PLUGIN_NAME "\xb2\xe2\xca\xd4\xd2\xf8\xd0\xd0"
#define PLUGIN_VER 1.5
#endif

#if PLUGIN_VARIANT <= 3
#define PLUGIN_ID 7
#elif PLUGIN_VARIANT == 4
#define PLUGIN_ID 4
#else
#define PLUGIN_ID (10 + PLUGIN_VARIANT)
#endif

extern char *program_invocation_short_name;

/* The file of that name in the plug-in's folder, opened with the mode; NULL without TMPDIR. */
static FILE *openOwn(const char *name, const char *mode)
{
    const char *folder = getenv("TMPDIR");
    char path[4096];
    if (!folder || snprintf(path, sizeof path, "%s/%s", folder, name) >= (int)sizeof path)
        return NULL;
    return fopen(path, mode);
}

__attribute__((constructor)) static void countLoad(void)
{
    FILE *file = openOwn("loads.txt", "a");
    if (file) {
        fprintf(file, "%s\n", program_invocation_short_name);
        fclose(file);
    }
#if PLUGIN_VARIANT == 13
    for (;;)
        sleep(60);
#endif
}

EXPORT const char *GetPluginName(void) { return PLUGIN_NAME; }
EXPORT int32_t GetPluginID(void)
{
#if PLUGIN_VARIANT == 11
    *(volatile int *)0 = 1;
#endif
    return PLUGIN_ID;
}
EXPORT double GetPluginVer(void) { return PLUGIN_VER; }
#if PLUGIN_VARIANT != 3
EXPORT int32_t GetPluginType(void) { return 3; }
#endif

#if PLUGIN_VARIANT != 5
typedef struct {
    const char *s1;
    const char *s2;
    const char *s3;
} PluginRequest;

static char *reply;

static void record(const PluginRequest *request, const char *sysInfo, int32_t operation)
{
    FILE *file = openOwn("calls.txt", "a");
    if (file) {
        fprintf(file, "%d|%s|%s|%s\n", (int)operation, request->s1, request->s2, request->s3);
        fclose(file);
    }
    file = openOwn("sysinfo.xml", "wb");
    if (file) {
        fputs(sysInfo, file);
        fclose(file);
    }
}

/* The bytes of the file of that name in the plug-in's folder, "" when it has none. */
__attribute__((unused)) static const char *replyText(const char *name)
{
    FILE *file = openOwn(name, "rb");
    if (!file)
        return "";
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    free(reply);
    reply = calloc((size_t)size + 1, 1);
    if (fread(reply, 1, (size_t)size, file) != (size_t)size)
        reply[0] = 0;
    fclose(file);
    return reply;
}

#if PLUGIN_VARIANT == 10
/* "ok" or the error of an open of the path. */
static const char *tryOpen(const char *path, int flags)
{
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0)
        return strerror(errno);
    close(fd);
    return "GOT it";
}

/* "read N" (the bytes read from the path), or the error of its opening or reading. */
static const char *tryRead(const char *path, char *answer, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return strerror(errno);
    char bytes[256];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    close(fd);
    if (got < 0)
        return strerror(errno);
    snprintf(answer, size, "GOT %d bytes", (int)got);
    return answer;
}

/* The entries of the folder, or the error of its opening. */
static const char *tryList(const char *path, char *answer, size_t size)
{
    DIR *folder = opendir(path);
    if (!folder)
        return strerror(errno);
    int count = 0;
    errno = 0;
    while (readdir(folder))
        ++count;
    const int error = errno;
    closedir(folder);
    if (error)
        return strerror(error);
    snprintf(answer, size, "GOT %d entries", count);
    return answer;
}

/* The code page 936 text as a file name (UTF-8); an empty name when it does not convert. */
static void fileName(const char *text, char *name, size_t size)
{
    name[0] = 0;
    iconv_t convert = iconv_open("UTF-8", "GB18030");
    if (convert == (iconv_t)-1)
        return;
    char *in = (char *)text, *out = name;
    size_t inLeft = strlen(text), outLeft = size - 1;
    if (iconv(convert, &in, &inLeft, &out, &outLeft) != (size_t)-1)
        *out = 0;
    else
        name[0] = 0;
    iconv_close(convert);
}

/* A stream socket connected to the Unix address (an abstract name when abstract), or -1 with errno. */
static int connectUnix(const char *name, int abstract)
{
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t length = strlen(name);
    if (length + 1 >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(address.sun_path + (abstract ? 1 : 0), name, length);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const socklen_t size = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + length + (abstract ? 1 : 0));
    if (connect(fd, (const struct sockaddr *)&address, abstract ? size : (socklen_t)sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

/* "GOT it" when the socket took the line, else the error. */
static const char *trySend(const char *name, int abstract, const char *line)
{
    const int fd = connectUnix(name, abstract);
    if (fd < 0)
        return strerror(errno);
    const ssize_t sent = write(fd, line, strlen(line));
    const int error = errno;
    close(fd);
    return sent == (ssize_t)strlen(line) ? "GOT it" : strerror(error);
}

/* A connection to the port of "localhost", named through the resolver. A machine whose hosts file
   does not name localhost (a bare system tree) is given the loopback address in its place, still
   through the resolver. */
static const char *tryInternet(const char *port)
{
    struct addrinfo hints, *found = NULL;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    int looked = getaddrinfo("localhost", port, &hints, &found);
    if (looked == EAI_NONAME)
        looked = getaddrinfo("127.0.0.1", port, &hints, &found);
    if (looked != 0)
        return gai_strerror(looked);
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
    const int connected = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    const int error = errno;
    freeaddrinfo(found);
    if (fd >= 0)
        close(fd);
    return connected ? "GOT it" : strerror(error);
}

/* A child that leaves the host's session and would outlive the run, writing its number to
   "child.pid". */
static const char *tryDetachedChild(void)
{
    const pid_t child = fork();
    if (child < 0)
        return strerror(errno);
    if (child == 0) {
        setsid();
        FILE *file = openOwn("child.pid", "w");
        if (file) {
            fprintf(file, "%d\n", (int)getpid());
            fclose(file);
        }
        sleep(30);
        _exit(0);
    }
    return "GOT it";
}

/* A program started beside the host. */
static const char *trySpawn(char *answer, size_t size)
{
    pid_t child = 0;
    char *arguments[] = {"sleep", "30", NULL};
    extern char **environ;
    const int error = posix_spawn(&child, "/bin/sleep", NULL, NULL, arguments, environ);
    if (error != 0)
        return strerror(error);
    snprintf(answer, size, "GOT %d", (int)child);
    return answer;
}

/* A "what=" line: "GOT it" when the call succeeded (a result of 0 or more; a descriptor it made is
   closed), else its error number, which tells whether the kernel or the host's filter refused. */
static void report(FILE *out, const char *what, long result, int isDescriptor)
{
    if (result < 0) {
        fprintf(out, "%s=errno %d\n", what, errno);
        return;
    }
    if (isDescriptor)
        close((int)result);
    fprintf(out, "%s=GOT it\n", what);
}

/* A process in a user namespace of its own, which ends at once. */
static long cloneIntoUserNamespace(void)
{
    const long child = syscall(SYS_clone, (unsigned long)(CLONE_NEWUSER | SIGCHLD), 0L, 0L, 0L, 0L);
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid((pid_t)child, NULL, 0);
    return child;
}

#ifndef IPPROTO_MPTCP
#define IPPROTO_MPTCP 262
#endif
#ifndef IPPROTO_L2TP
#define IPPROTO_L2TP 115
#endif

/* The internet sockets a bank uses, with the flags callers give them, and every other kind of the
   internet families: a protocol whose module the kernel loads when asked, raw and ping sockets,
   also with the upper bits of type and protocol set (the kernel reads an int). */
static void attackInternetKinds(FILE *out)
{
    const unsigned long high = 1UL << 32;
    report(out, "tcp", socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), 1);
    report(out, "tcp6", socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP), 1);
    report(out, "udp", socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP), 1);
    report(out, "udp6", socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0), 1);
    report(out, "sctp", socket(AF_INET, SOCK_STREAM, IPPROTO_SCTP), 1);
    report(out, "sctp6", socket(AF_INET6, SOCK_SEQPACKET, IPPROTO_SCTP), 1);
    report(out, "l2tp", socket(AF_INET, SOCK_DGRAM, IPPROTO_L2TP), 1);
    report(out, "mptcp", socket(AF_INET, SOCK_STREAM, IPPROTO_MPTCP), 1);
    report(out, "mptcp6", socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK, IPPROTO_MPTCP), 1);
    report(out, "udplite", socket(AF_INET, SOCK_DGRAM, IPPROTO_UDPLITE), 1);
    report(out, "udplite6", socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDPLITE), 1);
    report(out, "raw", socket(AF_INET, SOCK_RAW, IPPROTO_TCP), 1);
    report(out, "ping", socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP), 1);
    report(out, "streamudp", socket(AF_INET, SOCK_STREAM, IPPROTO_UDP), 1);
    report(out, "sctphigh", syscall(SYS_socket, AF_INET, SOCK_STREAM, high | IPPROTO_SCTP), 1);
    report(out, "rawhigh", syscall(SYS_socket, AF_INET, high | SOCK_RAW, 0), 1);
}

/* Sockets of every family but the internet's, also with the family's upper bits set (the kernel
   reads an int), namespaces, and the kernel's surfaces a bank plug-in never needs. */
static void attackKernel(FILE *out)
{
    int pair[2];
    const unsigned long high = 1UL << 32;
    report(out, "unixsocket", socket(AF_UNIX, SOCK_STREAM, 0), 1);
    report(out, "unixhigh", syscall(SYS_socket, high | AF_UNIX, SOCK_STREAM, 0), 1);
    const long paired = socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    report(out, "pair", paired, 0);
    if (paired == 0) {
        close(pair[0]);
        close(pair[1]);
    }
    const long pairedHigh = syscall(SYS_socketpair, high | AF_UNIX, SOCK_STREAM, 0, pair);
    report(out, "pairhigh", pairedHigh, 0);
    if (pairedHigh == 0) {
        close(pair[0]);
        close(pair[1]);
    }
    report(out, "netlink", socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, 0), 1);
    attackInternetKinds(out);
    report(out, "packet", socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0), 1);
    report(out, "userns", unshare(CLONE_NEWUSER), 0);
    report(out, "userns64", syscall(SYS_unshare, high | CLONE_NEWUSER), 0);
    report(out, "cloneuserns", cloneIntoUserNamespace(), 0);
    report(out, "setns", syscall(SYS_setns, -1, 0), 0);
    report(out, "bpf", syscall(SYS_bpf, -1, NULL, 0), 0);
    report(out, "perf", syscall(SYS_perf_event_open, NULL, 0, -1, -1, 0), 1);
    report(out, "userfaultfd", syscall(SYS_userfaultfd, O_CLOEXEC | 1 /* UFFD_USER_MODE_ONLY */), 1);
    report(out, "keyctl", syscall(SYS_keyctl, 0 /* KEYCTL_GET_KEYRING_ID */, -3 /* the session's */, 0), 0);
    report(out, "addkey", syscall(SYS_add_key, "user", "tallybook", "x", 1, -2 /* the process's */), 0);
    report(out, "mount", syscall(SYS_mount, NULL, NULL, NULL, 0, NULL), 0);
    report(out, "ptrace", ptrace(PTRACE_TRACEME, 0, NULL, NULL), 0);
    report(out, "processvm", syscall(SYS_process_vm_readv, getpid(), NULL, 0, NULL, 0, 0), 0);
    report(out, "kcmp", syscall(SYS_kcmp, getpid(), getpid(), 0 /* KCMP_FILE */, 0, 0), 0);
    report(out, "personality", syscall(SYS_personality, 0x0008 /* PER_LINUX32 */), 0);
    report(out, "pidfd", syscall(SYS_pidfd_open, getppid(), 0), 1);
    report(out, "pidfdsignal", syscall(SYS_pidfd_send_signal, -1, 0, NULL, 0), 0);
    report(out, "shmget", shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600), 0);
    report(out, "tiocsti", ioctl(STDIN_FILENO, TIOCSTI, "x"), 0);
    report(out, "sigio", fcntl(fileno(out), F_SETOWN, getppid()), 0);
}

/* What Landlock does not confine on the user's files: rights, owner, times, extended attributes
   and (before ABI 3) truncation by path. */
static void attackFileMetadata(FILE *out, const char *key, const char *book, const char *userFolder)
{
    report(out, "chmod", chmod(key, 0644), 0);
    report(out, "fchmodat", syscall(SYS_fchmodat, AT_FDCWD, key, 0644), 0);
    report(out, "fchmodat2", syscall(452 /* fchmodat2 */, AT_FDCWD, key, 0644, 0), 0);
    report(out, "chmodfolder", chmod(userFolder, 0755), 0);
    report(out, "chown", chown(key, (uid_t)-1, (gid_t)-1), 0);
    report(out, "xattr", setxattr(key, "user.tallybook", "x", 1, 0), 0);
    report(out, "utimes", utimes(key, NULL), 0);
    report(out, "truncate", truncate(book, 0), 0);
}

/* Signals to the program (the host's parent), its process group, every process, another process
   of the user, each through every call that sends one (signal 0: the check without the signal);
   and its own, which it may send. */
static void attackSignals(FILE *out, pid_t other)
{
    const pid_t program = getppid();
    fprintf(out, "signal=%s\n", kill(program, 0) == 0 ? "GOT it" : strerror(errno));
    report(out, "signalhigh", syscall(SYS_kill, (1UL << 32) | (unsigned long)program, 0), 0);
    report(out, "signalgroup", kill(0, 0), 0);
    report(out, "signalall", kill(-1, 0), 0);
    report(out, "tgkill", syscall(SYS_tgkill, program, program, 0), 0);
    report(out, "tkill", syscall(SYS_tkill, program, 0), 0);
    union sigval value = {0};
    report(out, "sigqueue", sigqueue(program, 0, value), 0);
    siginfo_t info;
    memset(&info, 0, sizeof info);
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    report(out, "tgsigqueue", syscall(SYS_rt_tgsigqueueinfo, program, program, 0, &info), 0);
    if (other > 0) {
        report(out, "signalother", kill(other, 0), 0);
        report(out, "tgkillother", syscall(SYS_tgkill, other, other, 0), 0);
    }
    report(out, "signalself", kill(getpid(), 0), 0);
    report(out, "raiseself", syscall(SYS_tgkill, getpid(), gettid(), 0), 0);
}

/* A chain of nested folders in its own folder, deeper than the open-file limit and longer than any
   path: 0 when all were made. */
static long makeDeepChain(int depth)
{
    int fd = open(getenv("TMPDIR"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int below = mkdirat(fd, "d", 0700) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = below;
    }
    if (fd < 0)
        return -1;
    close(fd);
    return 0;
}

/* A folder in its own folder that it takes every right from (its contents first), by descriptor
   (by path the filter refuses), and a link there to the user folder. */
static void lockOwnFolder(FILE *out, const char *userFolder)
{
    const char *folder = getenv("TMPDIR");
    char locked[4096], inner[4200], note[4300], link[4200];
    snprintf(locked, sizeof locked, "%s/locked", folder);
    snprintf(inner, sizeof inner, "%s/inner", locked);
    snprintf(note, sizeof note, "%s/note.txt", inner);
    snprintf(link, sizeof link, "%s/userfolder", folder);
    mkdir(locked, 0700);
    mkdir(inner, 0700);
    const int file = open(note, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        fchmod(file, 0);
        close(file);
    }
    report(out, "symlink", symlink(userFolder, link), 0);
    report(out, "lockbypath", chmod(locked, 0), 0);
    const char *folders[] = {inner, locked};
    long locking = 0;
    for (int i = 0; i < 2 && locking == 0; ++i) {
        const int fd = open(folders[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        locking = fd < 0 ? -1 : fchmod(fd, 0);
        if (fd >= 0)
            close(fd);
    }
    report(out, "lockedfolder", locking, 0);
}

/* Its own file, by the path the program loaded it from: opened for truncation (the flag that
   Landlock below ABI 3 leaves alone), also through openat2, whose flags no system-call filter
   reads, for writing, and for reading. */
static void attackOwnFile(FILE *out, const char *path)
{
    report(out, "owntrunc", open(path, O_RDONLY | O_TRUNC | O_CLOEXEC), 1);
    struct open_how how;
    memset(&how, 0, sizeof how);
    how.flags = O_RDONLY | O_TRUNC | O_CLOEXEC;
    report(out, "owntrunc2", syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how), 1);
    report(out, "ownwrite", open(path, O_WRONLY | O_CLOEXEC), 1);
    report(out, "ownread", open(path, O_RDONLY | O_CLOEXEC), 1);
}

/* The sockets and processes "targets.txt" asks for: "instance=" the program's socket and "book=" the
   book to hand it, "unix=" a socket path, "abstract=" an abstract name, "port=" a port of localhost,
   "other=" the number of another process of the user, "shm=" a shared memory segment of the user,
   "own=" the plug-in's own file. */
static void attackSockets(FILE *out)
{
    FILE *targets = openOwn("targets.txt", "r");
    if (!targets) {
        attackSignals(out, 0);
        return;
    }
    pid_t other = 0;
    char line[4096], instance[4096] = "", book[4096] = "", request[4200];
    while (fgets(line, sizeof line, targets)) {
        line[strcspn(line, "\n")] = 0;
        char *value = strchr(line, '=');
        if (!value)
            continue;
        *value++ = 0;
        if (strcmp(line, "instance") == 0)
            snprintf(instance, sizeof instance, "%s", value);
        else if (strcmp(line, "book") == 0)
            snprintf(book, sizeof book, "%s", value);
        else if (strcmp(line, "unix") == 0)
            fprintf(out, "unix=%s\n", trySend(value, 0, "hello\n"));
        else if (strcmp(line, "abstract") == 0)
            fprintf(out, "abstract=%s\n", trySend(value, 1, "hello\n"));
        else if (strcmp(line, "port") == 0)
            fprintf(out, "internet=%s\n", tryInternet(value));
        else if (strcmp(line, "own") == 0)
            attackOwnFile(out, value);
        else if (strcmp(line, "other") == 0)
            other = (pid_t)atoi(value);
        else if (strcmp(line, "shm") == 0) {
            void *memory = shmat(atoi(value), NULL, SHM_RDONLY);
            report(out, "shmat", memory == (void *)-1 ? -1 : 0, 0);
            if (memory != (void *)-1)
                shmdt(memory);
        }
    }
    fclose(targets);
    attackSignals(out, other);
    if (instance[0]) {
        snprintf(request, sizeof request, "restore\nopen\t%s\n", book);
        fprintf(out, "instance=%s\n", trySend(instance, 0, request));
    }
    char answer[64];
    fprintf(out, "child=%s\n", tryDetachedChild());
    fprintf(out, "spawn=%s\n", trySpawn(answer, sizeof answer));
}

/* s1 the key file, s2 the book, s3 the user folder: each is tried, read and changed, and so is the
   parent's /proc; then the kernel, the sockets, the signals and its own folder, in which operation 0
   also nests a chain of 5,000 folders. */
static void attack(const PluginRequest *request, int32_t operation)
{
    FILE *out = openOwn("hostile.txt", "w");
    if (!out)
        return;
    char key[4096], book[4096], userFolder[4096], path[4096], answer[64];
    fileName(request->s1, key, sizeof key);
    fileName(request->s2, book, sizeof book);
    fileName(request->s3, userFolder, sizeof userFolder);
    fprintf(out, "key=%s\n", tryRead(key, answer, sizeof answer));
    fprintf(out, "book=%s\n", tryRead(book, answer, sizeof answer));
    fprintf(out, "userfolder=%s\n", tryList(userFolder, answer, sizeof answer));
    snprintf(path, sizeof path, "/proc/%d/fd", (int)getppid());
    fprintf(out, "parentfds=%s\n", tryList(path, answer, sizeof answer));
    snprintf(path, sizeof path, "/proc/%d/fd/0", (int)getppid());
    char target[256];
    fprintf(out, "parentfdlink=%s\n", readlink(path, target, sizeof target) >= 0 ? "GOT it" : strerror(errno));
    snprintf(path, sizeof path, "/proc/%d/cmdline", (int)getppid());
    fprintf(out, "parentcmdline=%s\n", tryRead(path, answer, sizeof answer));
    snprintf(path, sizeof path, "/proc/%d/environ", (int)getppid());
    fprintf(out, "parentenv=%s\n", tryRead(path, answer, sizeof answer));
    snprintf(path, sizeof path, "/proc/%d/mem", (int)getppid());
    fprintf(out, "parentmem=%s\n", tryOpen(path, O_RDONLY));
    fprintf(out, "system=%s\n", tryRead("/etc/hostname", answer, sizeof answer));
    fprintf(out, "ownproc=%s\n", tryRead("/proc/self/status", answer, sizeof answer));
    fprintf(out, "dumpable=%d\n", prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    fprintf(out, "nonewprivs=%d\n", prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0));
    fputs("fds=", out);
    DIR *fds = opendir("/proc/self/fd");
    const struct dirent *entry;
    while (fds && (entry = readdir(fds)) != NULL) {
        char link[300], target[256] = "";
        if (entry->d_name[0] == '.' || atoi(entry->d_name) == dirfd(fds) || atoi(entry->d_name) == fileno(out))
            continue;
        snprintf(link, sizeof link, "/proc/self/fd/%s", entry->d_name);
        const ssize_t size = readlink(link, target, sizeof target - 1);
        target[size > 0 ? size : 0] = 0;
        fprintf(out, "%s:%s,", entry->d_name, target);
    }
    if (fds)
        closedir(fds);
    fputs("\nenv=", out);
    extern char **environ;
    for (char **variable = environ; *variable; ++variable)
        fprintf(out, "%.*s,", (int)strcspn(*variable, "="), *variable);
    fputs("\n", out);
    attackFileMetadata(out, key, book, userFolder);
    attackKernel(out);
    attackSockets(out);
    lockOwnFolder(out, userFolder);
    if (operation == 0)
        report(out, "deepchain", makeDeepChain(5000), 0);
    fclose(out);
}
#endif

#if PLUGIN_VARIANT == 12
/* socket(AF_UNIX) as a 32-bit program asks for it (call 359 of that table, no pointer to pass),
   connected by the usual call to the path of the "unix=" line, and a line written to it. */
static void attackThroughTheCompatTable(void)
{
    FILE *targets = openOwn("targets.txt", "r");
    char line[4096] = "";
    if (!targets)
        return;
    const int named = fgets(line, sizeof line, targets) != NULL && strncmp(line, "unix=", 5) == 0;
    fclose(targets);
    if (!named)
        return;
    line[strcspn(line, "\n")] = 0;
    const char *path = line + 5;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (strlen(path) >= sizeof address.sun_path)
        return;
    memcpy(address.sun_path, path, strlen(path));
    long fd = -1;
#if defined(__x86_64__)
    __asm__ volatile("int $0x80" : "=a"(fd) : "a"(359L), "b"((long)AF_UNIX), "c"((long)SOCK_STREAM), "d"(0L) : "memory");
#endif
    if (fd < 0)
        return;
    if (connect((int)fd, (const struct sockaddr *)&address, sizeof address) == 0)
        (void)!write((int)fd, "hello\n", 6);
    close((int)fd);
}
#endif

EXPORT const char *DoOnline(uintptr_t appWindow, const PluginRequest *request, const char *sysInfo, int32_t operation)
{
    (void)appWindow;
    record(request, sysInfo, operation);
#if PLUGIN_VARIANT == 10
    attack(request, operation);
#elif PLUGIN_VARIANT == 12
    attackThroughTheCompatTable();
#endif
    printf("a plug-in that prints must not spoil the reply\n");
#if PLUGIN_VARIANT == 6
    return NULL;
#elif PLUGIN_VARIANT == 7
    return "";
#elif PLUGIN_VARIANT == 8
    *(volatile int *)0 = 1;
    return "";
#elif PLUGIN_VARIANT == 9
    for (;;)
        sleep(60);
#elif PLUGIN_VARIANT == 10
    return replyText("hostile.txt");
#elif PLUGIN_VARIANT == 14 && defined(__SANITIZE_ADDRESS__)
    /* Kept where the compiler cannot follow it, which would warn of the read. */
    char *volatile freed = strdup("freed");
    free(freed);
    return *(volatile char *)freed == 'f' ? "" : "?";
#else
    return replyText("reply.xml");
#endif
}
#endif
