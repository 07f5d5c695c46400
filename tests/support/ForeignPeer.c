/* A program that is not the bookkeeping program, on either end of the running program's socket.
   "ForeignPeer <socket> <text>" connects to the Unix socket, sends the text and prints what it is
   answered until the other side closes or two seconds pass, so that a test can see what a stranger
   gets from the running program; exit code 0 when it connected, also when the other side closed
   before taking what it sent. "ForeignPeer --listen <socket>" listens there in the running program's
   place, takes one connection within ten seconds, answers it as the running program does ("ready")
   and prints what it is sent until the other side closes or two seconds pass; exit code 0 when a
   start connected. */
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

/* Prints what arrives on fd until it closes or two seconds pass without a byte. */
static void printWhatArrives(int fd)
{
    char answer[256];
    struct pollfd waiting = {fd, POLLIN, 0};
    while (poll(&waiting, 1, 2000) == 1) {
        const ssize_t got = read(fd, answer, sizeof answer);
        if (got <= 0)
            break;
        fwrite(answer, 1, (size_t)got, stdout);
    }
}

static int listenAt(const struct sockaddr_un *address)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || bind(fd, (const struct sockaddr *)address, sizeof *address) != 0 || listen(fd, 4) != 0)
        return 1;
    struct pollfd waiting = {fd, POLLIN, 0};
    const int start = poll(&waiting, 1, 10000) == 1 ? accept(fd, NULL, NULL) : -1;
    if (start < 0)
        return 1;
    send(start, "ready\n", 6, MSG_NOSIGNAL);
    printWhatArrives(start);
    close(start);
    close(fd);
    unlink(address->sun_path);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int listening = strcmp(argv[1], "--listen") == 0;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[listening ? 2 : 1]);
    if (listening)
        return listenAt(&address);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (const struct sockaddr *)&address, sizeof address) != 0)
        return 1;
    if (send(fd, argv[2], strlen(argv[2]), MSG_NOSIGNAL) < 0) {
        close(fd);
        return 0;
    }
    printWhatArrives(fd);
    close(fd);
    return 0;
}
