#include "SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A name no other save uses at the same time, so two saves never share a temporary file.
std::string TemporaryName(const std::string& AFileName) {
    static std::atomic<unsigned> counter{0};
    const long process = static_cast<long>(getpid());
    return AFileName + ".~" + std::to_string(process) + "_" + std::to_string(++counter) + ".tmp";
}

} // namespace

std::string ReplaceFileContent(const std::string& AFileName, const std::string& AContent) {
    const std::string temporary = TemporaryName(AFileName);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    int error = 0;
    for (size_t done = 0; done < AContent.size() && !error;) {
        const ssize_t n = ::write(fd, AContent.data() + done, AContent.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // Without the flush a crash soon after the rename could leave an empty file under the name.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), AFileName.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return std::strerror(error);
    }
    // The rename itself is made durable by flushing the folder; failing that changes nothing
    // about the file's content, so it is not reported.
    const std::string::size_type slash = AFileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : AFileName.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}
