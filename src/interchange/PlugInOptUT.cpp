#include "interchange/PlugInOptUT.h"

#include <QDir>
#include <QHash>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

#include "store/GbkText.h"
#include "store/Settings.h"

namespace {

using NameFunc = const char *(*)();
using IntFunc = int32_t (*)();
using VerFunc = double (*)();

struct FileStamp
{
    qint64 size = -1;
    qint64 mtimeNs = -1;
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

// The identity of a trusted file, read once per stamp.
bool probeRemembered(const QString &path, const struct stat &info, TPlugin &plugin)
{
    const FileStamp stamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    auto &memos = probeMemos();
    auto found = memos.constFind(path);
    if (found == memos.constEnd() || !(found->stamp == stamp)) {
        ProbeMemo memo;
        memo.stamp = stamp;
        memo.isPlugin = TPluginList::ProbePlugin(path, memo.plugin);
        found = memos.insert(path, memo);
    }
    plugin = found->plugin;
    return found->isPlugin;
}

} // namespace

bool IsTrustedPluginPath(const QString &path)
{
    struct stat info {};
    if (!statNoFollow(path, info) || !ownedAndClosed(info))
        return false;
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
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
    struct stat folderInfo {};
    if (!statNoFollow(m_folder, folderInfo) || !S_ISDIR(folderInfo.st_mode) || !ownedAndClosed(folderInfo))
        return;
    const QDir dir(m_folder);
    // Plain code-unit order of the names, whatever the locale: the first by name wins an id.
    QStringList names = dir.entryList({m_mask}, QDir::Files | QDir::System | QDir::Hidden, QDir::Unsorted);
    names.sort(Qt::CaseSensitive);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        struct stat info {};
        if (!statNoFollow(path, info) || !S_ISREG(info.st_mode) || !ownedAndClosed(info))
            continue;
        TPlugin plugin;
        if (probeRemembered(path, info, plugin))
            m_items.append(plugin);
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
    plugin.FileName = path;
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return false;
    const auto type = reinterpret_cast<IntFunc>(library.resolve("GetPluginType"));
    const auto id = reinterpret_cast<IntFunc>(library.resolve("GetPluginID"));
    const auto ver = reinterpret_cast<VerFunc>(library.resolve("GetPluginVer"));
    const auto name = reinterpret_cast<NameFunc>(library.resolve("GetPluginName"));
    const bool complete = type && id && ver && name;
    if (complete) {
        const char *text = name();
        plugin.Name = text ? gbk::decode(QByteArrayView(text)) : QString();
        plugin.ID = id();
        plugin.Type = type();
        plugin.Ver = ver();
    }
    library.unload();
    return complete;
}
