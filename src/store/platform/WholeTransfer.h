#pragma once
// Reading or writing a whole size through a file descriptor: a read or write may move fewer bytes
// (a pipe moves them in pieces, a signal cuts a call short), so the call is repeated until all are
// moved. Async-signal-safe: no allocation, only the transfer itself.

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

// Transfer is called as transfer(fd, data, size) and answers as read(2) and write(2) do. False at
// the end of the data (a read that moved nothing) or on an error, errno then saying which.
template <class Byte, class Transfer>
bool TransferWhole(Transfer transfer, int fd, Byte *data, size_t size)
{
    while (size > 0) {
        const ssize_t done = transfer(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}
