#pragma once
// The child process in which plug-in code runs, and the only process that ever loads a plug-in: the
// program "tallybook-pluginhost" confines itself (PluginConfinement.h), then loads the plug-in (with
// the checks of TPluginModule) and either answers its identity functions for the listing or calls
// DoOnline with the request and the information document it reads from its standard input, writing
// what it got to its standard output. A plug-in that crashes ends only the child; one that runs past
// the time-out is killed. The texts travel over the pipes only, never through files or the command
// line. Each run has a private scratch folder of its own, the only place the plug-in may write.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

enum class TPluginCall {
    Returned,     // DoOnline returned (Text holds its text; a null result is an empty text)
    NotLoaded,    // the file is no trusted plug-in or did not load
    NoDoOnline,   // the plug-in lacks the export
    Crashed,      // the child ended abnormally or answered garbage
    TimedOut,     // killed after the time-out
    NoHelper,     // the child program is missing or did not start
    NotConfined   // the kernel cannot confine the child, which loaded nothing
};

// What a plug-in file answered to the identity functions (the name in code page 936).
struct TPluginIdentity
{
    bool IsPlugin = false; // loaded, with all four functions
    bool TimedOut = false; // its host was killed at the time-out (no plug-in then)
    QByteArray Name;
    int32_t ID = 0;
    int32_t Type = 0;
    double Ver = 0.0;
};

struct TPluginRequestTexts
{
    QByteArray S1, S2, S3; // code page 936
    QByteArray SysInfo;
    int Operation = 0;
};

class TPluginProcess
{
public:
    // How long a plug-in may run (it may wait for its user), in milliseconds.
    static inline int TimeoutMs = 10 * 60 * 1000;
    // How long the identity functions of one file may take, in milliseconds.
    static inline int IdentityTimeoutMs = 10 * 1000;
    // Empty: each run gets a fresh private folder, removed after it. Tests name a folder that stays,
    // to see what their plug-ins wrote there.
    static inline QString ScratchFolder;
    // The Landlock ABI the child confines itself at: -1 the kernel's own; tests ask for a lower one
    // (the rules as built for an older kernel), 0 for none.
    static inline int LandlockAbiLimit = -1;
    // The child program: "tallybook-pluginhost" beside the running program.
    static QString HelperPath();
    // The lines for the parts of the host's confinement that a kernel lacks (no Landlock: the
    // files; no system-call filter: the Unix sockets, the processes and the rest), one line per
    // part; without either no plug-in runs. The program writes them to the log before its first
    // plug-in run, and tells them when an online operation cannot run.
    static QStringList MissingConfinement(int landlockAbi, bool syscallFilter);
    // Those of this kernel at the level of the runs.
    static QStringList MissingConfinement();
    // Removes a run's scratch folder whole, whatever its plug-in did to its rights; a folder that
    // stays is written to the log with the cause. False then.
    static bool RemoveScratch(const QString &folder);

    // Runs DoOnline of the plug-in file in a child process, keeping the user interface painted (but
    // closed to input) while it runs.
    static TPluginCall Run(const QString &pluginPath, const TPluginRequestTexts &request, QByteArray &text);

    // The identity of each file, each in a short child run of its own, so that no plug-in answers
    // for another (a file whose code crashes or hangs its child is taken as no plug-in; one killed
    // at the time-out is written to the log). Returns when all are answered, the windows painting
    // and answering meanwhile but closed to input (as in Run), with a note on the screen while a
    // file takes long. False, with no answers, when the child program is missing or did not start.
    static bool Identify(const QStringList &pluginPaths, QList<TPluginIdentity> &answers);
};

// The child's side: "<scratch folder> <Landlock ABI> online <plug-in> <operation>", the request on
// standard input; or "<scratch folder> <Landlock ABI> identify <plug-in>". Its exit code tells the
// parent what happened.
int PluginHostMain(int argc, char **argv);
