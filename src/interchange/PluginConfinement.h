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
//   own entries of /proc and the machine's, never another process's) may be read (and the libraries
//   mapped), a few devices read and written, the scratch folder used freely, and nothing else of the
//   file system reached, the plug-in's own file neither (the host loads a sealed copy it made before,
//   so that no Landlock level, ABI 2 with its untold truncation included, leaves the user's file open
//   to it); from ABI 6 on, no signal and no abstract socket reaches a process outside the host either;
// - a system-call filter (seccomp) that refuses every call but those a bank plug-in needs: memory,
//   threads, its own signals, time, the files Landlock lets it reach, and internet sockets of the
//   bank's kinds (TCP and UDP over IPv4 and IPv6: no other protocol, whose module the kernel would
//   load for the asking). It refuses every other socket family (Landlock does not cover connecting to a Unix socket by path:
//   the X server, the session bus, the agents and the running program would all answer), any
//   process but threads (nothing the plug-in starts outlives its run), namespaces, signals to any
//   other process, and what Landlock leaves open on files at every level (rights, owners, times,
//   extended attributes, truncation by path) or below ABI 6 (signals, also through SIGIO).
// The network stays open: a plug-in talks to its bank (and names its bank through the DNS over
// UDP, which the C library falls back to when its Unix-socket services are refused).
//
// Without Landlock or the filter no plug-in code runs at all: the host refuses to load it.
//
// A build under the sanitizers lets the host read its own program file as well, for the runtime to
// name the lines of its reports (see SanitizedHost.h); nothing else differs.

#include <QByteArray>

// The Landlock ABI version of the running kernel, 0 where it has no Landlock (or it is disabled).
int LandlockAbi();
// The Landlock ABI the host confines itself at: the kernel's own, or the lower level asked for (the
// rules as built for an older kernel: 2 for Debian 12's, 0 for none); a negative limit asks for the
// kernel's own.
int LandlockAbiWithin(int limit);
// Whether the running kernel takes system-call filters.
bool HasSyscallFilter();

// Closes every descriptor from 3 on.
void CloseInheritedDescriptors();

// Replaces the environment by the host's own few variables (see above).
void ResetHostEnvironment(const QByteArray &scratchFolder);

// Sets the process flags and restricts the process for good to the rule set at the Landlock ABI
// (at most the kernel's) and to the filter above. False when either cannot be had (no Landlock at
// that level, no filter, or the kernel refused one): the host must then not load the plug-in.
bool ConfineHost(const QByteArray &scratchFolder, int landlockAbi);
