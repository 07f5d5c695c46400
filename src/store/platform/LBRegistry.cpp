/*
 * Keeps registry-like keys and typed values in an ini file, while the object remembers only the
 * file name, a root and an open key path. Values are read and written in the section built from
 * that root and path, so a key has to be opened first. Each operation goes to the file through a
 * new ini object. Every value carries a type prefix that its reader checks, so a value of another
 * type reads as missing.
 */
#include "store/platform/LBRegistry.h"

#include "store/LBIniFile.h"
#include "store/platform/Folders.h"

namespace {

const QString KeyMarker = QStringLiteral("@"); // the entry that makes an empty key exist

QString rootName(TRootKey root)
{
    return root == TRootKey::HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                : QStringLiteral("HKEY_CURRENT_USER");
}

QString normalizedKey(QString key)
{
    // For example "/SOFTWARE/X/" becomes "SOFTWARE\X"; doubled separators in the middle stay.
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

} // namespace

TLBRegistry::TLBRegistry() : m_fileName(DefaultFileName()) {}

TLBRegistry::TLBRegistry(const QString &fileName) : m_fileName(fileName) {}

QString TLBRegistry::DefaultFileName()
{
    return PathJoin(UserRoot(), QStringLiteral("Registry.ini"));
}

QString TLBRegistry::section(const QString &key) const
{
    return rootName(m_root) + QLatin1Char('\\') + normalizedKey(key);
}

bool TLBRegistry::OpenProductKey(TRootKey root)
{
    // Closed first, so a failed open leaves no key open rather than the former path under the new
    // root.
    CloseKey();
    m_root = root;
    return OpenKey(QString::fromLatin1(ProductKey), true);
}

bool TLBRegistry::OpenKey(const QString &key, bool canCreate)
{
    // The path counts from the root, not from the open key. On failure the key opened before stays
    // open.
    const QString path = normalizedKey(key);
    if (!KeyExists(path)) {
        if (!canCreate)
            return false;
        TLBIniFile ini(m_fileName);
        if (!ini.WriteString(section(path), KeyMarker, QString()))
            return false;
    }
    m_key = path;
    return true;
}

bool TLBRegistry::KeyExists(const QString &key) const
{
    const QString wanted = section(key);
    for (const QString &s : TLBIniFile(m_fileName).ReadSections())
        if (s.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLBRegistry::DeleteKey(const QString &key)
{
    TLBIniFile ini(m_fileName);
    const QString wanted = section(key);
    bool ok = true;
    // The added backslash spares siblings: deleting "A\B" takes "A\B\C" but not "A\BC". The erase
    // stands before "&& ok", so one failure does not stop the rest.
    for (const QString &s : ini.ReadSections())
        if (s.compare(wanted, Qt::CaseInsensitive) == 0 || s.startsWith(wanted + QLatin1Char('\\'), Qt::CaseInsensitive))
            ok = ini.EraseSection(s) && ok;
    if (normalizedKey(key).compare(m_key, Qt::CaseInsensitive) == 0)
        CloseKey();
    return ok;
}

std::optional<QString> TLBRegistry::rawValue(const QString &name) const
{
    if (m_key.isEmpty())
        return std::nullopt;
    TLBIniFile ini(m_fileName);
    // A value is stored with its type marker, so an empty text still reads as present.
    const QString v = ini.ReadStringNoDef(section(m_key), name);
    // An empty entry counts as missing, so the "@" marker written by OpenKey is not reported as a
    // value.
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

bool TLBRegistry::ValueExists(const QString &name) const
{
    return rawValue(name).has_value();
}

bool TLBRegistry::DeleteValue(const QString &name)
{
    return TLBIniFile(m_fileName).DeleteKey(section(m_key), name);
}

QString TLBRegistry::ReadString(const QString &name) const
{
    const auto v = rawValue(name);
    if (!v || !v->startsWith(QLatin1String("sz:")))
        return {};
    QString text = v->mid(3);
    // Only the outer pair of quotes goes: the text "a" with quotes of its own is stored as
    // sz:""a"" and comes back with them.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    return text;
}

bool TLBRegistry::WriteString(const QString &name, const QString &value)
{
    return TLBIniFile(m_fileName).WriteString(section(m_key), name, QStringLiteral("sz:\"") + value + QLatin1Char('"'));
}

std::optional<int> TLBRegistry::ReadInteger(const QString &name) const
{
    const auto v = rawValue(name);
    if (!v || !v->startsWith(QLatin1String("dword:")))
        return std::nullopt;
    bool ok = false;
    const int n = v->mid(6).toInt(&ok);
    // Text that is no number, or one too large for an int, gives no value instead of 0.
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool TLBRegistry::WriteInteger(const QString &name, int value)
{
    return TLBIniFile(m_fileName).WriteString(section(m_key), name, QStringLiteral("dword:") + QString::number(value));
}

QByteArray TLBRegistry::ReadBinaryData(const QString &name) const
{
    const auto v = rawValue(name);
    if (!v || !v->startsWith(QLatin1String("hex:")))
        return {};
    // Empty data is stored as a bare "hex:" and reads like a missing value; ValueExists tells the
    // two apart.
    return QByteArray::fromHex(v->mid(4).toLatin1());
}

bool TLBRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    return TLBIniFile(m_fileName).WriteString(section(m_key), name,
                                              QStringLiteral("hex:") + QString::fromLatin1(value.toHex()));
}
