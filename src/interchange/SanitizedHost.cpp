#include "interchange/SanitizedHost.h"

#ifdef TALLYBOOK_SANITIZED

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define HOST_HAS_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_HAS_LEAK_CHECK 1
#endif
#endif
#ifdef HOST_HAS_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "store/platform/WholeTransfer.h"

namespace {

// The runtime adds a dot and the process id.
constexpr char ReportName[] = "sanitizer-report";
// Far more than any report; what a plug-in wrote there beyond it is cut off.
constexpr qint64 LargestReport = 4 * 1024 * 1024;

// The report's bytes, read without following a link a plug-in may have left in its place.
QByteArray readReport(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.resize(qsizetype(std::min<qint64>(info.st_size, LargestReport)));
        if (!TransferWhole(::read, fd, bytes.data(), size_t(bytes.size())))
            bytes.clear();
    }
    ::close(fd);
    return bytes;
}

} // namespace

QStringList SanitizerOptionVariables()
{
    return {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS"),
            QStringLiteral("TSAN_OPTIONS")};
}

void SettleSanitizerRuntime(const QByteArray &scratchFolder)
{
    // The runtime keeps a copy of the path and opens the file only for a report.
    __sanitizer_set_report_path(QByteArray(scratchFolder + '/' + ReportName).constData());
#ifdef HOST_HAS_LEAK_CHECK
    __lsan_do_leak_check();
#endif
}

void ForwardHostSanitizerReports(const QString &scratchFolder)
{
    const QDir folder(scratchFolder);
    const QStringList names = folder.entryList({QLatin1String(ReportName) + QStringLiteral(".*")},
                                               QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const QByteArray report = readReport(path);
        std::fprintf(stderr, "tallybook-pluginhost, %s:\n", QFile::encodeName(path).constData());
        std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
        std::fflush(stderr);
        QFile::remove(path);
    }
}

#else

QStringList SanitizerOptionVariables()
{
    return {};
}

void SettleSanitizerRuntime(const QByteArray &)
{
}

void ForwardHostSanitizerReports(const QString &)
{
}

#endif
