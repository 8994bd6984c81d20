#include "Terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool StdinIsTerminal() { return isatty(0) != 0; }
bool StdoutIsTerminal() { return isatty(1) != 0; }
bool StderrIsTerminal() { return isatty(2) != 0; }

void GuardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Opened the wrong way round: the lowest free number is fd, and using it fails.
            const int guard = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            if (guard >= 0 && guard != fd)
                ::close(guard);
        }
}
