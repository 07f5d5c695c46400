/* A program that is not the bookkeeping program: it connects to the Unix socket at argv[1], sends
   argv[2] and prints what it is answered until the other side closes or two seconds pass, so that
   a test can see what a stranger gets from the running program. Exit code 0 when it connected, also
   when the other side closed before taking what it sent. */
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (const struct sockaddr *)&address, sizeof address) != 0)
        return 1;
    if (send(fd, argv[2], strlen(argv[2]), MSG_NOSIGNAL) < 0) {
        close(fd);
        return 0;
    }
    char answer[256];
    struct pollfd waiting = {fd, POLLIN, 0};
    while (poll(&waiting, 1, 2000) == 1) {
        const ssize_t got = read(fd, answer, sizeof answer);
        if (got <= 0)
            break;
        fwrite(answer, 1, (size_t)got, stdout);
    }
    close(fd);
    return 0;
}
