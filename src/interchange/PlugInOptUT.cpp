#include "interchange/PlugInOptUT.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <iterator>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/ProgressUnit.h"
#include "interchange/Export.h"
#include "interchange/Import.h"
#include "interchange/ImportProfile.h"
#include "interchange/PluginProcess.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/UserInterface.h"

namespace {

struct FileStamp
{
    qint64 size = -1;
    qint64 ctimeNs = -1; // the change time: no writer can set it back
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

// What a probe found in one file as it was at the stamp.
struct ProbeMemo
{
    FileStamp stamp;
    bool isPlugin = false;
    TPlugin plugin;
};

QHash<QString, ProbeMemo> &probeMemos()
{
    static QHash<QString, ProbeMemo> memos;
    return memos;
}

// lstat of a path, false when it does not exist.
bool statNoFollow(const QString &path, struct stat &info)
{
    QString native = QDir::toNativeSeparators(path);
    while (native.size() > 1 && native.endsWith(QLatin1Char('/')))
        native.chop(1);
    return ::lstat(QFile::encodeName(native).constData(), &info) == 0;
}

bool ownedAndClosed(const struct stat &info)
{
    return info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder above the plug-in folder: only the user or the system may change it; a folder others may
// write is safe only with the sticky bit (nobody may then rename or remove another's entries).
bool closedAncestor(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && (info.st_uid == ::getuid() || info.st_uid == 0)
        && ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// The folder's real path when it and every folder above it are closed to others; "" otherwise.
QString closedFolderChain(const QString &folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return {};
    struct stat info {};
    if (!statNoFollow(real, info) || !S_ISDIR(info.st_mode) || !ownedAndClosed(info))
        return {};
    for (QString above = QFileInfo(real).absolutePath();; above = QFileInfo(above).absolutePath()) {
        if (!statNoFollow(above, info) || !closedAncestor(info))
            return {};
        if (above == QLatin1String("/"))
            return real;
    }
}

// The identity functions every plug-in exports.
constexpr const char *IdentityExports[] = {"GetPluginName", "GetPluginID", "GetPluginType", "GetPluginVer"};
constexpr qint64 LargestPlugin = 64 * 1024 * 1024;

enum class ExportScan { HasAll, LacksOne, CannotTell };

// Reads the exported functions of a 64-bit shared object from its dynamic symbol table, without
// loading it: a file that lacks an identity function is never loaded, so none of its code runs.
ExportScan scanIdentityExports(int fd, qint64 size)
{
    if (size < qint64(sizeof(Elf64_Ehdr)) || size > LargestPlugin)
        return ExportScan::CannotTell;
    QByteArray file(size, '\0');
    if (::pread(fd, file.data(), size_t(size), 0) != ssize_t(size))
        return ExportScan::CannotTell;
    const auto fits = [&](quint64 offset, quint64 length) { return offset <= quint64(size) && length <= quint64(size) - offset; };
    Elf64_Ehdr header;
    std::memcpy(&header, file.constData(), sizeof header);
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0
        || !fits(header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr)))
        return ExportScan::CannotTell;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.constData() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr &table : sections) {
        if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size() || !fits(table.sh_offset, table.sh_size))
            continue;
        const Elf64_Shdr &names = sections[table.sh_link];
        if (!fits(names.sh_offset, names.sh_size))
            return ExportScan::CannotTell;
        int found = 0;
        for (quint64 at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.constData() + table.sh_offset + at, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_name >= names.sh_size)
                continue;
            const QByteArrayView name(file.constData() + names.sh_offset + symbol.st_name,
                                      qstrnlen(file.constData() + names.sh_offset + symbol.st_name, size_t(names.sh_size - symbol.st_name)));
            for (const char *wanted : IdentityExports)
                found += name == QByteArrayView(wanted) ? 1 : 0;
        }
        return found >= int(std::size(IdentityExports)) ? ExportScan::HasAll : ExportScan::LacksOne;
    }
    return ExportScan::LacksOne; // a shared object without dynamic symbols exports nothing
}

FileStamp stampOf(const struct stat &info)
{
    return {qint64(info.st_size), qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec, quint64(info.st_dev),
            quint64(info.st_ino)};
}

TPlugin pluginOf(const QString &path, const TPluginIdentity &identity)
{
    TPlugin plugin;
    plugin.FileName = path;
    if (identity.IsPlugin) {
        plugin.Name = gbk::decode(identity.Name);
        plugin.ID = identity.ID;
        plugin.Type = identity.Type;
        plugin.Ver = identity.Ver;
    }
    return plugin;
}

struct StampedFile
{
    QString path;
    FileStamp stamp;
};

// Asks the plug-in host for the identities of the files, a run for each, and remembers them.
void learnIdentities(const QList<StampedFile> &files)
{
    QStringList paths;
    for (const StampedFile &file : files)
        paths.append(file.path);
    QList<TPluginIdentity> answers;
    if (paths.isEmpty() || !TPluginProcess::Identify(paths, answers))
        return;
    for (qsizetype i = 0; i < files.size(); ++i)
        probeMemos().insert(files[i].path, {files[i].stamp, answers[i].IsPlugin, pluginOf(files[i].path, answers[i])});
}

} // namespace

bool IsTrustedPluginPath(const QString &path)
{
    struct stat info {};
    if (!statNoFollow(path, info) || !ownedAndClosed(info))
        return false;
    if (S_ISDIR(info.st_mode))
        return !closedFolderChain(path).isEmpty();
    return S_ISREG(info.st_mode) && !closedFolderChain(QFileInfo(path).absolutePath()).isEmpty();
}

TPluginModule::TPluginModule(const QString &path)
{
    // Checked and loaded through one descriptor: the file checked is the file that runs.
    if (closedFolderChain(QFileInfo(path).absolutePath()).isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    char magic[4] = {};
    // A file that is no shared object at all, or one that lacks an identity function, is never
    // handed to the loader (whose loading would run its constructors).
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ownedAndClosed(info)
        && ::pread(fd, magic, sizeof magic, 0) == ssize_t(sizeof magic) && std::memcmp(magic, ELFMAG, SELFMAG) == 0
        && scanIdentityExports(fd, info.st_size) != ExportScan::LacksOne)
        m_handle = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd);
}

TPluginModule::~TPluginModule()
{
    if (m_handle)
        ::dlclose(m_handle);
}

void *TPluginModule::Resolve(const char *symbol) const
{
    return m_handle ? ::dlsym(m_handle, symbol) : nullptr;
}

TPluginList::TPluginList()
    : TPluginList(Settings().GetPluginPath())
{
}

TPluginList::TPluginList(const QString &folder)
    : m_mask(QStringLiteral("*.so"))
    , m_folder(folder)
{
    Refresh();
}

void TPluginList::Clear()
{
    m_items.clear();
}

void TPluginList::Refresh()
{
    Clear();
    const QString real = closedFolderChain(m_folder);
    if (real.isEmpty())
        return;
    const QDir dir(real);
    // Plain code-unit order of the names, whatever the locale: the first by name wins an id.
    QStringList names = dir.entryList({m_mask}, QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
    names.sort(Qt::CaseSensitive);
    QList<StampedFile> files, unknown;
    const auto &memos = probeMemos();
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat info {};
        if (!statNoFollow(path, info) || !S_ISREG(info.st_mode) || !ownedAndClosed(info))
            continue;
        files.append({path, stampOf(info)});
        const auto found = memos.constFind(path);
        if (found == memos.constEnd() || !(found->stamp == files.last().stamp))
            unknown.append(files.last());
    }
    learnIdentities(unknown);
    for (const StampedFile &file : files) {
        const auto found = memos.constFind(file.path);
        if (found != memos.constEnd() && found->stamp == file.stamp && found->isPlugin)
            m_items.append(found->plugin);
    }
}

const TPlugin *TPluginList::GetItem(int index) const
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return &m_items[index];
}

int TPluginList::IndexOfID(int32_t id) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].ID == id)
            return i;
    return -1;
}

QString TPluginList::NameOfID(int32_t id) const
{
    const int index = IndexOfID(id);
    return index < 0 ? QStringLiteral("未知") : m_items[index].Name;
}

bool TPluginList::ProbePlugin(const QString &path, TPlugin &plugin)
{
    QList<TPluginIdentity> answers;
    const bool asked = TPluginProcess::Identify({path}, answers);
    plugin = pluginOf(path, asked ? answers.first() : TPluginIdentity{});
    return asked && answers.first().IsPlugin;
}

// ---- the online operation ----

namespace {

// What the user is told when a plug-in ends without a document; the book is unchanged then.
QString CallFailureText(TPluginCall call)
{
    switch (call) {
    case TPluginCall::Crashed:
        return QStringLiteral("联网插件异常结束，账簿没有任何改动。");
    case TPluginCall::TimedOut:
        return QStringLiteral("联网插件在规定的时间内没有完成，已被终止，账簿没有任何改动。");
    case TPluginCall::NoHelper:
        return QStringLiteral("没有找到联网插件的运行程序") + TPluginProcess::HelperPath() + QStringLiteral("！");
    case TPluginCall::NotConfined:
        return QStringLiteral("联网插件没有运行，账簿没有任何改动：") + TPluginProcess::MissingConfinement().join(QString());
    default:
        return {};
    }
}

} // namespace

bool TPluginList::DoOnline(int32_t id, const QString &s1, const QString &s2, const QString &s3, int operation, int acctId) const
{
    const int index = IndexOfID(id);
    return index >= 0 && RunPluginOnline(m_items[index], s1, s2, s3, operation, acctId);
}

QByteArray GetSysInfoText(const TPluginScope &scope)
{
    TExport exporter;
    if (!exporter.BuildSysInfo(scope.PluginID, scope.AcctID))
        ShowErrorMsg(QStringLiteral("取得系统信息出错！"), QStringLiteral("E_01110"), {}, MB_OK | MB_ICONERROR);
    return exporter.SysInfoBytes();
}

bool RunPluginOnline(const TPlugin &plugin, const QString &s1, const QString &s2, const QString &s3, int operation, int acctId)
{
    if (InOutBusy)
        return false;
    if (plugin.FileName.isEmpty() || !QFileInfo::exists(plugin.FileName)) {
        ShowErrorMsg(QStringLiteral("没有找到插件") + plugin.FileName + QStringLiteral("！"), QStringLiteral("E_01103"), {},
                     MB_OK | MB_ICONERROR);
        return false;
    }
    const TPluginScope scope = TPluginScope::ForOperation(plugin.ID, operation, acctId);
    TPluginRequestTexts request;
    request.S1 = gbk::encode(s1);
    request.S2 = gbk::encode(s2);
    request.S3 = gbk::encode(s3);
    request.SysInfo = GetSysInfoText(scope);
    request.Operation = operation;

    QByteArray document;
    const TPluginCall call = TPluginProcess::Run(plugin.FileName, request, document);
    CloseProgress();
    if (call != TPluginCall::Returned) {
        const QString text = CallFailureText(call);
        if (!text.isEmpty())
            ShowMsgBox(text, {}, MB_OK | MB_ICONERROR);
        return false;
    }
    if (document.trimmed().isEmpty()) {
        ShowMsgBox(QStringLiteral("联网插件没有返回任何数据，账簿没有任何改动。"), {}, MB_OK | MB_ICONWARNING);
        return false;
    }

    const TImportProfile profile{scope.PluginID, scope.AcctID, scope.MayCreateAccounts};
    TImport importer;
    importer.SelectAll();
    importer.Profile = &profile;
    importer.PluginBankID = plugin.ID;
    const TBusyCursor busy;
    if (importer.ImportText(document) != 0) {
        ShowMsgBox(QStringLiteral("联网插件返回的数据不能导入，账簿没有任何改动。") + importer.LastError, {},
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
