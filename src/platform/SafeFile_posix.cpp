#include "SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

// ".~<process>_<n>.tmp": a suffix no other save uses at the same time, so two saves never share
// a temporary file, and the process it belongs to can be told from the name.
std::string TemporarySuffix() {
    static std::atomic<unsigned> counter{0};
    const long process = static_cast<long>(getpid());
    return ".~" + std::to_string(process) + "_" + std::to_string(++counter) + ".tmp";
}


// Temporary files whose names are too long for the folder fall back to this short prefix.
constexpr const char* ShortPrefix = "trellion";

std::string TemporaryName(const std::string& ABase) {
    const std::string suffix = TemporarySuffix();
    return ABase.size() + suffix.size() <= NAME_MAX ? ABase + suffix : ShortPrefix + suffix;
}

// The process id of a temporary name of ABase ("<base or short prefix>.~<pid>_<n>.tmp"), or 0.
long TemporaryOwner(const std::string& AName, const std::string& ABase) {
    for (const std::string& prefix : {ABase, std::string(ShortPrefix)}) {
        if (AName.size() <= prefix.size() + 2 || AName.compare(0, prefix.size(), prefix) != 0 ||
            AName.compare(prefix.size(), 2, ".~") != 0)
            continue;
        const char* digits = AName.c_str() + prefix.size() + 2;
        char* end = nullptr;
        const long process = std::strtol(digits, &end, 10);
        if (end == digits || *end != '_' || process <= 0)
            continue;
        const char* counter = end + 1;
        const long number = std::strtol(counter, &end, 10);
        if (end != counter && number >= 0 && std::strcmp(end, ".tmp") == 0)
            return process;
    }
    return 0;
}

// A save killed half way leaves its temporary file; once its process is gone nobody will
// finish or remove it, so the next save beside it does.
void RemoveStaleTemporaries(const std::string& AFolder, const std::string& ABase) {
    DIR* dir = ::opendir(AFolder.c_str());
    if (!dir)
        return;
    const long self = static_cast<long>(getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const long owner = TemporaryOwner(entry->d_name, ABase);
        if (owner == 0 || owner == self || !(::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH))
            continue;
        const std::string path = AFolder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

struct TTarget {
    std::string Path;   // the file to replace: the name, or what its symbolic links lead to
    std::string Folder; // its folder, where the temporary file goes so the rename stays atomic
    std::string Base;   // its name in that folder
    bool Exists = false;
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
};

std::string FolderOfPath(const std::string& APath) {
    const std::string::size_type slash = APath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : APath.substr(0, slash);
}

// Follows symbolic links (a saved link stays a link and its target gets the content) and refuses
// what is not a regular file: renaming over a FIFO, a device node or a folder would replace it.
TTarget ResolveTarget(const std::string& AFileName, std::string& AError) {
    TTarget target;
    target.Path = AFileName;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(target.Path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                AError = std::strerror(errno);
            break;
        }
        if (S_ISLNK(info.st_mode)) {
            if (hops >= 40) {
                AError = std::strerror(ELOOP);
                return target;
            }
            std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
            const ssize_t n = ::readlink(target.Path.c_str(), link.data(), link.size());
            if (n < 0) {
                AError = std::strerror(errno);
                return target;
            }
            link.resize(static_cast<size_t>(n));
            target.Path = link.front() == '/' ? link : FolderOfPath(target.Path) + "/" + link;
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            const char* kind = S_ISDIR(info.st_mode)                             ? "is a folder"
                               : S_ISFIFO(info.st_mode)                          ? "is a pipe (FIFO)"
                               : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "is a device"
                                                                                 : "is something else";
            AError = std::string(target.Path == AFileName ? "it " : target.Path + " ") + kind +
                     ", not a regular file to replace";
            return target;
        }
        target.Exists = true;
        target.Mode = info.st_mode & 07777;
        target.Owner = info.st_uid;
        target.Group = info.st_gid;
        break;
    }
    target.Folder = FolderOfPath(target.Path);
    const std::string::size_type slash = target.Path.rfind('/');
    target.Base = slash == std::string::npos ? target.Path : target.Path.substr(slash + 1);
    return target;
}



} // namespace

std::string ReplaceFileContent(const std::string& AFileName, const std::string& AContent) {
    std::string error;
    const TTarget target = ResolveTarget(AFileName, error);
    if (!error.empty())
        return error;
    RemoveStaleTemporaries(target.Folder, target.Base);
    const std::string temporary = target.Folder + "/" + TemporaryName(target.Base);
    // A new file gets the usual mode under the umask; a replaced one keeps its own below.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::string("cannot create a temporary file in ") + target.Folder + ": " + std::strerror(errno);
    int failure = 0;
    if (target.Exists) {
        // The owner only where the user may keep it (root, or a group the user is in); the mode
        // after it, as a change of owner may clear the set-id bits.
        if (::fchown(fd, target.Owner, target.Group) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), target.Group);
        if (::fchmod(fd, target.Mode) != 0)
            failure = errno;
    }
    for (size_t done = 0; done < AContent.size() && !failure;) {
        const ssize_t n = ::write(fd, AContent.data() + done, AContent.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            failure = errno;
    }
    // Without the flush a crash soon after the rename could leave an empty file under the name.
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.c_str(), target.Path.c_str()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return std::strerror(failure);
    }
    // The rename itself is made durable by flushing the folder; failing that changes nothing
    // about the file's content, so it is not reported.
    const int dir = ::open(target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}
