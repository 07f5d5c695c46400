#pragma once
// A full disk for a test: Work runs in a child process whose files cannot grow past Limit bytes (its
// writes past the limit fail with EFBIG, as writes on a full disk fail with ENOSPC). What the child
// writes to stderr comes back (a pipe, which the limit does not touch).

#include <QByteArray>
#include <functional>
#include <sys/resource.h>

struct TChildResult {
    int exitCode = -1; // 1 when Work answered true, 0 when false
    QByteArray stderrText;
};

TChildResult RunWithFileLimit(rlim_t limit, const std::function<bool()> &work);
// Inside Work: the disk has room again (the limit is lifted).
void LiftFileLimit();
