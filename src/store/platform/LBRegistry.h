#pragma once
// The registry stand-in: the program's registry values kept in an ini-form file of the user root
// ("Registry.ini"), one section per root key and key path ("HKEY_CURRENT_USER\SOFTWARE\..."), value
// names without regard to case, written through at once. Texts are stored as "sz:" and the text in
// quotes (so that edge blanks survive), integers as "dword:" and decimal digits, binary data as "hex:"
// and hexadecimal digits.

#include <QByteArray>
#include <QString>
#include <optional>

enum class TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

class TLBRegistry
{
public:
    static constexpr const char *ProductKey = "SOFTWARE\\Fernquill\\Tallybook";

    TLBRegistry();
    explicit TLBRegistry(const QString &fileName);

    TRootKey RootKey() const { return m_root; }
    void SetRootKey(TRootKey root) { m_root = root; }

    // Closes the current key, switches to Root, creates the program key when missing and opens it.
    bool OpenProductKey(TRootKey root);
    // Opens a key below the current root; with CanCreate a missing key is created.
    bool OpenKey(const QString &key, bool canCreate);
    void CloseKey() { m_key.clear(); }
    const QString &CurrentPath() const { return m_key; }

    bool KeyExists(const QString &key) const;
    bool DeleteKey(const QString &key); // the key and the keys below it
    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);

    QString ReadString(const QString &name) const; // "" when missing or not a text
    bool WriteString(const QString &name, const QString &value);
    std::optional<int> ReadInteger(const QString &name) const;
    bool WriteInteger(const QString &name, int value);
    QByteArray ReadBinaryData(const QString &name) const;
    bool WriteBinaryData(const QString &name, const QByteArray &value);

    static QString DefaultFileName();

private:
    QString section(const QString &key) const;
    std::optional<QString> rawValue(const QString &name) const;

    QString m_fileName;
    TRootKey m_root = TRootKey::HKEY_CURRENT_USER;
    QString m_key; // the open key's path, empty when none is open
};
