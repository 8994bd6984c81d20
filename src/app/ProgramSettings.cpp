/*
 * Reads and writes the program's settings as an XML file: the open and save folders, the language,
 * each driver plug-in's path and settings, the current driver and the trend panel. LoadSettings
 * fills a TProgramSettings and adds every listed driver to the plug-in list, and SaveSettings
 * writes the same elements back. A driver's settings travel as the text its PropSave and PropLoad
 * exchange, converted between ANSI and UTF-8. The port helpers save a driver's settings, change
 * their "port" child and load them back into the driver.
 */
#include "ProgramSettings.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "CodePage.h"
#include "ComDriver.h"
#include "ComThread.h"
#include "Folders.h"
#include "Plugin.h"
#include "Xml.h"

namespace {

const char* const SettingsRoot = "trellion_settings";
// Added after the original elements; files without it keep the first driver.
const char* const CurrentDriverElement = "current_driver";
const char* const TrendElement = "trend_panel";

bool EndsWithSeparator(const std::string& AText) {
    return !AText.empty() && (AText.back() == '\\' || AText.back() == '/');
}

// A missing child gives ADefault, but a child that is present and empty gives an empty string.
std::string ChildText(const TXmlNode& ANode, const char* AName, const std::string& ADefault) {
    const TXmlNode* child = ANode.Children().FindNode(AName);
    return child ? child->AsDisplayString() : ADefault;
}

// Entries without a "path" child, or whose plug-in cannot be added, are skipped. DriverPath ends
// up as the path of the last entry that has one, even when that plug-in failed to load.
void LoadDrivers(const TXmlNode& ARoot, TProgramSettings& ASettings, TPluginList& ADrivers) {
    const TXmlNode* drivers = ARoot.Children().FindNode("device_drivers");
    if (!drivers)
        return;
    for (int i = 0; i < drivers->Children().Count(); ++i) {
        const TXmlNode* entry = drivers->Children().GetNode(i);
        if (entry->Name() != "device_driver")
            continue;
        const TXmlNode* path = entry->Children().FindNode("path");
        if (!path)
            continue;
        ASettings.DriverPath = path->AsDisplayString();
        const int index = ADrivers.AddByPath(ASettings.DriverPath);
        if (index < 0)
            continue;
        // The driver picks its own root out of the entry and ignores "path".
        TXml props;
        // The settings document's top nodes are copies of the entry's children, "path" included.
        props.Nodes().Assign(entry->Children());
        ADrivers.Item(index)->PropLoad(0, Utf8ToAnsi(props.Text()));
    }
}

void SaveDriver(TXmlNode& AEntry, TPlugin& APlugin) {
    // When PropSave fails, the entry keeps only this "path" child.
    AEntry.Children().Add("path")->SetAsString(APlugin.Path());
    std::string props;
    if (!APlugin.PropSave(0, props))
        return;
    TXml doc;
    try {
        doc.SetText(AnsiToUtf8(props));
    } catch (const std::exception&) {
        // A driver's unreadable settings are left out rather than stopping the save.
        return;
    }
    AEntry.Children().Assign(doc.Nodes());
}

// A whole number in [AMin, AMax]; anything else keeps AValue.
void ReadNumber(const TXmlNode& ANode, const char* AName, int AMin, int AMax, int& AValue) {
    const TXmlNode* child = ANode.Children().FindNode(AName);
    if (!child)
        return;
    const std::string text = child->AsDisplayString();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: "12x" stops strtol at 'x' and an empty text is refused,
    // so both keep AValue. A value past the range of long is clamped by strtol and so falls
    // outside [AMin, AMax].
    if (!text.empty() && end && *end == 0 && value >= AMin && value <= AMax)
        AValue = static_cast<int>(value);
}

void LoadTrend(const TXmlNode& ARoot, TTrendSettings& ATrend) {
    const TXmlNode* trend = ARoot.Children().FindNode(TrendElement);
    if (!trend)
        return;
    // Goes through an int because ReadNumber only takes int; a stored value other than 0 or 1
    // keeps the current setting.
    int shown = ATrend.Shown ? 1 : 0;
    ReadNumber(*trend, "shown", 0, 1, shown);
    ATrend.Shown = shown != 0;
    ReadNumber(*trend, "height", 0, 100000, ATrend.Height);
    // The span runs from 1 second to one day (86400 seconds).
    ReadNumber(*trend, "span", 1, 24 * 3600, ATrend.SpanSeconds);
    // An empty "hidden_series" clears the list, while a missing one keeps the current list.
    if (const TXmlNode* hidden = trend->Children().FindNode("hidden_series")) {
        ATrend.HiddenSeries.clear();
        const std::string list = hidden->AsDisplayString();
        // Empty pieces are skipped. For "a,,b", the first comma gives "a", the second gives
        // nothing, and find's npos is clamped to the size so that "b" is taken as well.
        for (size_t from = 0; from < list.size();) {
            const size_t comma = std::min(list.find(',', from), list.size());
            if (comma > from)
                ATrend.HiddenSeries.push_back(list.substr(from, comma - from));
            from = comma + 1;
        }
    }
}

void SaveTrend(TXmlNode& ARoot, const TTrendSettings& ATrend) {
    TXmlNode* trend = ARoot.Children().Add(TrendElement);
    trend->Children().Add("shown")->SetAsString(ATrend.Shown ? "1" : "0");
    trend->Children().Add("height")->SetAsString(std::to_string(ATrend.Height));
    trend->Children().Add("span")->SetAsString(std::to_string(ATrend.SpanSeconds));
    std::string hidden;
    for (const std::string& title : ATrend.HiddenSeries)
        hidden += (hidden.empty() ? "" : ",") + title;
    trend->Children().Add("hidden_series")->SetAsString(hidden);
}

} // namespace

// A folder that already ends in '/' or '\' gets no extra delimiter. For example,
// "/home/u/Documents/" gives the settings file "/home/u/Documents/Kestrova/Trellion
// M/trellion.xml".
TSettingsPaths MakeSettingsPaths(const std::string& ADocumentsFolder) {
    TSettingsPaths p;
    p.DocumentsFolder = ADocumentsFolder;
    if (!EndsWithSeparator(p.DocumentsFolder))
        p.DocumentsFolder += PathDelim();
    p.DataFolder = p.DocumentsFolder + "Kestrova/";
    p.SettingsFolder = p.DataFolder + "Trellion M/";
    p.SettingsFile = p.SettingsFolder + "trellion.xml";
    return p;
}

const TSettingsPaths& SettingsPaths() {
    // The paths are worked out and the folder created only on the first call, because the
    // function-local static is initialised once.
    static const TSettingsPaths paths = [] {
        TSettingsPaths p = MakeSettingsPaths(DocumentsFolder());
        std::error_code ec;
        // A folder that cannot be created shows up as a file error when the settings are saved.
        std::filesystem::create_directories(std::filesystem::u8path(p.SettingsFolder), ec);
        return p;
    }();
    return paths;
}

std::string FolderOf(const std::string& AFileName) {
    // The folder keeps its trailing separator: "a/b.xml" gives "a/", and a name without a
    // separator gives an empty string.
    const size_t pos = AFileName.find_last_of("/\\");
    return pos == std::string::npos ? std::string() : AFileName.substr(0, pos + 1);
}

std::string LoadSettings(const std::string& AFileName, const std::string& ADataFolder,
                         TProgramSettings& ASettings, TPluginList& ADrivers) {
    std::error_code ec;
    // A missing file is not an error: the settings keep their start values and no text is
    // returned.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(AFileName), ec))
        return {};
    TXml doc;
    try {
        doc.LoadFromFile(AFileName);
    } catch (const std::exception& e) {
        // A broken file must not stop start-up; the settings keep their start values.
        return AFileName + ": " + e.what();
    }
    const TXmlNode* root = doc.Nodes().FindNode(SettingsRoot);
    // A file whose root is another element is also silently ignored.
    if (!root)
        return {};
    ASettings.OpenFolder = ChildText(*root, "open_folder", ADataFolder);
    ASettings.SaveFolder = ChildText(*root, "save_folder", ADataFolder);
    if (const TXmlNode* language = root->Children().FindNode("language"))
        ASettings.Language = language->AsDisplayString();
    LoadDrivers(*root, ASettings, ADrivers);
    // The drivers must be loaded first, because FindByID searches the list they were just added
    // to; an unknown ID leaves the selection as it was.
    if (const TXmlNode* current = root->Children().FindNode(CurrentDriverElement)) {
        const int index = ADrivers.FindByID(current->AsDisplayString());
        if (index >= 0)
            ADrivers.SetItemIndex(index);
    }
    LoadTrend(*root, ASettings.Trend);
    return {};
}

// The document is built from scratch, so the file ends up holding only the elements written here.
// Empty folders are stored as the data folder, and "recent_projects" is always written empty.
std::string SaveSettings(const std::string& AFileName, const std::string& ADataFolder,
                         const std::string& AOpenFolder, const std::string& ASaveFolder,
                         const std::string& ALanguage, TPluginList& ADrivers, const TTrendSettings& ATrend) {
    TXml doc;
    doc.SetEncoding("UTF-8");
    TXmlNode* root = doc.Nodes().Add(SettingsRoot);
    root->Children().Add("open_folder")->SetAsString(AOpenFolder.empty() ? ADataFolder : AOpenFolder);
    root->Children().Add("save_folder")->SetAsString(ASaveFolder.empty() ? ADataFolder : ASaveFolder);
    root->Children().Add("language")->SetAsString(ALanguage);
    root->Children().Add("recent_projects");
    TXmlNode* drivers = root->Children().Add("device_drivers");
    for (int i = 0; i < ADrivers.Count(); ++i)
        SaveDriver(*drivers->Children().Add("device_driver"), *ADrivers.Item(i));
    // The current driver is written only when the selection is a valid index.
    if (ADrivers.ItemIndex() >= 0 && ADrivers.ItemIndex() < ADrivers.Count())
        root->Children().Add(CurrentDriverElement)->SetAsString(ADrivers.Item(ADrivers.ItemIndex())->ID());
    SaveTrend(*root, ATrend);
    try {
        doc.SaveToFile(AFileName);
    } catch (const std::exception& e) {
        return AFileName + ": " + e.what();
    }
    return {};
}

bool SelectDriver(TPluginList& ADrivers, int AIndex, TComThread& AThread) {
    // An index out of range leaves both the list and the thread unchanged.
    if (AIndex < 0 || AIndex >= ADrivers.Count())
        return false;
    ADrivers.SetItemIndex(AIndex);
    // The thread gets null when the plug-in is not a TComDriver.
    AThread.SetDriver(dynamic_cast<TComDriver*>(ADrivers.Item(AIndex)));
    return true;
}

namespace {
// The settings document root of the driver whose port is a device number.
constexpr const char* NumberedPortRoot = "usb_ftdi_driver_configuration";

// The "port" element of a handle's settings, empty when there is none.
std::string SavedPort(TPlugin& APlugin, uint32_t AHandle, std::string* ARoot = nullptr) {
    // Every failure gives an empty string. The first top-level node is taken as the driver's root,
    // and ARoot is set only when one exists.
    std::string props;
    if (!APlugin.PropSave(AHandle, props))
        return {};
    TXml doc;
    try {
        doc.SetText(AnsiToUtf8(props));
    } catch (const std::exception&) {
        return {};
    }
    if (doc.Nodes().Count() == 0)
        return {};
    const TXmlNode* root = doc.Nodes().GetNode(0);
    if (ARoot)
        *ARoot = root->Name();
    const TXmlNode* port = root->Children().FindNode("port");
    return port ? port->AsDisplayString() : std::string();
}
} // namespace

// Returns -1 unless the driver's default settings have the numbered-port root and can be saved.
// Otherwise it opens a handle with that port and counts the saved port of the opened handle plus
// one: a handle reporting "3" gives 4. The count is 0 when the open fails.
int NumberedPortCount(TPlugin& APlugin) {
    std::string root;
    SavedPort(APlugin, 0, &root);
    std::string defaults;
    if (root != NumberedPortRoot || !APlugin.PropSave(0, defaults))
        return -1;
    int count = 0;
    uint32_t handle = 0;
    if (SetDriverPort(APlugin, "2147483647") && APlugin.Open(handle) && handle) {
        count = std::atoi(SavedPort(APlugin, handle).c_str()) + 1;
        APlugin.Close(handle);
    }
    // Puts back the default settings saved before the port was changed, whether or not the open
    // succeeded.
    APlugin.PropLoad(0, defaults);
    return std::max(count, 0);
}

// Works on handle 0's settings. The port is created when missing, and the result is whether the
// driver accepted the changed text.
bool SetDriverPort(TPlugin& APlugin, const std::string& APort) {
    std::string props;
    if (!APlugin.PropSave(0, props))
        return false;
    TXml doc;
    try {
        doc.SetText(AnsiToUtf8(props));
    } catch (const std::exception&) {
        return false;
    }
    // Each driver has its own root; the port is the "port" child of whichever it is.
    if (doc.Nodes().Count() == 0)
        return false;
    TXmlNode* root = doc.Nodes().GetNode(0);
    TXmlNode* port = root->Children().FindNode("port");
    if (!port)
        port = root->Children().Add("port");
    port->SetAsString(APort);
    return APlugin.PropLoad(0, Utf8ToAnsi(doc.Text()));
}
