/*
 * Writes a report when the program dies and hands it over at the next start. InstallCrashHandler
 * fills static buffers with the paths and fixed text and only then sets the handler;
 * NoteActivePage keeps the page line current while the program runs. On a fatal signal the handler
 * joins these pieces with the time and address, writes them to the scratch file and renames it.
 * CrashReportText and WriteCrashReport make the same kind of report for caught errors with
 * ordinary Qt calls, and TakeCrashReport reads and removes either.
 */
#include "shell/platform/CrashReport.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "store/MessageBox.h"
#include "store/Utils.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"
#include "store/platform/WholeTransfer.h"

namespace {

constexpr size_t PathMax = 4096;
constexpr size_t TextMax = 4096;
constexpr size_t PageMax = 512;
// The address line of an error that has no address (one the program caught, a signal sent to it).
constexpr char UnknownAddress[] = "未知";

char reportPath[PathMax];
// The report is written under this name beside it and renamed when whole: a full disk never leaves
// a report cut short, nor takes away one that the next start has still to show.
char scratchPath[PathMax];
char header[TextMax];
char systemLine[TextMax];
// Two buffers for the page line: the signal handler reads the one the index names.
char pageLines[2][PageMax];
std::atomic<int> pageIndex{0};

void copyBytes(char *to, size_t size, const QByteArray &from)
{
    // One byte is kept for the terminator, so longer text is cut: a buffer of 512 holds at most
    // 511 bytes. The size must be at least 1.
    const size_t n = std::min(size - 1, size_t(from.size()));
    std::memcpy(to, from.constData(), n);
    to[n] = '\0';
}

bool writeAll(int fd, const char *text)
{
    return TransferWhole(::write, fd, text, std::strlen(text));
}

// "yyyy-MM-dd HH:mm:ss" of a UTC time, by arithmetic only.
void formatTime(time_t t, char *out)
{
    // Division rounds towards zero, so a time before 1970 leaves negative seconds. For t = -1 this
    // gives day 0 and -1 second, corrected to day -1 and 86399, which is 23:59:59.
    long long days = t / 86400, secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date.
    days += 719468;
    // An era is 400 years or 146097 days, and years are counted from 1 March so that the leap day
    // comes last. For 1970-01-01 days is 719468: era 4, doe 135080, yoe 369, so y is 1969, and doy
    // is 306. Then mp is 10, d is 1 and m is 1, and as January belongs to the next civil year, y
    // becomes 1970.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    const long long parts[6] = {y, m, d, secs / 3600, secs / 60 % 60, secs % 60};
    const char seps[6] = {'-', '-', ' ', ':', ':', '\0'};
    // Digits are filled from the right of each field, and a separator follows each. The last
    // separator is the terminator, so out needs 20 bytes.
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    char *p = out;
    for (int i = 0; i < 6; ++i) {
        long long v = parts[i];
        for (int k = widths[i] - 1; k >= 0; --k) {
            p[k] = char('0' + v % 10);
            v /= 10;
        }
        p += widths[i];
        *p++ = seps[i];
    }
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (内存访问错误)";
    case SIGBUS: return "SIGBUS (总线错误)";
    case SIGFPE: return "SIGFPE (算术错误)";
    case SIGILL: return "SIGILL (非法指令)";
    case SIGABRT: return "SIGABRT (程序中止)";
    default: return "未知信号";
    }
}

// The fault's address as sixteen hexadecimal digits, by arithmetic only; "未知" for a signal that
// was sent (raise, kill) rather than raised by a fault, which has no address.
void formatAddress(const siginfo_t *info, char *out)
{
    if (!info || info->si_code <= 0 || info->si_addr == nullptr) {
        std::memcpy(out, UnknownAddress, sizeof UnknownAddress);
        return;
    }
    auto value = reinterpret_cast<std::uintptr_t>(info->si_addr);
    constexpr int Digits = int(sizeof(std::uintptr_t) * 2);
    // The lowest four bits go to the last place, so the number keeps its leading zeros: 0x1F ends
    // in "1F" after zeros.
    for (int k = Digits - 1; k >= 0; --k) {
        out[k] = "0123456789ABCDEF"[value & 0xf];
        value >>= 4;
    }
    out[Digits] = '\0';
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    // O_NOFOLLOW makes the open fail if the scratch name is a symbolic link. Without a file the
    // report is skipped, but the signal still ends the program below.
    const int fd = ::open(scratchPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char when[32];
        formatTime(::time(nullptr), when);
        char address[2 * sizeof(std::uintptr_t) + 1];
        formatAddress(info, address);
        // Once one part fails the remaining ones are skipped, and the scratch file is removed
        // instead of renamed.
        bool whole = true;
        for (const char *part : {static_cast<const char *>(header), "  发生日期: ", static_cast<const char *>(when),
                                 " (UTC)\n  错误类型: ", signalName(sig), "\n  发生地址: ",
                                 static_cast<const char *>(address), "\n  错误信息: 程序意外终止\n\n其它信息...\n  激活窗口: ",
                                 static_cast<const char *>(pageLines[pageIndex.load(std::memory_order_acquire)]), "\n",
                                 static_cast<const char *>(systemLine)})
            whole = whole && writeAll(fd, part);
        // The system call stands before "&& whole" so that it runs even after a failed write; the
        // same order below makes sure the file is closed. The data is flushed before the rename
        // gives it the final name.
        whole = ::fsync(fd) == 0 && whole;
        whole = ::close(fd) == 0 && whole;
        if (!whole || ::rename(scratchPath, reportPath) != 0)
            ::unlink(scratchPath);
    }
    // The default action is restored and the signal raised again, so that the process still ends
    // by that signal. It is blocked while its handler runs and therefore takes effect when the
    // handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

QString programLines()
{
    return QStringLiteral("应用程序...\n  软件名称: ") + ProductCaption.toString() + QStringLiteral("\n  软件版本: 1.00\n  发行日期: ")
           + ShortDateToChinese(BuildDate) + QStringLiteral("\n\n异常错误...\n");
}

QString systemText()
{
    return QStringLiteral("  操作系统: ") + QSysInfo::prettyProductName() + QStringLiteral(" [") + QSysInfo::kernelType()
           + QLatin1Char(' ') + QSysInfo::kernelVersion() + QStringLiteral("]\n");
}

} // namespace

QString CrashReportFile(const QString &userRoot)
{
    return PathJoin(userRoot, QStringLiteral("CrashReport.txt"));
}

void InstallCrashHandler(const QString &userRoot)
{
    // The buffers must be complete before the first sigaction call, since a signal may arrive
    // right after it.
    copyBytes(reportPath, sizeof reportPath, QFile::encodeName(CrashReportFile(userRoot)));
    copyBytes(scratchPath, sizeof scratchPath, QFile::encodeName(CrashReportFile(userRoot) + QStringLiteral(".~new")));
    copyBytes(header, sizeof header, programLines().toUtf8());
    copyBytes(systemLine, sizeof systemLine, systemText().toUtf8());
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND lets a second signal of the same kind end the program instead of entering the
    // handler again; SA_SIGINFO supplies the fault address.
    action.sa_flags = SA_RESETHAND | SA_SIGINFO;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &action, nullptr);
}

void NoteActivePage(const QString &text)
{
    // The text goes into the buffer not in use, and the index is switched afterwards. With index
    // 0, buffer 1 is filled and then published, so a signal in between still reads the old line
    // whole. Two threads must not call this at once, as both would pick the same buffer.
    const int next = 1 - pageIndex.load(std::memory_order_relaxed);
    copyBytes(pageLines[next], PageMax, text.toUtf8());
    pageIndex.store(next, std::memory_order_release);
}

QString NotedActivePage()
{
    return QString::fromUtf8(pageLines[pageIndex.load(std::memory_order_acquire)]);
}

QString CrashReportText(const QString &errorKind, const QString &message, const QString &activePage)
{
    // This is local time, while the signal handler writes UTC and marks it so.
    return programLines() + QStringLiteral("  发生日期: ") + QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss")
           + QStringLiteral("\n  错误类型: ") + errorKind + QStringLiteral("\n  发生地址: ") + QString::fromUtf8(UnknownAddress)
           + QStringLiteral("\n  错误信息: ") + message
           + QStringLiteral("\n\n其它信息...\n  激活窗口: ") + activePage + QLatin1Char('\n') + systemText();
}

bool WriteCrashReport(const QString &userRoot, const QString &text)
{
    const QString file = CrashReportFile(userRoot);
    // The result is false also when the file was written but its permissions could not be set.
    return WriteFileAtomically(file, text.toUtf8()) && QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QString TakeCrashReport(const QString &userRoot)
{
    QFile file(CrashReportFile(userRoot));
    // A report that cannot be opened stays on disk for a later try.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    // At most 64 KiB are read; anything beyond that is lost with the removal below.
    const QString text = QString::fromUtf8(file.read(64 * 1024));
    file.close();
    QFile::remove(file.fileName());
    return text;
}
