/*
 * Keeps the recent paths in one list, newest in front, and turns them into menu entries or into
 * numbered ini keys. The list itself is not cut when a path is added; Items and Save apply the
 * limit of five.
 */
#include "shell/RecentBooks.h"

#include "store/LBIniFile.h"
#include "store/Settings.h"
#include "store/Utils.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    // cleanPath evens out doubled or trailing separators and "..", so "/data/books/" equals
    // "/data/books". The comparison is of text only and does not follow links.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void TRecentBooks::AddRecentBook(const QString &path)
{
    for (int i = 0; i < std::min<int>(MaxItems, int(m_paths.size())); ++i)
        if (m_paths[i].compare(path, Qt::CaseInsensitive) == 0) {
            m_paths.removeAt(i);
            break;
        }
    m_paths.prepend(path);
}

QList<TRecentBookItem> TRecentBooks::Items(const QString &dataPath, const QString &openBook) const
{
    QList<TRecentBookItem> items;
    for (int k = 0; k < std::min<int>(MaxItems, int(m_paths.size())); ++k) {
        const QString &path = m_paths[k];
        const QFileInfo info(path);
        const QString name = sameFolder(info.absolutePath(), dataPath) ? info.fileName() : ShortenPath(path, 50);
        // The number is filled in before the name, so a "%1" inside a file name is not taken for a
        // place marker. The "&" makes the digit the entry's shortcut key.
        items.append({QStringLiteral("&%1 %2").arg(k + 1).arg(name), path,
                      !openBook.isEmpty() && path.compare(openBook, Qt::CaseInsensitive) == 0});
    }
    return items;
}

void TRecentBooks::Load(const TLBIniFile &ini)
{
    TLBIniFile reader(ini.FileName);
    const int n = reader.ReadSection(QLatin1String(Section));
    // Counts downwards because AddRecentBook puts each path in front. With n = 2 the keys tried
    // are File4, File3, File2, File1; numbers without an entry read as empty and are skipped.
    for (int k = 2 * n; k >= 1; --k) {
        const QString path = reader.ReadStringNoDef(QLatin1String(Section), QStringLiteral("File%1").arg(k));
        if (!path.isEmpty())
            AddRecentBook(SettingsExist() ? Settings().ResolveStoredPath(path) : path);
    }
}

void TRecentBooks::Save(TLBIniFile &ini) const
{
    // The old section goes first, or keys from a longer earlier list would stay behind the new
    // ones.
    ini.EraseSection(QLatin1String(Section));
    for (int k = 0; k < std::min<int>(MaxItems, int(m_paths.size())); ++k)
        ini.WriteString(QLatin1String(Section), QStringLiteral("File%1").arg(k + 1),
                        SettingsExist() ? Settings().StoredPath(m_paths[k]) : m_paths[k]);
}
