/*
 * Tests where the program looks for the user's documents and where its own folder is, inside a
 * fixture that points HOME and XDG_CONFIG_HOME at a per-process temporary folder and restores all
 * three variables afterwards. The documents folder comes first from XDG_DOCUMENTS_DIR, then from
 * the last quoted line of user-dirs.dirs, and otherwise falls back to Documents under HOME.
 * Relative or unquoted values are passed over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "Folders.h"

namespace fs = std::filesystem;

namespace {

// A private HOME and config folder, restored afterwards.
class DocumentsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved("HOME", FOldHome);
        Saved("XDG_CONFIG_HOME", FOldConfig);
        Saved("XDG_DOCUMENTS_DIR", FOldDocuments);
        // Cleared so that a value from the outer environment cannot decide a case before that case
        // sets its own.
        unsetenv("XDG_DOCUMENTS_DIR");
        // The process id in the name keeps concurrent runs of the test apart.
        FHome = fs::temp_directory_path() / ("trellion-home-" + std::to_string(::getpid()));
        fs::remove_all(FHome);
        fs::create_directories(FHome / "config");
        setenv("HOME", FHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FHome / "config").c_str(), 1);
    }
    void TearDown() override {
        Restore("HOME", FOldHome);
        Restore("XDG_CONFIG_HOME", FOldConfig);
        Restore("XDG_DOCUMENTS_DIR", FOldDocuments);
        fs::remove_all(FHome);
    }
    void WriteUserDirs(const std::string& AText) { std::ofstream(FHome / "config" / "user-dirs.dirs") << AText; }

    fs::path FHome;

private:
    // The optional stays empty when the variable is unset, so Restore then unsets it rather than
    // setting it to an empty value.
    static void Saved(const char* AName, std::optional<std::string>& AValue) {
        if (const char* v = std::getenv(AName))
            AValue = v;
    }
    static void Restore(const char* AName, const std::optional<std::string>& AValue) {
        if (AValue)
            setenv(AName, AValue->c_str(), 1);
        else
            unsetenv(AName);
    }
    std::optional<std::string> FOldHome, FOldConfig, FOldDocuments;
};

TEST_F(DocumentsFolderTest, FollowsTheEnvironmentThenTheUserDirsFileThenHomeDocuments) {
    fs::create_directories(FHome / "Dokumenty");
    fs::create_directories(FHome / "abs docs");
    const std::string home = FHome.string();
    struct {
        const char* Name;
        std::string Environment; // XDG_DOCUMENTS_DIR; empty: unset
        std::string UserDirs;    // empty: no file
        std::string Expected;
    } cases[] = {
        {"home relative", "", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n",
         home + "/Dokumenty"},
        {"trailing slash", "", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty/\"\n", home + "/Dokumenty"},
        {"absolute with escape", "", "XDG_DOCUMENTS_DIR=\"" + home + "/abs\\ docs\"\n", home + "/abs docs"},
        {"last one wins", "", "XDG_DOCUMENTS_DIR=\"$HOME/nowhere\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n",
         home + "/Dokumenty"},
        {"not created yet", "", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty2\"\n", home + "/Dokumenty2"},
        {"unquoted", "", "XDG_DOCUMENTS_DIR=$HOME/Dokumenty\n", home + "/Documents"},
        {"relative", "", "XDG_DOCUMENTS_DIR=\"Dokumenty\"\n", home + "/Documents"},
        {"no file", "", "", home + "/Documents"},
        {"environment first", home + "/abs docs/", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n", home + "/abs docs"},
        {"relative environment", "docs", "", home + "/Documents"},
    };
    for (const auto& c : cases) {
        // Removed before every case so that one case's file cannot leak into a case that wants
        // none; removing a missing file only returns false.
        fs::remove(FHome / "config" / "user-dirs.dirs");
        if (!c.UserDirs.empty())
            WriteUserDirs(c.UserDirs);
        if (c.Environment.empty())
            unsetenv("XDG_DOCUMENTS_DIR");
        else
            setenv("XDG_DOCUMENTS_DIR", c.Environment.c_str(), 1);
        // The expected values show that $HOME is expanded, a trailing slash is dropped, a
        // backslash-escaped space is unescaped and the folder need not exist yet.
        EXPECT_EQ(DocumentsFolder(), c.Expected) << c.Name;
        // Whatever the inputs, the result must never be the program's own folder.
        EXPECT_NE(DocumentsFolder(), ProgramFolder()) << c.Name;
    }
}

TEST(Folders, ProgramFolderHoldsThisTest) {
    const std::string folder = ProgramFolder();
    // The returned folder must hold the test binary platform_tests and must not end in a slash.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "platform_tests")) << folder;
    EXPECT_NE(folder.back(), '/');
}

TEST(Folders, JoinPath) {
    EXPECT_EQ(JoinPath("/a", "b.xml"), "/a/b.xml");
    // A folder that already ends in a slash gets no second one, and an empty folder yields the
    // bare file name.
    EXPECT_EQ(JoinPath("/a/", "b.xml"), "/a/b.xml");
    EXPECT_EQ(JoinPath("", "b.xml"), "b.xml");
}

} // namespace
