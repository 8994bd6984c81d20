#pragma once
// The program's own settings file in the user's documents folder: the start folders of the file
// dialogs, the interface language, the driver plug-ins with each driver's default settings and
// the trend panel as the user left it.
// Read once at start-up, written once at exit, on the user-interface thread.

#include <string>
#include <vector>

class TComThread;
class TPlugin;
class TPluginList;

struct TSettingsPaths {
    std::string DocumentsFolder; // ends with a separator
    std::string DataFolder;      // documents folder + "Kestrova/"; fallback start folder of dialogs
    std::string SettingsFolder;  // data folder + "Trellion M/"
    std::string SettingsFile;    // settings folder + "trellion.xml"
};

// The paths under ADocumentsFolder (a separator is added unless it ends in "\" or "/").
TSettingsPaths MakeSettingsPaths(const std::string& ADocumentsFolder);
// The paths under the user's documents folder, computed once; the settings folder is created
// then, with its missing parents.
const TSettingsPaths& SettingsPaths();

// The trend panel: shown or not, its height, its span and the series the user hid (their titles,
// the same in every language).
struct TTrendSettings {
    static constexpr int DefaultSpanSeconds = 600;
    bool Shown = false;
    int Height = 0; // pixels; 0: the window's choice
    int SpanSeconds = DefaultSpanSeconds;
    std::vector<std::string> HiddenSeries;
};

// What a settings file gives. Folders stay empty when the file or its root is missing, which
// leaves the dialogs in the system's default folder.
struct TProgramSettings {
    std::string OpenFolder;
    std::string SaveFolder;
    std::string Language;
    std::string DriverPath; // the last driver path read; shown when no driver can be loaded
    TTrendSettings Trend;   // a missing or unreadable element keeps its start value
};

// Reads AFileName into ASettings and adds every listed driver to ADrivers, handing each loaded
// driver its saved default settings; the driver chosen last ("current_driver", its identity)
// becomes the list's current one when it is loaded. A missing file or root changes nothing.
// Returns the error text of a file that cannot be read or breaks the XML rules (for the log),
// empty otherwise.
std::string LoadSettings(const std::string& AFileName, const std::string& ADataFolder,
                         TProgramSettings& ASettings, TPluginList& ADrivers);

// Writes the settings file. AOpenFolder / ASaveFolder: the folders of the files chosen in the
// dialogs during this run, empty when none was chosen (the data folder is stored then). Every
// driver of ADrivers is written with its path and its default settings, and the identity of the
// list's current driver is remembered. Returns the error text
// when the file cannot be written, empty on success.
std::string SaveSettings(const std::string& AFileName, const std::string& ADataFolder,
                         const std::string& AOpenFolder, const std::string& ASaveFolder,
                         const std::string& ALanguage, TPluginList& ADrivers, const TTrendSettings& ATrend);

// Makes entry AIndex of ADrivers the current driver and hands it to AThread, which attaches it at
// its next command. False for an index outside the list.
bool SelectDriver(TPluginList& ADrivers, int AIndex, TComThread& AThread);

// Sets the "port" element of APlugin's default settings (handle 0): the device index for the FTDI
// driver, the port name for the serial-port driver. False when the driver does not take it.
bool SetDriverPort(TPlugin& APlugin, const std::string& APort);

// For a driver whose port is a device number (the FTDI driver): how many devices it lists now,
// found through the boundary (a new instance fits its port into the list, so one opened with
// the highest number tells the count); its default settings are left as they were. -1 for a
// driver whose port is a name.
int NumberedPortCount(TPlugin& APlugin);

// The folder part of a file name, ending with its separator; empty without one.
std::string FolderOf(const std::string& AFileName);
