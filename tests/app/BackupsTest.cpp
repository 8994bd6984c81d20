/*
 * Tests backup file names, saving and listing newest first, rotation to a limit that leaves other
 * files alone, and failure on a folder that cannot be written. Names are read back by ListBackups,
 * so naming and listing are checked together. The POSIX headers serve only the permission check at
 * the end.
 */
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "AppTestSupport.h"
#include "Backups.h"
#include "ConfigDefaults.h"
#include "ConfigFile.h"

namespace {

class Backups : public TMapFixture {
protected:
    std::string Folder() const { return Path("backups") + "/"; }
    // Stamp(5) is 2026-12-13 09:10:05, which names start with as "20261213-091005".
    static TBackupStamp Stamp(int ASecond, int AMinute = 10) { return {2026, 12, 13, 9, AMinute, ASecond}; }
};

} // namespace

TEST_F(Backups, NamesCarryTimeFirmwareAndConverterSerial) {
    struct Case {
        const char* Connection;
        const char* Firmware;
        const char* Name;
    } cases[] = {
        {"FTDI USB1 (USB <-> Serial, SN:FT5X1AB)", "NB16", "20261213-091005_NB16_FT5X1AB.gvz"},
        {"/dev/ttyUSB0 (0403:6001, SN:A10K7)", "NB16", "20261213-091005_NB16_A10K7.gvz"},
        // No serial number: the connection text itself, made fit for a file name.
        {"/dev/pts/3", "N 1.6", "20261213-091005_N-1.6_dev-pts-3.gvz"},
        {"", "", "20261213-091005_unknown_unknown.gvz"},
        {"a_b SN:x_y/../z", "N_B", "20261213-091005_N-B_x-y-..-z.gvz"},
    };
    // Per the table, the part after "SN:" is used when present. "/" becomes "-" with a leading one
    // dropped, "_" and spaces become "-", and empty parts become "unknown".
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileName(Stamp(5), c.Firmware, BackupDevice(c.Connection)), c.Name) << c.Connection;
}

TEST_F(Backups, SavedBackupHoldsTheConfigurationAndIsListedNewestFirst) {
    SetDefaults(FList);
    Item("Power1").SetValue(0, 1234);
    NameToItem(Item("Name2"), "KOTEL");
    const TBackupSave first = SaveBackup(FList, Folder(), Stamp(5), "NB16", "SIMREG1");
    ASSERT_TRUE(first.Saved) << first.Message;
    // A second backup of the same second never replaces the first.
    Item("Power1").SetValue(0, 999);
    const TBackupSave second = SaveBackup(FList, Folder(), Stamp(5), "NB16", "SIMREG1");
    ASSERT_TRUE(second.Saved) << second.Message;
    EXPECT_NE(second.FileName, first.FileName);
    const TBackupSave third = SaveBackup(FList, Folder(), Stamp(7), "NB17", "SIMREG2");
    ASSERT_TRUE(third.Saved);
    // A file without the backup name pattern is not listed, so the count stays 3.
    Write(Folder() + "notes.txt", "kept");

    const std::vector<TBackupInfo> list = ListBackups(Folder());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].FileName, third.FileName);
    EXPECT_EQ(list[0].Time, "2026-12-13 09:10:07");
    EXPECT_EQ(list[0].Firmware, "NB17");
    EXPECT_EQ(list[0].Device, "SIMREG2");
    EXPECT_EQ(list[1].FileName, second.FileName);
    EXPECT_EQ(list[2].FileName, first.FileName);

    // What was saved loads back as it was.
    TDataItemList loaded;
    BuildVariableMap(loaded);
    // Each backup loads back into a fresh map with the values current when it was saved.
    ASSERT_EQ(LoadConfiguration(loaded, first.FileName).Result, clLoaded);
    EXPECT_EQ(FindItem(loaded, "Power1")->GetValue(0), 1234);
    EXPECT_EQ(NameFromItem(*FindItem(loaded, "Name2")), "KOTEL");
    ASSERT_EQ(LoadConfiguration(loaded, second.FileName).Result, clLoaded);
    EXPECT_EQ(FindItem(loaded, "Power1")->GetValue(0), 999);
}

TEST_F(Backups, OnlyTheNewestAreKeptAndOtherFilesStay) {
    SetDefaults(FList);
    std::filesystem::create_directories(Folder());
    // 3 minutes of even seconds make 90 files, at 09:00:00 through 09:02:58.
    for (int minute = 0; minute < 3; ++minute)
        for (int second = 0; second < 60; second += 2)
            Write(Folder() + BackupFileName(Stamp(second, minute), "NB16", "OLD"), "x");
    // A name missing its device part is not counted, so the listing stays at 90.
    Write(Folder() + "20261213-091000_NB16.gvz", "not a backup name");
    Write(Folder() + "readme.txt", "kept");
    ASSERT_EQ(ListBackups(Folder()).size(), 90u);

    RotateBackups(Folder(), 40);
    const std::vector<TBackupInfo> kept = ListBackups(Folder());
    ASSERT_EQ(kept.size(), 40u);
    // The newest 40 are 30 from minute 2 (58 down to 0) and 10 from minute 1 (58 down to 40).
    EXPECT_EQ(kept.front().Time, "2026-12-13 09:02:58");
    EXPECT_EQ(kept.back().Time, "2026-12-13 09:01:40");
    EXPECT_TRUE(std::filesystem::exists(Folder() + "readme.txt"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "20261213-091000_NB16.gvz"));

    // Saving rotates to the fixed limit, removing the oldest only after the new file is whole.
    for (int i = 0; i < MaxBackups; ++i)
        Write(Folder() + BackupFileName({2025, 1, 1, 0, i / 60, i % 60}, "NB16", "OLD"), "x");
    // 09:59:01 is newer than every file present. The 40 kept files, the MaxBackups written and
    // this one exceed the limit by 41, so the 2025 files i = 0..40 go and i = 41 (00:00:41) is the
    // oldest left.
    const TBackupSave saved = SaveBackup(FList, Folder(), Stamp(1, 59), "NB16", "NEW");
    ASSERT_TRUE(saved.Saved);
    const std::vector<TBackupInfo> after = ListBackups(Folder());
    ASSERT_EQ(after.size(), static_cast<size_t>(MaxBackups));
    EXPECT_EQ(after.front().FileName, saved.FileName);
    EXPECT_EQ(after.back().Time, "2025-01-01 00:00:41") << "the 41 oldest of 241 are gone";
}

TEST_F(Backups, AFolderThatCannotBeWrittenFailsNamingIt) {
    SetDefaults(FList);
    // A file where the folder should be stops even the superuser.
    Write(Path("plain"), "x");
    // A plain file stands where a folder must be created, so creation fails whatever the
    // permissions.
    const std::string blockedFolder = Path("plain") + "/backups/";
    const TBackupSave blocked = SaveBackup(FList, blockedFolder, Stamp(5), "NB16", "SIMREG1");
    EXPECT_FALSE(blocked.Saved);
    EXPECT_NE(blocked.Message.find(blockedFolder), std::string::npos) << blocked.Message;

#ifndef _WIN32 // Windows folders have no mode bits to take away
    if (::geteuid() == 0)
        return; // permissions do not stop the superuser
    std::filesystem::create_directories(Folder());
    ::chmod(Folder().c_str(), 0500);
    // Mode 0500 allows listing but no new files. Mode 0700 is restored right after the call,
    // before any check, so TearDown can remove the folder.
    const TBackupSave save = SaveBackup(FList, Folder(), Stamp(5), "NB16", "SIMREG1");
    ::chmod(Folder().c_str(), 0700);
    EXPECT_FALSE(save.Saved);
    EXPECT_NE(save.Message.find(Folder()), std::string::npos) << save.Message;
    // A failed save leaves no backup file behind.
    EXPECT_TRUE(ListBackups(Folder()).empty());
#endif
}
