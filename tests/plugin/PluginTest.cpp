// The plug-in loader and the driver adapter against real libraries: the FTDI driver plug-in and a
// deliberately incomplete plug-in that is not a driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "ComDriver.h"
#include "DynLib.h"
#include "Plugin.h"
#include "SimFtdiControl.h"
#include "TestEnv.h"

namespace {
namespace fs = std::filesystem;

// Must equal the identity the driver plug-in reports through GetID.
const std::string FerrolinkID = "8E9B1C5B-FA27-4CF0-B48D-AB8FE37F594B";
// The identity that OddPlugin's GetID returns.
const std::string OddID = "0DD0DD00-0000-4000-8000-000000000001";

// Used on the driver plug-in's path, to check that paths are matched without regard to case.
std::string Upper(std::string AText) {
    std::transform(AText.begin(), AText.end(), AText.begin(), [](unsigned char c) { return std::toupper(c); });
    return AText;
}

// Reads the odd plug-in's own call counter through the already loaded library. The count includes
// GetID, GetFlags, Open and Connect, and the function returns -1 when the library is not loaded.
int OddCalls() {
    auto calls = reinterpret_cast<int (*)()>(LoadedLibrarySymbol(ODDPLUGIN_PATH, "OddCalls"));
    return calls ? calls() : -1;
}

class PluginListTest : public ::testing::Test {
protected:
    // Resets the simulated converter so every test starts from the same state.
    void SetUp() override {
        SimFtdi_Reset();
        FCopyDir = ScratchFolder("plugin_copy");
        fs::create_directories(FCopyDir);
    }
    void TearDown() override { fs::remove_all(FCopyDir); }
    fs::path FCopyDir;
};

TEST_F(PluginListTest, SamePathOrSameIdentityLoadsOnce) {
    TPluginList list(PluginClass<TComDriver>());
    // An empty list has no selection (-1). The first plug-in added becomes the selection (0).
    EXPECT_EQ(list.ItemIndex(), -1);
    ASSERT_EQ(list.AddByPath(FERROLINK_PATH), 0);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.Item(0)->ID(), FerrolinkID);
    EXPECT_NE(dynamic_cast<TComDriver*>(list.Item(0)), nullptr);

    // The upper-case path names no file here; it matches by path before anything is loaded.
    EXPECT_EQ(list.AddByPath(Upper(FERROLINK_PATH)), 0);

    // The copy has a different path but the same identity. The list loads it, compares IDs,
    // returns the existing index 0, and unloads the copy.
    const fs::path copy = FCopyDir / LibFileName("ferrolink");
    fs::copy_file(FERROLINK_PATH, copy);
    EXPECT_EQ(list.AddByPath(copy.string()), 0);
    EXPECT_FALSE(LibraryLoaded(copy.string())) << "the second copy must be unloaded again";

    // The new plug-in gets index 1, and the selection stays on the first one.
    EXPECT_EQ(list.AddByPath(ODDPLUGIN_PATH), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(PluginListTest, UnloadableOrAnonymousLibrariesAreNotAdded) {
    TPluginList list;
    // Neither a path that does not load nor STANDIN_PATH is added. Each returns -1 and leaves the
    // list empty.
    for (const char* path : {"/nonexistent/libnothing.so", STANDIN_PATH}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(list.AddByPath(path), -1);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.ItemIndex(), -1);
    }
    ASSERT_EQ(list.AddByPath(ODDPLUGIN_PATH), 0);
    // A failed add after a successful one leaves the count and the selection unchanged.
    EXPECT_EQ(list.AddByPath("/nonexistent/libnothing.so"), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemIndex(), 0);
}

TEST_F(PluginListTest, FindByIDIsCaseSensitive) {
    TPluginList list;
    list.AddByPath(FERROLINK_PATH);
    list.AddByPath(ODDPLUGIN_PATH);
    EXPECT_EQ(list.FindByID(FerrolinkID), 0);
    EXPECT_EQ(list.FindByID(OddID), 1);
    std::string lower = FerrolinkID;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Identities must match exactly: the lower-case ID is not found, although path matching
    // ignored case.
    EXPECT_EQ(list.FindByID(lower), -1);
}

TEST_F(PluginListTest, EntriesFreeOnlyWhatTheyOwn) {
    auto kept = CreatePlugin<TPlugin>(ODDPLUGIN_PATH);
    {
        TPluginList list;
        // A null reference is refused.
        EXPECT_EQ(list.AddByRef(nullptr, true), -1);
        EXPECT_EQ(list.AddByRef(kept.get(), false), 0);
        EXPECT_EQ(list.ItemIndex(), 0);
        // Added with ownership false, so destroying the list must not free the plug-in.
        EXPECT_FALSE(list.Entry(0).Owned());
    }
    // Still loaded and usable after the list went.
    EXPECT_TRUE(LibraryLoaded(ODDPLUGIN_PATH));
    EXPECT_EQ(kept->ID(), OddID);
    // Dropping the last owner unloads the library.
    kept.reset();
    EXPECT_FALSE(LibraryLoaded(ODDPLUGIN_PATH));
}

TEST(PluginTest, IdentityFlagsAndDriverBehaviour) {
    SimFtdi_Reset();
    struct TCase {
        const char* Path;
        std::string ID;
        std::string Description;
        uint32_t Flags;
        bool HasProps, Exclusive, ResetReplies;
    } cases[] = {
        {FERROLINK_PATH, FerrolinkID, "FTDI USB port driver", 0x20050001u, true, false, true},
        // Not the driver kind: exclusive access stays on and reset replies off whatever the bits
        // say; the settings bit without a PropConfig export gives no settings dialog.
        {ODDPLUGIN_PATH, OddID, "", 0x30050002u, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        auto driver = CreatePlugin<TComDriver>(c.Path);
        EXPECT_EQ(driver->ID(), c.ID);
        EXPECT_EQ(driver->Description(), c.Description);
        EXPECT_EQ(driver->Flags(), c.Flags);
        EXPECT_EQ(driver->HasProps(), c.HasProps);
        EXPECT_EQ(driver->ExclusiveAccess(), c.Exclusive);
        EXPECT_EQ(driver->ResetReplies(), c.ResetReplies);
        // Before any Connect, ResetDelay reads 2 for both plug-ins, whatever their flags hold. The
        // last test shows Connect replacing it.
        EXPECT_EQ(driver->ResetDelay(), 2);
    }
}

// Each call here either needs an export that OddPlugin lacks or passes handle 0. Connect does
// exist but is refused for handle 0. All return false or empty without calling into the library,
// which the unchanged counter proves.
TEST(PluginTest, MissingExportsAndHandleZeroNeverReachTheLibrary) {
    auto driver = CreatePlugin<TComDriver>(ODDPLUGIN_PATH);
    const int before = OddCalls();
    std::string props = "unchanged";
    const uint8_t byte = 1;
    const uint8_t* data = &byte;
    EXPECT_FALSE(driver->PropSave(0, props));
    EXPECT_EQ(props, "unchanged");
    EXPECT_FALSE(driver->PropLoad(0, "<x/>"));
    EXPECT_FALSE(driver->PropConfig(0, 0));
    EXPECT_FALSE(driver->LocalizationLoad(0, "<x/>"));
    EXPECT_FALSE(driver->Close(7));
    EXPECT_FALSE(driver->Connect(0));
    EXPECT_FALSE(driver->Disconnect(7));
    EXPECT_FALSE(driver->ConnectionStatus(7));
    EXPECT_EQ(driver->ConnectionID(7), "");
    EXPECT_FALSE(driver->DataSend(7, &byte, 1));
    EXPECT_FALSE(driver->DataReceive(7, data, 1));
    EXPECT_EQ(OddCalls(), before);
}

// Open writes a handle only into a variable that is still 0. The second call, made with a variable
// that already holds a handle, is refused before reaching the plug-in.
TEST(PluginTest, OpenRefusesAnOccupiedHandleVariable) {
    auto driver = CreatePlugin<TComDriver>(ODDPLUGIN_PATH);
    uint32_t handle = 0;
    ASSERT_TRUE(driver->Open(handle));
    const uint32_t first = handle;
    const int before = OddCalls();
    EXPECT_FALSE(driver->Open(handle));
    EXPECT_EQ(handle, first);
    EXPECT_EQ(OddCalls(), before);
}

TEST(PluginTest, ConnectTakesResetDelayFromTheInstanceFlags) {
    auto driver = CreatePlugin<TComDriver>(ODDPLUGIN_PATH);
    uint32_t good = 0, bad = 0;
    ASSERT_TRUE(driver->Open(good));
    ASSERT_TRUE(driver->Open(bad));
    // Open hands out 7 and then 8. OddPlugin's GetFlags answers for 7 but fails for 8.
    ASSERT_EQ(good, 7u);
    // The plug-in connects, but GetFlags fails for this instance: the connect counts as failed.
    EXPECT_FALSE(driver->Connect(bad));
    EXPECT_EQ(driver->ResetDelay(), 2);
    EXPECT_TRUE(driver->Connect(good));
    // After connecting handle 7, the delay comes from that instance's flags, which OddPlugin sets
    // as 5 shifted by PLUGIN_RESET_DELAY_SHIFT.
    EXPECT_EQ(driver->ResetDelay(), 5);
}
} // namespace
