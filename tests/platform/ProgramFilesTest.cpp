// The program's own files found from its folder: the installed tree and the build tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "Folders.h"
#include "ProgramFiles.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramFiles, InstalledFolderWinsWhereItExists) {
    const fs::path root = fs::temp_directory_path() / ("trellion-prefix-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/lib/x86_64-linux-gnu/trellion/sim");
    const std::string bin = (root / "usr/bin").string();
    const std::string prefix = (root / "usr").string();
    struct {
        const char* Name;
        std::string Installed, Beside, Expected;
    } cases[] = {
        {"installed plug-ins", "../lib/x86_64-linux-gnu/trellion", "", prefix + "/lib/x86_64-linux-gnu/trellion"},
        {"installed subfolder", "../lib/x86_64-linux-gnu/trellion/sim", "../sim", prefix + "/lib/x86_64-linux-gnu/trellion/sim"},
        {"not installed: beside", "../share/trellion/lang", "", bin},
        {"not installed: a neighbour", "../lib/nothing", "../sim", prefix + "/sim"},
        {"nothing installed apart", "", "", bin},
        {"trailing separator", "../lib/x86_64-linux-gnu/trellion/", "", prefix + "/lib/x86_64-linux-gnu/trellion"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledOrBeside(bin, c.Installed, c.Beside), c.Expected) << c.Name;
    fs::remove_all(root);
}

// Tests run from the build tree's bin/: everything beside them, the simulated converter in the
// build's sim/ folder, as the test environment names it.
TEST(ProgramFiles, BuildTreeKeepsFilesBesideTheProgram) {
    EXPECT_EQ(PluginFolder(), ProgramFolder());
    EXPECT_EQ(LanguageFolder(), ProgramFolder());
    const char* sim = std::getenv("TRELLION_SIM_DIR");
    ASSERT_TRUE(sim && *sim);
    EXPECT_TRUE(fs::equivalent(SimulatorLibraryFolder(), sim)) << SimulatorLibraryFolder();
}

} // namespace
