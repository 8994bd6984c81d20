#include "CliCommands.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "AppTexts.h"
#include "Backups.h"
#include "CheckedWrite.h"
#include "CliRunner.h"
#include "ComThread.h"
#include "ConfigComparison.h"
#include "ConfigDefaults.h"
#include "ConfigFields.h"
#include "ConfigFile.h"
#include "CsvRecorder.h"
#include "Console.h"
#include "DataItem.h"
#include "Clock.h"
#include "DisplayRules.h"
#include "DoctorLink.h"
#include "ComThreads.h"
#include "FirmwareTimeLimit.h"
#include "FileRead.h"
#include "FirmwareImage.h"
#include "TimeText.h"
#include "FirmwareTexts.h"
#include "ProtoLumen.h"
#include "ProgramSession.h"
#include "FirmwareIdentity.h"
#include "ShownText.h"
#include "Terminal.h"
#include "VariableMap.h"
#include "WriteOutcome.h"

namespace {

TConsoleLevel LevelOf(const TCliOptions& AOptions) { return {AOptions.Quiet, AOptions.Verbose}; }

bool PrintLine(const std::string& AText) { return WriteResult(AText + "\n"); }

// A JSON object of title -> text pairs.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& APairs) {
    std::string out = "{";
    for (size_t i = 0; i < APairs.size(); ++i) {
        if (i)
            out += ",";
        out += JsonString(APairs[i].first) + ":" + JsonString(APairs[i].second);
    }
    return out + "}";
}

// Differences as lines "TITLE: LEFT -> RIGHT", or one JSON object keyed by title.
void PrintDifferences(const std::vector<TItemDifference>& ADiffs, bool AJson, const char* ALeftKey,
                      const char* ARightKey) {
    if (AJson) {
        std::string out = "{";
        for (size_t i = 0; i < ADiffs.size(); ++i) {
            if (i)
                out += ",";
            out += JsonString(ADiffs[i].Title) + ":" +
                   JsonObject({{ALeftKey, ADiffs[i].Left}, {ARightKey, ADiffs[i].Right}});
        }
        PrintLine(out + "}");
        return;
    }
    for (const TItemDifference& d : ADiffs)
        PrintLine(d.Title + ": " + d.Left + " -> " + d.Right);
}

// A list of the variable map not bound to any thread, for files.
std::unique_ptr<TDataItemList> FreeMap() {
    auto list = std::make_unique<TDataItemList>();
    BuildVariableMap(*list);
    SetDefaults(*list);
    return list;
}

// Loads a configuration file into AList; false with the program's message printed.
// APresent, when given, receives which items the file held.
bool LoadFile(TDataItemList& AList, const std::string& AFileName, const TConsoleLevel& ALevel,
              std::vector<bool>* APresent = nullptr) {
    TConfigLoad load = LoadConfiguration(AList, AFileName);
    if (load.Result != clLoaded) {
        ReportMessage(ALevel, lgError, load.Message);
        return false;
    }
    if (APresent)
        *APresent = std::move(load.Present);
    return true;
}

// The fields as the window would show the items, copied back as the window's save and write do.
TConfigFields ThroughFields(TDataItemList& AList) {
    TConfigFields fields = ItemsToFields(AList);
    FormToItems(fields, AList, LocalTimeOfDay());
    return fields;
}

int SaveFile(TDataItemList& AList, const std::string& AFileName, const TConsoleLevel& ALevel) {
    ThroughFields(AList);
    const TConfigSave save = SaveConfiguration(AList, AFileName);
    if (!save.Saved) {
        // The content is the program's own: what failed is the file system.
        ReportMessage(ALevel, lgError, save.Message);
        return ceFile;
    }
    ReportMessage(ALevel, lgNote, save.Message);
    return ceOk;
}

// The window's firmware gate over what a command does with the values read: another device type
// refuses everything and an incompatible version reading (the session has said why), writing and
// tests wait for a compatible type; a boot loader has no configuration to read or write.
int GateVerdict(TCliRunner& ARunner, bool AWrite) {
    const TProgramSession& session = ARunner.Session();
    const TFirmwareGate& gate = session.Gate();
    if (gate.DeviceIncompatible() || ARunner.Failed())
        return ceDevice;
    if (session.InBootLoader()) {
        ReportMessage(ARunner.Level(), lgError, MsgFirmwareInBootLoader.Get());
        return ceDevice;
    }
    if (!gate.ReadEnabled() || (AWrite && !gate.WriteEnabled()))
        return ceDevice;
    return ceOk;
}

// Connects and reads the whole configuration, as far as the firmware gate lets it be used.
int ConnectAndRead(TCliRunner& ARunner, bool AWrite) {
    if (!ARunner.Connect() || !ARunner.ReadItems())
        return ceDevice;
    return GateVerdict(ARunner, AWrite);
}

// The live measurements: every measured item except the firmware identification.
std::vector<int> WatchedItems(const TDataItemList& AList) {
    std::vector<int> result;
    for (int i = 0; i < AList.Count(); ++i)
        if (AList.Items(i)->Usage() == iuValue && i != FIndFWType && i != FIndFWVersion)
            result.push_back(i);
    return result;
}

void PrintWatch(TCliRunner& ARunner, const std::vector<int>& AIndices, bool ATable) {
    std::vector<std::pair<std::string, std::string>> values;
    for (int i : AIndices) {
        const TDataItem& item = *ARunner.Items().Items(i);
        values.emplace_back(item.Title(), ShownText(item));
    }
    if (ATable) {
        // Home and clear, then the table: the picture stays in place on a terminal.
        std::string out = "\x1b[H\x1b[2J";
        out += ConnectionLook(ARunner.Session().ConnectionStatus()).Text + "\n\n";
        for (const auto& [title, text] : values) {
            std::string row = "  " + title;
            row.resize(24, ' ');
            out += row + text + "\n";
        }
        WriteResult(out);
        return;
    }
    std::string line;
    for (const auto& [title, text] : values)
        line += (line.empty() ? "" : "\t") + title + "=" + text;
    PrintLine(line);
}

// One pass as a JSON object: "time" and every measured value as a number in its unit.
std::string JsonPass(const std::vector<TMeasurementColumn>& AColumns, const TPass& APass) {
    std::string out = "{\"time\":" + JsonString(IsoLocalTime(APass.Time));
    for (size_t i = 0; i < AColumns.size() && i < APass.Values.size(); ++i) {
        const std::string number = PlainNumber(APass.Values[i], AColumns[i].Decimals);
        out += "," + JsonString(AColumns[i].Title) + ":" + (number.empty() ? "null" : number);
    }
    return out + "}";
}


// watch --json and --csv: a line per complete pass, the first only once every value was read.
int WatchPasses(TCliRunner& ARunner, const TCliOptions& AOptions) {
    if (!ARunner.Connect())
        return Interrupted() ? ceOk : ceDevice;
    const std::vector<TMeasurementColumn>& columns = ARunner.Session().Measurements().Columns();
    const TCsvRecorder csv(columns);
    bool headed = false;
    int shown = 0;
    for (;;) {
        TPass pass;
        while (ARunner.TakePass(pass)) {
            if (AOptions.Csv) {
                WriteResult((headed ? "" : csv.Header()) + csv.Row(pass));
                headed = true;
            } else {
                PrintLine(JsonPass(columns, pass));
            }
            // Nobody reads the values any more (main says why).
            if (!StdoutFailure().empty())
                return ceFile;
            if (AOptions.Count > 0 && ++shown >= AOptions.Count)
                return ceOk;
        }
        if (ARunner.RunUntil([&] { return ARunner.HasPass(); }, ARunner.TimeoutMs()))
            continue;
        if (Interrupted())
            return ceOk;
        if (ARunner.Failed())
            return ceDevice;
        ARunner.ReportNoAnswer();
        return ceDevice;
    }
}

bool AskToWrite() {
    std::fputs("Write this configuration to the regulator? [y/N] ", stderr);
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 'a' || answer[0] == 'A');
}

// The automatic backup of AConfig (the regulator's configuration as read) unless --no-backup.
// ceOk, or ceFile with the reason printed: without the way back nothing is written.
int SaveAutomaticBackup(TCliRunner& ARunner, const TDataItemList& AConfig, const TCliOptions& AOptions) {
    if (AOptions.NoBackup)
        return ceOk;
    const TBackupSave save =
        SaveBackup(AConfig, BackupFolder(), BackupStampNow(), BackupFirmware(AConfig), BackupDevice(ARunner.DeviceText()));
    if (!save.Saved) {
        ReportMessage(ARunner.Level(), lgError, save.Message);
        return ceFile;
    }
    ReportMessage(ARunner.Level(), lgNote, "backup saved: " + save.FileName);
    return ceOk;
}

// The file a command works on: restore takes a backup's name from the backups folder as well.
// Whatever is at the name other than nothing (a FIFO, a folder) is the user's and is refused by
// name when it is loaded, never opened here where it could block.
std::string CommandFile(const TCliOptions& AOptions) {
    const std::string& name = AOptions.Args[0];
    if (AOptions.Command != "restore" || ReadRegularFile(name).Status != fsMissing)
        return name;
    const std::string inFolder = BackupFolder() + name;
    return ReadRegularFile(inFolder).Status != fsMissing ? inFolder : name;
}

// After a write that did not end with a confirmed commit: reads the configuration back and
// says which state the regulator is in. Always ceDevice.
int ReportUnconfirmedWrite(TCliRunner& ARunner, const TDataItemList& ABefore,
                           const std::vector<TWrittenItem>& AWritten, bool ACommitSent) {
    const bool readBack = ARunner.ReadItems();
    const bool differsFromBefore = readBack && !CompareWritten(WrittenItems(ABefore), ARunner.Items()).empty();
    const bool differsFromWritten = readBack && !CompareWritten(AWritten, ARunner.Items()).empty();
    const TWriteState state = UnconfirmedWriteState(readBack, differsFromBefore, differsFromWritten, ACommitSent);
    ReportMessage(ARunner.Level(), state == wsUnchanged ? lgNote : lgError, WriteStateText(state).Get());
    return ceDevice;
}

// Restarts the regulator after a confirmed write and compares what it holds then with what was
// written: proof that the configuration survives a restart.
int VerifyStored(TCliRunner& ARunner, const std::vector<TWrittenItem>& AWritten, const TCliOptions& AOptions) {
    ARunner.ForgetCompletion(ccReset);
    if (!ARunner.Session().Thread().SetCommand(ccReset) ||
        !ARunner.RunUntil([&] { return ARunner.Completion(ccReset) >= 0; }, ARunner.TimeoutMs())) {
        ARunner.ReportWaitFailure();
        return ceDevice;
    }
    if (ARunner.Completion(ccReset) != 0 || !ARunner.ReadItems())
        return ceDevice;
    const auto mismatches = CompareWritten(AWritten, ARunner.Items());
    if (!mismatches.empty()) {
        ReportMessage(ARunner.Level(), lgError, MsgErrStoredDiffers.Get());
        PrintDifferences(mismatches, AOptions.Json, "written", "read");
        return ceVerify;
    }
    ReportMessage(ARunner.Level(), lgNote, FormatMsg(MsgInfWriteStored.Get(), std::to_string(AWritten.size())));
    return ceOk;
}

// write and restore: the file over the regulator's configuration, the changes, the question,
// the backup, the write sequence and the verification.
int WriteConfiguration(TCliRunner& ARunner, const TCliOptions& AOptions, const std::string& AFileName) {
    if (!AOptions.Yes && !StdinIsTerminal()) {
        ReportMessage(ARunner.Level(), lgError,
                      "no terminal to ask whether to write: add --yes to write without asking");
        return ceUsage;
    }
    if (const int code = ConnectAndRead(ARunner, true); code != ceOk)
        return code;
    TProgramSession& session = ARunner.Session();
    TDataItemList& items = ARunner.Items();
    if (!session.Gate().WriteEnabled())
        return ceDevice;

    // What the regulator holds now: the list of changes, the backup, the state after a failure.
    const auto before = CopyOfMap(items);

    // The file over the regulator's configuration, as the window has it after opening the file.
    if (!LoadFile(items, AFileName, ARunner.Level()))
        return ceUsage;
    TConfigFields fields = ItemsToFields(items);
    if (!CheckPriorities(fields)) {
        ReportMessage(ARunner.Level(), lgError, MsgErrPriorities.Get());
        return ceUsage;
    }
    FormToItems(fields, items, LocalTimeOfDay());
    const auto changes = CompareShown(*before, items);
    if (!AOptions.Quiet && (!changes.empty() || AOptions.Json))
        PrintDifferences(changes, AOptions.Json, "regulator", "file");
    if (changes.empty()) {
        ReportMessage(ARunner.Level(), lgNote, "nothing to change: the regulator holds this configuration");
        return ceOk;
    }
    if (!AOptions.Yes) {
        const bool yes = AskToWrite();
        // Ctrl+C at the question only shows once the line is read; it still means no.
        if (Interrupted()) {
            ARunner.ReportWaitFailure();
            return ceDevice;
        }
        if (!yes) {
            ReportMessage(ARunner.Level(), lgNote, "nothing written");
            return ceOk;
        }
    }
    if (const int code = SaveAutomaticBackup(ARunner, *before, AOptions); code != ceOk)
        return code;

    ARunner.ForgetCompletion(ccWriteAndDelay);
    const size_t errorsBefore = ARunner.Errors().size();
    if (!session.Write(fields))
        return ceDevice;
    const std::vector<TWrittenItem> written = WrittenItems(items);
    // The sequence ends with its own message, success or failure.
    bool ended = ARunner.RunUntil([&] { return !session.Writing(); }, ARunner.TimeoutMs() + 5000);
    if (!ended && Interrupted()) {
        // Stopped half way the regulator may hold new values it will forget: let the step under
        // way end, then find out. A second Ctrl+C ends at once.
        ReportMessage(ARunner.Level(), lgError, "interrupted: reading back what the regulator holds");
        session.AbortWrite();
        ClearInterrupted();
        ended = ARunner.RunUntil([&] { return !session.Writing(); }, ARunner.TimeoutMs() + 5000);
        if (ended)
            ReportUnconfirmedWrite(ARunner, *before, written, ARunner.Completion(ccWriteAndDelay) >= 0);
        else
            ReportMessage(ARunner.Level(), lgError, WriteStateText(wsUnknown).Get());
        return ceDevice;
    }
    if (!ended) {
        ARunner.ReportWaitFailure();
        ReportMessage(ARunner.Level(), lgError, WriteStateText(wsUnknown).Get());
        return ceDevice;
    }
    if (ARunner.Errors().size() > errorsBefore || ARunner.Completion(ccWriteAndDelay) != 0)
        return ReportUnconfirmedWrite(ARunner, *before, written, ARunner.Completion(ccWriteAndDelay) >= 0);

    if (!ARunner.ReadItems())
        return ceDevice;
    const auto mismatches = CompareWritten(written, items);
    if (!mismatches.empty()) {
        ReportMessage(ARunner.Level(), lgError, "the configuration read back differs from what was written:");
        PrintDifferences(mismatches, AOptions.Json, "written", "read");
        return ceVerify;
    }
    if (AOptions.VerifyStored)
        return VerifyStored(ARunner, written, AOptions);
    ReportMessage(ARunner.Level(), lgNote, FormatMsg(MsgInfWriteVerified.Get(), std::to_string(written.size())));
    return ceOk;
}

} // namespace

int CheckCommandFiles(const TCliOptions& AOptions) {
    const TConsoleLevel level = LevelOf(AOptions);
    if (AOptions.Command == "restore" && ReadRegularFile(CommandFile(AOptions)).Status == fsMissing) {
        ReportMessage(level, lgError, "no backup " + AOptions.Args[0] + " (trellion-cli backups lists them)");
        return ceUsage;
    }
    if (AOptions.Command == "diff" || AOptions.Command == "write" || AOptions.Command == "restore") {
        auto list = FreeMap();
        if (!LoadFile(*list, CommandFile(AOptions), level))
            return ceUsage;
    } else if (AOptions.Command == "firmware") {
        // The same reading the thread does, so a bad file is refused before the regulator is
        // put into its boot loader.
        TSegments segments;
        const std::string& file = AOptions.Args[0];
        TFirmwareReadResult result = ReadFirmwareFile(file, TProgramSession::ExpectedFirmwareCode, segments);
        if (result == frOk)
            result = CheckFirmwareAddresses(segments, DefaultProtoLumen().AddressRange());
        if (result != frOk) {
            const TMessageText* text = FirmwareReadResultText(result);
            ReportMessage(level, lgError, text ? FormatMsg(text->Get(), file) : file);
            return ceUsage;
        }
    }
    return ceOk;
}

int RunDefaults(const TCliOptions& AOptions) {
    auto list = FreeMap();
    return SaveFile(*list, AOptions.Output, LevelOf(AOptions));
}

int RunInfo(TCliRunner& ARunner, const TCliOptions& AOptions) {
    if (!ARunner.Connect() || !ARunner.ReadItems({FIndFWType, FIndFWVersion, FIndTime}))
        return ceDevice;
    const TDataItemList& items = ARunner.Items();
    const TFirmwareIdentity firmware = FirmwareIdentity(items);
    const std::string type = firmware.TypeCode();
    const std::string version = firmware.Text();
    const std::string connection = ConnectionLook(ARunner.Session().ConnectionStatus()).Text;
    const std::string device = ARunner.DeviceText();
    const std::string time = ShownText(*items.Items(FIndTime));
    if (AOptions.Json) {
        PrintLine(JsonObject({{"firmware_type", type}, {"firmware_version", version}, {"connection", connection},
                              {"device", device}, {"time", time}}));
    } else {
        PrintLine("firmware type: " + type);
        PrintLine("firmware version: " + version);
        PrintLine("connection: " + connection);
        PrintLine("device: " + device);
        PrintLine("regulator time: " + time);
    }
    return GateVerdict(ARunner, false);
}

int RunWatch(TCliRunner& ARunner, const TCliOptions& AOptions) {
    if (AOptions.Json || AOptions.Csv)
        return WatchPasses(ARunner, AOptions);
    const std::vector<int> watched = WatchedItems(ARunner.Items());
    if (!ARunner.Connect() || !ARunner.ReadItems(watched))
        return Interrupted() ? ceOk : ceDevice;
    const bool table = StdoutIsTerminal();
    int shown = 0;
    for (;;) {
        PrintWatch(ARunner, watched, table);
        // Nobody reads the values any more (main says why).
        if (!StdoutFailure().empty())
            return ceFile;
        if (AOptions.Count > 0 && ++shown >= AOptions.Count)
            return ceOk;
        ARunner.ClearReported();
        // A steady regulator may change nothing for a while; only a lost connection ends the watch.
        for (;;) {
            const bool changed = ARunner.RunUntil(
                [&] {
                    for (int i : watched)
                        if (ARunner.Reported(i))
                            return true;
                    return false;
                },
                ARunner.TimeoutMs());
            if (changed)
                break;
            if (Interrupted())
                return ceOk;
            if (ARunner.Failed())
                return ceDevice;
            if (ARunner.Session().ConnectionStatus() != csConnected) {
                ARunner.ReportNoAnswer();
                return ceDevice;
            }
        }
    }
}

int RunRecord(TCliRunner& ARunner, const TCliOptions& AOptions) {
    const std::string& file = AOptions.Args[0];
    TCsvRecorder& recorder = ARunner.Session().Recorder();
    // The file is made before the regulator is touched: a bad name costs no connection.
    if (const std::string error = recorder.Start(file); !error.empty()) {
        ReportMessage(ARunner.Level(), lgError, "cannot write " + file + ": " + error);
        return ceFile;
    }
    if (!ARunner.Connect())
        return Interrupted() ? ceOk : ceDevice;
    // The connection may drop and come back meanwhile: the record then has no rows for that time.
    const double end = AOptions.Duration > 0 ? MonotonicMs() + AOptions.Duration * 1000 : -1;
    while (recorder.Recording() && !Interrupted() && !ARunner.Failed()) {
        const double left = end < 0 ? 1000 : end - MonotonicMs();
        if (left <= 0)
            break;
        ARunner.RunUntil([] { return false; }, static_cast<int>(std::min(left, 1000.0)) + 1);
    }
    const bool written = recorder.Recording();
    recorder.Stop();
    if (ARunner.Failed())
        return ceDevice;
    // A row could not be written (the recorder has said why): a full disk, not the regulator.
    if (!written)
        return ceFile;
    ReportMessage(ARunner.Level(), lgNote, std::to_string(recorder.Rows()) + " rows recorded in " + file);
    return ceOk;
}

int RunRead(TCliRunner& ARunner, const TCliOptions& AOptions) {
    if (const int code = ConnectAndRead(ARunner, false); code != ceOk)
        return code;
    return SaveFile(ARunner.Items(), AOptions.Output, ARunner.Level());
}

int RunDiff(TCliRunner& ARunner, const TCliOptions& AOptions) {
    auto file = FreeMap();
    std::vector<bool> present;
    if (!LoadFile(*file, AOptions.Args[0], ARunner.Level(), &present))
        return ceUsage;
    if (const int code = ConnectAndRead(ARunner, false); code != ceOk)
        return code;
    const auto diffs = CompareShown(ARunner.Items(), *file, &present);
    if (!diffs.empty() || AOptions.Json)
        PrintDifferences(diffs, AOptions.Json, "regulator", "file");
    return diffs.empty() ? ceOk : ceVerify;
}

int RunWrite(TCliRunner& ARunner, const TCliOptions& AOptions) {
    return WriteConfiguration(ARunner, AOptions, AOptions.Args[0]);
}

int RunRestore(TCliRunner& ARunner, const TCliOptions& AOptions) {
    return WriteConfiguration(ARunner, AOptions, CommandFile(AOptions));
}

int RunBackups(const TCliOptions& AOptions) {
    const std::vector<TBackupInfo> backups = ListBackups(BackupFolder());
    if (AOptions.Json) {
        std::string out = "[";
        for (size_t i = 0; i < backups.size(); ++i) {
            const TBackupInfo& b = backups[i];
            out += (i ? "," : "") + JsonObject({{"time", b.Time}, {"firmware", b.Firmware}, {"device", b.Device},
                                                {"file", b.FileName}});
        }
        PrintLine(out + "]");
        return ceOk;
    }
    if (backups.empty())
        ReportMessage(LevelOf(AOptions), lgNote, "no backups in " + BackupFolder());
    for (const TBackupInfo& b : backups)
        PrintLine(b.Time + "  " + b.Firmware + "  " + b.Device + "  " + b.FileName);
    return ceOk;
}

int RunTest(TCliRunner& ARunner, const TCliOptions& AOptions) {
    const int output = AOptions.Args[0][0] - '0';
    const bool on = AOptions.Args[1] == "on";
    if (const int code = ConnectAndRead(ARunner, true); code != ceOk)
        return code;
    TProgramSession& session = ARunner.Session();
    const int index = OutputItemIndex(okTest, output);
    const bool running = ARunner.Items().Items(index)->GetValue(0) != 0;
    // An item sends nothing when it already holds the value: the regulator is in that state.
    if (running == on) {
        PrintLine("TEST " + std::to_string(output) + ": " + (on ? "on" : "off"));
        return ceOk;
    }
    ARunner.ForgetCompletion(ccWrite);
    // The button is down while the test runs: switching on is a click on a raised button.
    if (!session.TestOutput(output, running))
        return ceDevice;
    if (!ARunner.RunUntil([&] { return ARunner.Completion(ccWrite) >= 0; }, ARunner.TimeoutMs())) {
        ARunner.ReportWaitFailure();
        return ceDevice;
    }
    if (ARunner.Completion(ccWrite) != 0)
        return ceDevice;
    // A fresh reading of the test item shows whether the output took it.
    if (!ARunner.ReadItems({index}))
        return ceDevice;
    const bool now = ARunner.Items().Items(index)->GetValue(0) != 0;
    PrintLine("TEST " + std::to_string(output) + ": " + (now ? "on" : "off"));
    if (now != on)
        ReportMessage(ARunner.Level(), lgError, "the regulator did not take the output test");
    return now == on ? ceOk : ceDevice;
}

namespace {
// What the update of AFileName may take on the link as the driver is set.
int64_t FirmwareLimitMs(const std::string& AFileName) {
    TSegments segments;
    ReadFirmwareFile(AFileName, TProgramSession::ExpectedFirmwareCode, segments);
    std::string driverProps;
    TPluginList& drivers = ComThreads().Drivers();
    if (drivers.Count() > 0)
        drivers.Item(0)->PropSave(0, driverProps);
    const TComProtoLumen& protocol = DefaultProtoLumen();
    return FirmwareTimeLimitMs(FirmwareTransfer(segments, protocol.MaxMsgSize(), protocol.AddressRange()),
                               SettingsBaudRate(driverProps));
}
} // namespace

int RunFirmware(TCliRunner& ARunner, const TCliOptions& AOptions) {
    // Another device's firmware is never replaced: its type is checked before its boot mode. An
    // incompatible version or a boot loader is what an update mends, so they go on.
    if (!ARunner.Connect() || !ARunner.ReadItems({FIndFWType, FIndFWVersion}))
        return ceDevice;
    TProgramSession& session = ARunner.Session();
    if (session.Gate().DeviceIncompatible() || ARunner.Failed())
        return ceDevice;
    // The configuration as the old firmware holds it; a firmware the program cannot read from
    // (the reason for many an update) or a unit that does not answer gets its update without.
    if (!AOptions.NoBackup) {
        ReportMessage(ARunner.Level(), lgInfo, "reading the configuration for a backup");
        if (!ARunner.ReadItems() && Interrupted())
            return ceDevice;
        if (ARunner.TimedOut() || !session.Gate().ReadEnabled() || session.InBootLoader())
            ReportMessage(ARunner.Level(), lgWarning, "no backup: the configuration could not be read");
        else if (const int code = SaveAutomaticBackup(ARunner, ARunner.Items(), AOptions); code != ceOk)
            return code;
    }
    // Stopped before the download is even queued: the regulator has heard nothing of it.
    if (Interrupted()) {
        ARunner.ReportWaitFailure();
        return ceDevice;
    }
    ARunner.ForgetCompletion(ccDownload);
    const int64_t limitMs = FirmwareLimitMs(AOptions.Args[0]);
    ReportMessage(ARunner.Level(), lgInfo, "time limit of the update: " + TimeLimitText(limitMs));
    if (!session.UpdateFirmware(AOptions.Args[0]))
        return ceDevice;
    if (!ARunner.RunCommand(ccDownload, limitMs))
        return ceDevice;
    if (ARunner.Completion(ccDownload) != 0)
        return ceDevice;
    // After the reset the regulator reports its new identification, which the gate judges.
    if (!ARunner.ReadItems({FIndFWType, FIndFWVersion}))
        return ceDevice;
    PrintLine("firmware version: " + FirmwareIdentity(ARunner.Items()).Text());
    return GateVerdict(ARunner, false);
}
