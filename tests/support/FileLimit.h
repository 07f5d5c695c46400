#pragma once
// A full disk for a test: work run in a child process whose files cannot grow past a limit (its
// writes past the limit fail with EFBIG, as they fail with ENOSPC on a full disk).

#include <QByteArray>
#include <functional>
#include <sys/resource.h>

struct ChildResult {
    int exitCode = -1; // Work's answer: 0 when it reported the failure
    QByteArray stderrText;
};

// Runs Work in a child whose files cannot grow past Limit bytes (its stderr through a pipe, which
// the limit does not touch); the child's exit code is 1 when Work answered true, else 0.
ChildResult runWithFileLimit(rlim_t limit, const std::function<bool()> &work);
