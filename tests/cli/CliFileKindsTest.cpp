// What trellion-cli does with names that are not ordinary files: it reads only regular files of a
// sensible size and says why it refuses anything else; it saves through links, never over a pipe,
// a device or a folder, keeps a file's mode, and tells a script when a file or its standard output
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "CliProcess.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& AText, const std::string& APart) { return AText.find(APart) != std::string::npos; }

TEST(CliFileKinds, OnlyRegularFilesAreRead) {
    const std::string folder = FreshFolder("kinds-read");
    const std::string fifo = folder + "pipe.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nested elements a megabyte and more deep: refused by size before any parsing.
    const std::string large = folder + "large.gvz";
    std::string nested = "<gravon_settings>";
    while (nested.size() < 1100 * 1024)
        nested += "<a>";
    WriteText(large, nested);
    const std::string fw = folder + "pipe.hex";
    ASSERT_EQ(::mkfifo(fw.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> Args;
        std::string Says;
    } cases[] = {
        // An endless device and a pipe without a writer: today these grew without end or hung.
        {{"--driver-settings", "/dev/zero", "info"}, "\"/dev/zero\" is a device"},
        {{"--driver-settings", fifo, "info"}, "\"" + fifo + "\" is a pipe"},
        {{"--driver-settings", folder, "info"}, "is a folder"},
        {{"diff", fifo}, "\"" + fifo + "\" is a pipe"},
        {{"restore", fifo}, "\"" + fifo + "\" is a pipe"},
        {{"write", large, "--yes"}, "is larger than 1 MiB"},
        {{"firmware", fw}, fw},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--simulate"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.Code, 2) << c.Args[1] << "\n" << run.Err;
        EXPECT_TRUE(Contains(run.Err, c.Says)) << c.Args[1] << "\n" << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

TEST(CliFileKinds, SavingFollowsLinksAndRefusesWhatIsNoFile) {
    const std::string folder = FreshFolder("kinds-write");
    fs::create_symlink("real.gvz", folder + "link.gvz");
    ASSERT_EQ(::mkfifo((folder + "pipe.gvz").c_str(), 0600), 0);
    fs::create_directories(folder + "folder.gvz");
    const bool device = ::mknod((folder + "null.gvz").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    WriteText(folder + "private.gvz", "old");
    ASSERT_EQ(::chmod((folder + "private.gvz").c_str(), 0600), 0);
    const struct {
        const char* Name;
        int Code;
        std::string Says;
        fs::file_type Kind; // what stays under the name
    } cases[] = {
        {"link.gvz", 0, "", fs::file_type::symlink},
        {"private.gvz", 0, "", fs::file_type::regular},
        {"pipe.gvz", 4, "is a pipe (FIFO)", fs::file_type::fifo},
        {"folder.gvz", 4, "is a folder", fs::file_type::directory},
        {"null.gvz", 4, "is a device", fs::file_type::character},
        {"missing/x.gvz", 4, "No such file or directory", fs::file_type::not_found},
    };
    for (const auto& c : cases) {
        if (std::string(c.Name) == "null.gvz" && !device)
            continue;
        const std::string target = folder + c.Name;
        const TCliRun run = RunCli({"defaults", "-o", target});
        EXPECT_EQ(run.Code, c.Code) << c.Name << "\n" << run.Err;
        EXPECT_TRUE(Contains(run.Err, c.Says)) << c.Name << "\n" << run.Err;
        EXPECT_EQ(fs::symlink_status(target).type(), c.Kind) << c.Name;
    }
    EXPECT_TRUE(Contains(ReadText(folder + "real.gvz"), "<gravon_settings>"));
    EXPECT_EQ(fs::status(folder + "private.gvz").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(Contains(ReadText(folder + "private.gvz"), "<gravon_settings>"));
}

TEST(CliFileKinds, StandardOutputThatCannotBeWrittenIsAnError) {
    const std::string folder = FreshFolder("kinds-stdout");
    // A file that differs from the regulator, so diff has lines to print.
    ASSERT_EQ(RunCli({"--simulate", "read", "-o", folder + "a.gvz"}).Code, 0);
    std::string text = ReadText(folder + "a.gvz");
    text.replace(text.find("<Power1>2000<"), 13, "<Power1>1500<");
    WriteText(folder + "b.gvz", text);
    const struct {
        std::vector<std::string> Args;
        const char* Stdout;
    } cases[] = {
        {{"--simulate", "diff", folder + "b.gvz"}, ">/dev/full"},
        {{"--simulate", "diff", folder + "b.gvz"}, ">&-"},
        {{"--simulate", "--json", "watch", "--count", "2"}, ">/dev/full"},
        {{"--help"}, ">/dev/full"},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(c.Args, "timing=off", {}, c.Stdout);
        EXPECT_EQ(run.Code, 4) << c.Args.back() << " " << c.Stdout << "\n" << run.Err;
        EXPECT_TRUE(Contains(run.Err, "cannot write the results to standard output")) << run.Err;
    }
    // A closed standard output never becomes the file being saved.
    const TCliRun saved = RunCli({"defaults", "-o", folder + "c.gvz"}, "timing=off", {}, ">&-");
    EXPECT_EQ(saved.Code, 0) << saved.Err;
    EXPECT_EQ(ReadText(folder + "c.gvz").rfind("\xEF\xBB\xBF<?xml", 0), 0u);
}

} // namespace
