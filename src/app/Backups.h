#pragma once
// Automatic backups of the regulator's configuration: before a configuration write or a firmware
// update the configuration as last read is kept as a configuration file in the "backups" folder
// of the settings folder, named "YYYYMMDD-HHMMSS_<firmware>_<device>.gvz", so that what the
// regulator held can always be written back. The newest MaxBackups are kept.
// User-interface thread (items); the folder functions may run on any thread.

#include <string>
#include <vector>

#include "ProgramSettings.h"

class TDataItemList;

constexpr int MaxBackups = 200;

// A local wall-clock moment to the second.
struct TBackupStamp {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
TBackupStamp BackupStampNow();

// The settings folder's "backups" folder, ending with its separator.
std::string BackupFolder(const TSettingsPaths& APaths = SettingsPaths());

// The device part of a name: the converter's serial number in the driver's connection text
// ("FTDI USB1 (..., SN:FT5X1)" gives "FT5X1"), otherwise the whole text; characters that cannot
// stand in a file name become "-". "unknown" for an empty text.
std::string BackupDevice(const std::string& AConnectionText);
// The firmware part of a name from the identification items of AList: type and version
// characters, "NB-1.6".
std::string BackupFirmware(const TDataItemList& AList);
// "YYYYMMDD-HHMMSS_<firmware>_<device>.gvz", both parts made fit for a file name.
std::string BackupFileName(const TBackupStamp& AStamp, const std::string& AFirmware, const std::string& ADevice);

struct TBackupSave {
    bool Saved = false;
    std::string FileName; // the full path of the saved backup
    std::string Message;  // on failure: why, naming the file
};
// Saves AList (the configuration as read) under a new name in AFolder, creating the folder; an
// existing backup of the same second is never replaced (the name gets "-2", "-3", ...). Only
// after the new file is whole, backups beyond the newest MaxBackups are removed.
TBackupSave SaveBackup(const TDataItemList& AList, const std::string& AFolder, const TBackupStamp& AStamp,
                       const std::string& AFirmware, const std::string& ADevice);

struct TBackupInfo {
    std::string FileName; // full path
    std::string Time;     // "2026-12-13 09:10:11"
    std::string Firmware;
    std::string Device;
};
// The backups in AFolder, newest first; files not named as backups are left out.
std::vector<TBackupInfo> ListBackups(const std::string& AFolder);
// Removes the oldest backups beyond AKeep; other files are left alone.
void RotateBackups(const std::string& AFolder, int AKeep = MaxBackups);
