// Reading a whole file from outside: only regular files of a bounded size are read; anything
// else is refused at once, with a message naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "FileRead.h"

namespace fs = std::filesystem;

namespace {

TEST(FileRead, OnlyRegularFilesOfTheirSizeAreRead) {
    const fs::path folder = fs::temp_directory_path() / ("trellion-fileread-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string regular = (folder / "settings.xml").string();
    std::ofstream(regular) << "<a/>";
    fs::create_symlink(regular, folder / "link.xml");
    const std::string fifo = (folder / "pipe.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (folder / "large.xml").string();
    std::ofstream(large) << std::string(MaxDocumentFileSize + 1, 'x');
    const struct {
        std::string File;
        TFileReadStatus Status;
        const char* Says;
    } cases[] = {
        {regular, fsOk, ""},
        {(folder / "link.xml").string(), fsOk, ""},
        {(folder / "missing.xml").string(), fsMissing, "does not exist"},
        // A FIFO without a writer would block an ordinary open; /dev/zero would never end.
        {fifo, fsNotRegular, "is a pipe (FIFO)"},
        {"/dev/zero", fsNotRegular, "is a device"},
        {folder.string(), fsNotRegular, "is a folder"},
        {large, fsTooLarge, "is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const TFileRead read = ReadRegularFile(c.File);
        EXPECT_EQ(read.Status, c.Status) << c.File;
        if (c.Status == fsOk) {
            EXPECT_EQ(read.Content, "<a/>") << c.File;
            EXPECT_EQ(read.Error, "");
        } else {
            EXPECT_EQ(read.Content, "") << c.File;
            EXPECT_EQ(read.Error.rfind("\"" + c.File + "\" ", 0), 0u) << read.Error;
            EXPECT_NE(read.Error.find(c.Says), std::string::npos) << read.Error;
        }
    }
    // A bound of the caller's kind (firmware files are larger).
    EXPECT_EQ(ReadRegularFile(large, MaxDocumentFileSize + 1).Status, fsOk);
    fs::remove_all(folder);
}

} // namespace
