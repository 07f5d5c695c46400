#pragma once
// What the plug-in host and the program do for the sanitizers' runtime in a build under the
// sanitizers (TALLYBOOK_SANITIZED); in every other build these do nothing.
//
// - Options: the host starts with the sanitizers' options of the program's run (the runtime reads
//   them before main; the host clears its environment before it loads a plug-in).
// - Leaks: the leak check at the end of a process stops the world through a tracer process of its
//   own (a clone without CLONE_THREAD) that attaches to every thread with ptrace. The confined
//   host may start no process, trace nothing and is not dumpable: the check would fail and end the
//   host with the runtime's error code however well the plug-in ran. So the host's leaks are
//   checked once, just before it confines itself, which ends the runtime's check at exit as well:
//   what the host and the plug-in leak after that goes unchecked.
// - Reports: the host's standard error leads nowhere (a plug-in prints there), and confined the
//   host writes only to its scratch folder: the runtime writes its reports there, and the program
//   copies them to its own standard error after the run.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The environment variables the host gets from the program's own environment for the runtime.
QStringList SanitizerOptionVariables();

// The host's side, after its descriptors are closed and before it confines itself.
void SettleSanitizerRuntime(const QByteArray &scratchFolder);

// The program's side, once the host has ended: writes the host's reports in the scratch folder to
// the program's standard error and removes them.
void ForwardHostSanitizerReports(const QString &scratchFolder);
