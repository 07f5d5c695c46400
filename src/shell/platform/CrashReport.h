#pragma once
// The crash report's file: when a fatal signal ends the program, its handler writes what the user
// may send to the maker's support into "CrashReport.txt" in the user root (the file is the user's
// own, mode 0600); the next start shows it and takes it away. Nothing leaves the machine unless the
// user sends it. The handler only writes prepared bytes and the time: nothing in it allocates or locks.

#include <QString>

// Prepares the report's header and installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void InstallCrashHandler(const QString &userRoot);
// The page shown now, for the "激活窗口" line ("class - title", or empty).
void NoteActivePage(const QString &text);
QString NotedActivePage();

// The report's lines for an unexpected error: the program, the error's kind and message, the page
// shown and the system.
QString CrashReportText(const QString &errorKind, const QString &message, const QString &activePage);
// Writes a report file for an unexpected error caught by the program itself.
bool WriteCrashReport(const QString &userRoot, const QString &text);
// The text of a report left by the last run ("" when none), and removes its file.
QString TakeCrashReport(const QString &userRoot);
QString CrashReportFile(const QString &userRoot);
