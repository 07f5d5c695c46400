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
// so a file is loaded only when it and the folder belong to the user and nobody else may write them,
// nor change any folder above (TPluginModule); the file is checked and loaded through one descriptor.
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

    // Reads a shared object's identity; false (the file name still set) when it is not trusted (see
    // TPluginModule), does not load or lacks an export.
    static bool ProbePlugin(const QString &path, TPlugin &plugin);

private:
    QList<TPlugin> m_items;
    QString m_mask;
    QString m_folder;
};

// Whether a path may be loaded as code: a regular file (not a link) owned by the user, writable by
// neither group nor others, in a folder of the same kind, and every folder above it the user's or
// the system's and closed to others (or sticky). The same holds for a folder.
bool IsTrustedPluginPath(const QString &path);

// A plug-in library loaded for use. The file is opened once (never through a link), checked on that
// descriptor (a shared object of the user's that nobody else may write, in a folder chain closed
// to others, whose dynamic symbols include the four identity functions) and loaded through it
// ("/proc/self/fd/N"), so a file swapped in after the check is never the one that runs, and a
// shared object that is no plug-in never runs at all. Unloaded with the object.
class TPluginModule
{
public:
    explicit TPluginModule(const QString &path);
    ~TPluginModule();
    TPluginModule(const TPluginModule &) = delete;
    TPluginModule &operator=(const TPluginModule &) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    void *Resolve(const char *symbol) const;

private:
    void *m_handle = nullptr;
};
