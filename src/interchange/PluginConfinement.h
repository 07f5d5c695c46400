#pragma once
// What the plug-in host does to itself before it loads a plug-in: a plug-in is the user's own code
// but not the user, and must reach neither the book, nor the key, nor the program.
//
// - every descriptor above the standard three is closed (the host keeps only its pipes);
// - the environment is cleared: PATH is the system's, HOME and TMPDIR name the private scratch
//   folder, LANG and LC_ALL keep the locale the host was started with;
// - PR_SET_NO_NEW_PRIVS, and PR_SET_DUMPABLE off (no core file, no tracing, /proc of the host closed
//   to its siblings);
// - a Landlock rule set: the system's own folders (/usr, /etc, /sys, the library folders, the host's
//   own entries of /proc and the machine's, never another process's) and
//   the plug-in files may be read (and the plug-ins and libraries mapped), a few devices read and
//   written, the scratch folder used freely, and nothing else of the file system reached; from ABI 6
//   on, no signal and no abstract socket reaches a process outside the host either;
// - a system-call filter (seccomp): no Unix-domain socket of any kind, by path or abstract name
//   (Landlock does not cover connecting by path: the X server, the session bus, the agents and the
//   running program would all answer), and no process but threads, so that nothing the plug-in
//   starts outlives its run.
// The network stays open: a plug-in talks to its bank (and names its bank through the DNS over
// UDP, which the C library falls back to when its Unix-socket services are refused).

#include <QByteArray>
#include <QList>

// The Landlock ABI version of the running kernel, 0 where it has no Landlock (or it is disabled).
int LandlockAbi();
// Whether the running kernel takes system-call filters.
bool HasSyscallFilter();

// Closes every descriptor from 3 on.
void CloseInheritedDescriptors();

// Replaces the environment by the host's own few variables (see above).
void ResetHostEnvironment(const QByteArray &scratchFolder);

// Sets the process flags and, where the kernel has them, restricts the process to the rule set and
// the filter above for good. False when the kernel refused either (the host must not go on).
bool ConfineHost(const QList<QByteArray> &pluginFiles, const QByteArray &scratchFolder);
