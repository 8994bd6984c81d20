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

} // namespace
