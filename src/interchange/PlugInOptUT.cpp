#include "interchange/PlugInOptUT.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <cerrno>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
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
#include "store/platform/Folders.h"
#include "store/platform/UserInterface.h"
#include "store/platform/WholeTransfer.h"

namespace {

struct FileStamp
{
    qint64 size = -1;
    qint64 ctimeNs = -1; // the change time: no writer can set it back
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp &) const = default;
};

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

// Reads the exported functions of a 64-bit shared object from its bytes' dynamic symbol table, without
// loading it: a file that lacks an identity function is never loaded, so none of its code runs.
ExportScan scanIdentityExports(const QByteArray &file)
{
    const qint64 size = file.size();
    if (size < qint64(sizeof(Elf64_Ehdr)) || size > LargestPlugin)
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

// The file's bytes, of the size fstat gave; false when it reads short.
bool readWhole(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(size);
    return size == 0 || ::pread(fd, bytes.data(), size_t(size), 0) == ssize_t(size);
}

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// The bytes in memory of their own that nobody can change any more (the seals), open as a
// descriptor; −1 on failure.
int sealedCopy(const QByteArray &bytes)
{
    // Kernels that tell executable memory from the rest want it asked for; older ones know no flag.
    int fd = ::memfd_create("tallybook-plugin", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = ::memfd_create("tallybook-plugin", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    if (TransferWhole(::write, fd, bytes.constData(), size_t(bytes.size()))
        && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0)
        return fd;
    ::close(fd);
    return -1;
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

// The SHA-256 of the file's bytes in hexadecimal, "" when it cannot be read; read again only when
// the file's stamp changed.
QByteArray contentKey(const QString &path, const FileStamp &stamp)
{
    static QHash<QString, std::pair<FileStamp, QByteArray>> known;
    const auto found = known.constFind(path);
    if (found != known.constEnd() && found->first == stamp)
        return found->second;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    const QByteArray key = hash.result().toHex();
    known.insert(path, {stamp, key});
    return key;
}

// What the plug-in host answered in this run for each file, with the content it answered for.
QHash<QString, std::pair<QByteArray, TPluginIdentity>> &answersOfRun()
{
    static QHash<QString, std::pair<QByteArray, TPluginIdentity>> answers;
    return answers;
}

// The contents whose host hung till the time-out, newest first: kept in the user root, so that no
// list asks them again, in this run or a later one, whatever the file's times say (a plug-in may
// give its own file a new change time), until the content changes.
constexpr qsizetype LargestHungList = 256;

QString hungListFile()
{
    return PathJoin(UserRoot(), QStringLiteral("Program/HungPlugins.txt"));
}

// One key a line.
QList<QByteArray> readHungList()
{
    QFile file(hungListFile());
    QList<QByteArray> keys;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.size() == 64 && !keys.contains(line))
                keys.append(line);
    return keys;
}

void writeHungList(const QList<QByteArray> &keys)
{
    const QString path = hungListFile();
    QSaveFile file(path);
    const QByteArray text = keys.mid(0, LargestHungList).join('\n') + '\n';
    if (MakePrivatePath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(text) == text.size())
        file.commit();
}

struct ListedFile
{
    QString path;
    QByteArray key;
};

// The identity of each file (none for a content that hung its host): this run's answer for its
// content, else the plug-in host's (a run for each file asked), which is remembered.
QList<TPluginIdentity> identitiesOf(const QList<ListedFile> &files)
{
    const QList<QByteArray> hung = readHungList();
    auto &known = answersOfRun();
    QStringList askPaths;
    QList<QByteArray> askKeys;
    for (const ListedFile &file : files) {
        const auto found = known.constFind(file.path);
        if (!hung.contains(file.key) && (found == known.constEnd() || found->first != file.key)) {
            askPaths.append(file.path);
            askKeys.append(file.key);
        }
    }
    QList<TPluginIdentity> answers;
    if (!askPaths.isEmpty() && TPluginProcess::Identify(askPaths, answers)) {
        // Read again: the windows went on meanwhile, and another list may have met a hang too.
        QList<QByteArray> hangs = readHungList();
        bool hungNow = false;
        for (qsizetype i = 0; i < askPaths.size(); ++i) {
            known.insert(askPaths[i], {askKeys[i], answers[i]});
            if (answers[i].TimedOut && !hangs.contains(askKeys[i])) {
                hangs.prepend(askKeys[i]);
                hungNow = true;
            }
        }
        if (hungNow)
            writeHungList(hangs);
    }
    QList<TPluginIdentity> identities;
    for (const ListedFile &file : files) {
        const auto found = known.constFind(file.path);
        const bool answered = found != known.constEnd() && found->first == file.key && !found->second.TimedOut;
        identities.append(answered && !hung.contains(file.key) ? found->second : TPluginIdentity{});
    }
    return identities;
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
    // Checked and copied through one descriptor: the file checked is the file that runs.
    if (closedFolderChain(QFileInfo(path).absolutePath()).isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    QByteArray bytes;
    // A file that is no shared object at all, or one that lacks an identity function, is never
    // handed to the loader (whose loading would run its constructors).
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ownedAndClosed(info) && info.st_size <= LargestPlugin
        && readWhole(fd, info.st_size, bytes) && bytes.startsWith(ELFMAG)
        && scanIdentityExports(bytes) != ExportScan::LacksOne)
        m_copy = sealedCopy(bytes);
    ::close(fd);
}

TPluginModule::~TPluginModule()
{
    if (m_handle)
        ::dlclose(m_handle);
    if (m_copy >= 0)
        ::close(m_copy);
}

bool TPluginModule::Load()
{
    if (!m_handle && m_copy >= 0) {
        m_handle = ::dlopen(QByteArray("/proc/self/fd/" + QByteArray::number(m_copy)).constData(), RTLD_NOW | RTLD_LOCAL);
        // Mapped, the copy needs no descriptor: the plug-in finds none of the host's beyond its pipes.
        ::close(m_copy);
        m_copy = -1;
    }
    return m_handle != nullptr;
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
    QList<ListedFile> files;
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat info {};
        if (!statNoFollow(path, info) || !S_ISREG(info.st_mode) || !ownedAndClosed(info))
            continue;
        const QByteArray key = contentKey(path, stampOf(info));
        if (!key.isEmpty())
            files.append({path, key});
    }
    const QList<TPluginIdentity> identities = identitiesOf(files);
    for (qsizetype i = 0; i < files.size(); ++i)
        if (identities[i].IsPlugin)
            m_items.append(pluginOf(files[i].path, identities[i]));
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
