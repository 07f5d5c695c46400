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
// so the program never loads one itself: the identities are asked of the plug-in host (the confined
// child process of PluginProcess.h), a short run of its own for each file of a listing that it does
// not know yet. The host loads a file only when it and the folder belong to the user and nobody else
// may write them, nor change any folder above (TPluginModule); the file is checked and loaded through
// one descriptor. Identities are remembered for the run by path and content (the SHA-256 of the
// file's bytes): a list that scans again does not ask for an unchanged file a second time, whatever
// its times say. A content whose host was killed at the time-out is kept in "Program/HungPlugins.txt"
// of the user root and taken as no plug-in, by every list of this run and of later ones, until the
// content changes. The host's wait keeps the windows painting and closed to input, with a note on
// the screen while a file takes long.
//
// The online operation (DoOnline) of a plug-in:
//
//     struct PluginRequest { const char *s1; const char *s2; const char *s3; };  // never null
//     const char *DoOnline(uintptr_t appWindow, const PluginRequest *request, const char *sysInfo,
//                          int32_t operation);
//
// All texts are code page 936. sysInfo is the plug-in information document (GetSysInfoText); the
// result is an interchange document (root INOUTDATA) that stays valid until the plug-in is unloaded;
// the host copies it and never frees it, and takes a null result as an empty one. A plug-in runs in
// a child process of its own (the program "tallybook-pluginhost" beside the program), so that its
// crash or hang cannot take the book or the program with it, and confined (PluginConfinement.h) so
// that it reaches neither the book, nor the key, nor the program: appWindow is therefore 0, and the
// host's cleared environment names no display, so a plug-in works without windows of its own.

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

    // Runs the online operation of the first plug-in with the id (RunPluginOnline); false when no
    // plug-in has it. With acctId above 0 the operation works for that account alone.
    bool DoOnline(int32_t id, const QString &s1, const QString &s2, const QString &s3, int operation,
                  int acctId = 0) const;

    // Reads a shared object's identity through the plug-in host; false (the file name still set) when
    // it is not trusted (see TPluginModule), does not load, lacks an export or takes the host down.
    static bool ProbePlugin(const QString &path, TPlugin &plugin);

private:
    QList<TPlugin> m_items;
    QString m_mask;
    QString m_folder;
};

// Whom a plug-in's online operation works for: the accounts whose online details name its
// institution, with AcctID above 0 that account alone. Only those accounts (and the account groups
// of the institution) are described to it, with their passwords, and only those can its document
// book into; it may bring new accounts only in operation 1 (the online-bank account wizard).
struct TPluginScope
{
    int32_t PluginID = 0;
    int AcctID = 0;
    bool MayCreateAccounts = false;

    static TPluginScope ForOperation(int32_t pluginId, int operation, int acctId)
    {
        return {pluginId, acctId, operation == 1};
    }
};

// Runs one plug-in's online operation (in its child process) and imports its document into the
// open book, limited to the scope, in one write: true when the document was imported. The plug-in is
// not started while an import or export runs. A missing file, a plug-in that crashes, hangs past
// TPluginProcess::TimeoutMs or returns nothing, and a document that does not import each leave the
// book unchanged and say why (a plug-in that does not load or lacks DoOnline fails silently).
bool RunPluginOnline(const TPlugin &plugin, const QString &s1, const QString &s2, const QString &s3, int operation,
                     int acctId = 0);

// The plug-in information document of the open book for the scope (root SysInfo, GB2312, lines
// joined by CR LF); on failure the error box "取得系统信息出错！" (E_01110) and what was built.
QByteArray GetSysInfoText(const TPluginScope &scope);

// Whether a path may be loaded as code: a regular file (not a link) owned by the user, writable by
// neither group nor others, in a folder of the same kind, and every folder above it the user's or
// the system's and closed to others (or sticky). The same holds for a folder.
bool IsTrustedPluginPath(const QString &path);

// A plug-in library loaded for use, by the plug-in host alone. The file is opened once (never through
// a link), checked on that descriptor (a shared object of the user's that nobody else may write, in a
// folder chain closed to others, whose dynamic symbols include the four identity functions) and
// copied into sealed memory, which is what Load maps ("/proc/self/fd/N"): a file swapped in after
// the check is never the one that runs, a shared object that is no plug-in never runs at all, and
// the host, confined between the two steps, can reach the user's file by no path (nothing it runs
// opens, truncates or changes it). Unloaded with the object.
class TPluginModule
{
public:
    // Checks the file and copies it; none of its code runs.
    explicit TPluginModule(const QString &path);
    ~TPluginModule();
    TPluginModule(const TPluginModule &) = delete;
    TPluginModule &operator=(const TPluginModule &) = delete;

    // Loads the copy (its constructors run); false when the file was refused or does not load.
    bool Load();
    bool IsLoaded() const { return m_handle != nullptr; }
    void *Resolve(const char *symbol) const;

private:
    int m_copy = -1; // the sealed copy of the checked file
    void *m_handle = nullptr;
};
