/*
 * Reads a whole file on POSIX systems: opens it without blocking, then checks through the open
 * descriptor that it is a regular file within the size bound. It then reads 64 KiB chunks until
 * end of file, the bound or the deadline. Every refusal goes through FileReadRefusal so the
 * message names the file, and once opened the descriptor is closed on every return by a scope
 * guard.
 */
#include "FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Clock.h"

namespace {

// Turns the stat mode of a non-regular file into the reason text: folders, FIFOs, devices and
// sockets are named, and anything else gets a generic phrase.
const char* KindText(mode_t AMode) {
    if (S_ISDIR(AMode))
        return "is a folder, not a file";
    if (S_ISFIFO(AMode))
        return "is a pipe (FIFO), not a regular file";
    if (S_ISCHR(AMode) || S_ISBLK(AMode))
        return "is a device, not a regular file";
    if (S_ISSOCK(AMode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

} // namespace

TFileRead ReadRegularFile(const std::string& AFileName, size_t AMaxSize, int ADeadlineMs) {
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(AFileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // errno is copied at once, because building the message calls functions that may change
        // it.
        const int error = errno;
        if (error == ENOENT)
            return FileReadRefusal(fsMissing, AFileName, "does not exist");
        return FileReadRefusal(fsFailed, AFileName, std::string("cannot be opened: ") + std::strerror(error));
    }
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer{fd};
    // The kind and size of what was opened, not of what the name pointed to a moment before.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return FileReadRefusal(fsFailed, AFileName, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return FileReadRefusal(fsNotRegular, AFileName, KindText(info.st_mode));
    // A file of exactly AMaxSize bytes passes; one byte more is refused before anything is read.
    if (static_cast<uintmax_t>(info.st_size) > AMaxSize)
        return FileReadRefusal(fsTooLarge, AFileName, FileSizeLimitText(AMaxSize));
    TFileRead result;
    // The deadline is checked after each appended chunk, so reading stops at most one chunk after
    // it passes.
    const double deadline = MonotonicMs() + ADeadlineMs;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileReadRefusal(fsFailed, AFileName, std::string("cannot be read: ") + std::strerror(errno));
        }
        // A file still growing while it is read is held to the same bound.
        if (result.Content.size() + static_cast<size_t>(n) > AMaxSize)
            return FileReadRefusal(fsTooLarge, AFileName, FileSizeLimitText(AMaxSize));
        result.Content.append(buffer, static_cast<size_t>(n));
        if (MonotonicMs() > deadline)
            return FileReadRefusal(fsFailed, AFileName,
                                   "could not be read within " + std::to_string(ADeadlineMs / 1000) + " s");
    }
    result.Status = fsOk;
    return result;
}
