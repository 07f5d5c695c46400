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

// The same limit on this process for the life of the object, for screens, whose process cannot be
// forked safely (Qt's threads may hold locks); the former limit comes back at the end.
class TFileLimitHere
{
public:
    explicit TFileLimitHere(rlim_t limit);
    ~TFileLimitHere();
    TFileLimitHere(const TFileLimitHere &) = delete;
    TFileLimitHere &operator=(const TFileLimitHere &) = delete;

private:
    rlimit m_former{};
    void (*m_formerHandler)(int) = nullptr;
};
