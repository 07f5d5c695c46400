#pragma once
// The online-banking plug-ins: shared objects in the plug-in folder of the user root, each serving one
// online institution (a bank). A plug-in exports four identity functions (C calling convention):
//
//     const char *GetPluginName(void);   // display name, code page 936
//     int32_t GetPluginID(void);         // the institution, compared with an account's BankID
//     int32_t GetPluginType(void);
//     double GetPluginVer(void);
//
// A file without all four is not a plug-in and is left out silently. Loading a library runs its code,
// so a file is loaded only when it and the folder belong to the user and nobody else may write them.
// Identities are remembered by path, size and modification time: a list that scans again does not
// load an unchanged file a second time. No library stays loaded after a probe.

#include <QList>
#include <QString>
#include <cstdint>

struct TPlugin
{
    QString Name;
    int32_t ID = 0;
    double Ver = 0.0;
    int32_t Type = 0;
    QString FileName; // full path of the shared object
};

class TPluginList
{
public:
    // The list of the plug-in folder of the settings (scanned at once).
    TPluginList();
    // The list of another folder (scanned at once).
    explicit TPluginList(const QString &folder);

    // Scans the folder again: every "*.so" in file-name order, so that the first by name wins an id.
    void Refresh();
    void Clear();

    int GetCount() const { return int(m_items.size()); }
    // Null when the index is outside 0 .. count − 1.
    const TPlugin *GetItem(int index) const;
    // The first plug-in serving that institution, −1 when none.
    int IndexOfID(int32_t id) const;
    // That plug-in's name, "未知" when none.
    QString NameOfID(int32_t id) const;

    const QString &Mask() const { return m_mask; }
    const QString &Folder() const { return m_folder; }

    // Reads a shared object's identity; false (the file name still set) when it does not load or
    // lacks an export. Does not check ownership: callers go through IsTrustedPluginPath first.
    static bool ProbePlugin(const QString &path, TPlugin &plugin);

private:
    QList<TPlugin> m_items;
    QString m_mask;
    QString m_folder;
};

// Whether a path may be loaded as code: a regular file (not a link) owned by the user, writable by
// neither group nor others. The same holds for a folder.
bool IsTrustedPluginPath(const QString &path);
