#pragma once
// The child process in which a plug-in's DoOnline runs: the program "tallybook-pluginhost" loads the
// plug-in (with the checks of TPluginModule), calls DoOnline with the request and the information
// document it reads from its standard input, and writes the returned text to its standard output.
// A plug-in that crashes ends only the child; one that runs past the time-out is killed. The texts
// travel over the pipes only, never through files or the command line.

#include <QByteArray>
#include <QString>

enum class TPluginCall {
    Returned,     // DoOnline returned (Text holds its text; a null result is an empty text)
    NotLoaded,    // the file is no trusted plug-in or did not load
    NoDoOnline,   // the plug-in lacks the export
    Crashed,      // the child ended abnormally or answered garbage
    TimedOut,     // killed after the time-out
    NoHelper      // the child program is missing or did not start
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
    // The child program: "tallybook-pluginhost" beside the running program.
    static QString HelperPath();

    // Runs DoOnline of the plug-in file in a child process, keeping the user interface painted (but
    // closed to input) while it runs.
    static TPluginCall Run(const QString &pluginPath, const TPluginRequestTexts &request, QByteArray &text);
};

// The child's side: argv[1] the plug-in path; the request on standard input. Its exit code tells the
// parent what happened.
int PluginHostMain(int argc, char **argv);
