// Replacing a file's content: the file is always either the old or the complete new content,
// also when the save fails or the saving process is killed half way.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SafeFile.h"

namespace fs = std::filesystem;

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / ("trellion-safefile-" + std::to_string(::getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        FFile = (FFolder / "settings.xml").string();
    }
    void TearDown() override {
        fs::permissions(FFolder, fs::perms::owner_all);
        fs::remove_all(FFolder);
    }
    std::string Content() const {
        std::ifstream in(FFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t FilesInFolder() const { return std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()); }
    // Runs ABody in a child process; its exit code.
    static int InChild(const std::function<int()>& ABody) {
        const pid_t child = fork();
        if (child == 0)
            _exit(ABody());
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }

    fs::path FFolder;
    std::string FFile;
};

TEST_F(SafeFileTest, ReplacesTheWholeFileAndLeavesNothingBesideIt) {
    EXPECT_EQ(ReplaceFileContent(FFile, "first, longer content"), "");
    EXPECT_EQ(Content(), "first, longer content");
    EXPECT_EQ(ReplaceFileContent(FFile, "second"), "");
    EXPECT_EQ(Content(), "second");
    EXPECT_EQ(ReplaceFileContent(FFile, ""), "");
    EXPECT_EQ(Content(), "");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Each failure is reported with a reason, keeps the old file and cleans up after itself. The
// body runs in a child so that it may drop privileges or limit file sizes.
TEST_F(SafeFileTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
    const std::string old = "old content";
    const std::string big(256 * 1024, 'n');
    struct {
        const char* Name;
        std::function<void()> Prepare; // in the child, before saving
        std::string Target;
    } cases[] = {
        {"missing folder", [] {}, (FFolder / "missing" / "settings.xml").string()},
        {"unwritable folder",
         [this] {
             // Permissions do not stop root, so root gives up its identity for the child.
             fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
             if (geteuid() == 0 && setuid(65534) != 0)
                 _exit(101);
         },
         FFile},
        {"disk full",
         [] {
             // A file size limit fails the write half way, as a full disk does.
             signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                 _exit(101);
         },
         FFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(ReplaceFileContent(FFile, old), "");
        const int result = InChild([&] {
            c.Prepare();
            return ReplaceFileContent(c.Target, big).empty() ? 1 : 0;
        });
        fs::permissions(FFolder, fs::perms::owner_all);
        EXPECT_EQ(result, 0) << "the save must report its failure";
        EXPECT_EQ(Content(), old);
        EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
    }
}

TEST_F(SafeFileTest, ProcessKilledWhileSavingLeavesOldOrNewContent) {
    const std::string initial = "initial";
    const std::string a(3 * 1024 * 1024, 'a');
    const std::string b(2 * 1024 * 1024 + 17, 'b');
    ASSERT_EQ(ReplaceFileContent(FFile, initial), "");
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (int i = 0;; ++i)
                ReplaceFileContent(FFile, i % 2 ? a : b);
        }
        usleep(std::uniform_int_distribution<int>(1000, 40000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string content = Content();
        EXPECT_TRUE(content == initial || content == a || content == b)
            << "round " << round << ": " << content.size() << " bytes of '" << content.substr(0, 1) << "'";
    }
}

// What is under the name decides: a link is followed, anything but a regular file is refused and
// stays as it was, a replaced file keeps its mode and owner.
TEST_F(SafeFileTest, FollowsLinksRefusesOtherKindsKeepsModeAndOwner) {
    const std::string real = (FFolder / "real.gvz").string();
    std::ofstream(real) << "old";
    fs::create_symlink("real.gvz", FFolder / "link.gvz");
    ASSERT_EQ(::mkfifo((FFolder / "pipe.gvz").c_str(), 0600), 0);
    fs::create_directories(FFolder / "folder.gvz");
    // A device node needs the right to make one (root outside a restricted container).
    const bool device = ::mknod((FFolder / "null.gvz").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct {
        const char* Name;
        bool Saved;
        const char* Says; // part of the refusal
        fs::file_type Kind;
    } cases[] = {
        {"link.gvz", true, "", fs::file_type::symlink},
        {"pipe.gvz", false, "is a pipe (FIFO)", fs::file_type::fifo},
        {"folder.gvz", false, "is a folder", fs::file_type::directory},
        {"null.gvz", false, "is a device", fs::file_type::character},
    };
    for (const auto& c : cases) {
        if (std::string(c.Name) == "null.gvz" && !device)
            continue;
        const std::string target = (FFolder / c.Name).string();
        const std::string error = ReplaceFileContent(target, "new");
        EXPECT_EQ(error.empty(), c.Saved) << c.Name << ": " << error;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Name << ": " << error;
        EXPECT_EQ(fs::symlink_status(target).type(), c.Kind) << c.Name;
    }
    std::ifstream in(real);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "new") << "the link's target holds the content";

    ASSERT_EQ(ReplaceFileContent(FFile, "private"), "");
    ASSERT_EQ(::chmod(FFile.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(FFile.c_str(), 65534, 65534), 0);
    ASSERT_EQ(ReplaceFileContent(FFile, "still private"), "");
    struct stat info {};
    ASSERT_EQ(::stat(FFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
    EXPECT_EQ(Content(), "still private");
}

TEST_F(SafeFileTest, LongNamesSaveAndStaleTemporariesOfDeadProcessesGo) {
    // A name at the folder's limit leaves no room for the temporary file's suffix.
    const std::string longName = (FFolder / std::string(250, 'n')).string();
    EXPECT_EQ(ReplaceFileContent(longName, "long"), "");
    EXPECT_EQ(fs::file_size(longName), 4u);

    // A process that has ended, and one that is alive (this test's parent).
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string deadOne = FFile + ".~" + std::to_string(dead) + "_3.tmp";
    const std::string deadShort = (FFolder / ("trellion.~" + std::to_string(dead) + "_4.tmp")).string();
    const std::string alive = FFile + ".~" + std::to_string(getppid()) + "_1.tmp";
    const std::string other = (FFolder / ("other.gvz.~" + std::to_string(dead) + "_1.tmp")).string();
    for (const std::string& f : {deadOne, deadShort, alive, other})
        std::ofstream(f) << "half";
    EXPECT_EQ(ReplaceFileContent(FFile, "whole"), "");
    EXPECT_FALSE(fs::exists(deadOne));
    EXPECT_FALSE(fs::exists(deadShort));
    EXPECT_TRUE(fs::exists(alive)) << "a save still running is left alone";
    EXPECT_TRUE(fs::exists(other)) << "another file's temporaries are not this save's business";
    EXPECT_EQ(Content(), "whole");
}

} // namespace
