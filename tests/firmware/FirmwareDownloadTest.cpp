// The download command against a scripted device: the order of requests, messages and progress
// events for each way the command can end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "FirmwareDownload.h"
#include "FirmwareFixtures.h"
#include "FirmwareWriter.h"
#include "Guid.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Three blocks: 0x0000 (512 bytes), 0x0200 (88 bytes), 0x4000 (16 bytes).
const TSegments Image{{0x0000, Ramp(600)}, {0x4000, Ramp(16, 1)}};

// One scripted run. The defaults describe a device that accepts every request on the first try.
struct TScript {
    bool BootOk = true;
    int ReadFailures = 0;         // failed ready reads before the first answer
    int FailingBlock = -1;        // index of the block that fails
    int FailingAttempts = 0;      // how many of its attempts fail
    bool AbortAtStart = false;    // the abort flag is set before the command runs
    int AbortBeforeBlock = -1;    // the abort flag is seen set once in boot mode, before this block
    bool ResetOk = true;
    bool ThrowOnDownload = false;
};

// Records every request and report as one line, in order.
struct TScriptedDevice {
    TScript Script;
    std::vector<std::string> Events;
    std::vector<std::string> ProgressIDs;
    int Reads = 0;
    int Blocks = 0;  // blocks completed
    int Attempts = 0; // attempts on the current block
    bool BootSent = false;

    // Each callback appends one event line, and the counters make the scripted failures happen at
    // the chosen points.
    TFirmwareDownloadContext Context() {
        TFirmwareDownloadContext c;
        c.ExpectedFirmwareCode = "GVNORM";
        c.BootMode = [this] {
            Events.push_back("bootmode");
            BootSent = true;
            return Script.BootOk;
        };
        c.ReadByte = [this](uint32_t AAddress) {
            Events.push_back("read " + std::to_string(AAddress));
            // Reads counts across the whole run. With ReadFailures 2, the first two ready reads
            // fail and the third succeeds.
            return ++Reads > Script.ReadFailures;
        };
        c.Download = [this](uint32_t AAddress, const TDynBytes& AData) {
            // The throw comes before the event line, so the failing call leaves no download event.
            if (Script.ThrowOnDownload)
                throw std::runtime_error("link lost");
            Events.push_back("download " + std::to_string(AAddress) + " " + std::to_string(AData.size()));
            // Worked example: FailingBlock 1 with FailingAttempts 2 fails block 1 on attempts 0
            // and 1 and accepts attempt 2. A success counts the block and resets Attempts for the
            // next block.
            bool fail = Blocks == Script.FailingBlock && Attempts < Script.FailingAttempts;
            ++Attempts;
            if (!fail) {
                ++Blocks;
                Attempts = 0;
            }
            return !fail;
        };
        c.Reset = [this] {
            Events.push_back("reset");
            return Script.ResetOk;
        };
        // AbortAtStart aborts at once. Otherwise the abort is seen only after boot mode was sent
        // and while the count of completed blocks equals AbortBeforeBlock, so 0 aborts before the
        // first block and 1 aborts after it.
        c.IsAborted = [this] { return Script.AbortAtStart || (BootSent && Blocks == Script.AbortBeforeBlock); };
        // Info and error reports get their own prefix, and any other log type is recorded as
        // other.
        c.ReportError = [this](TKLogType ACode, const std::string& AText) {
            Events.push_back((ACode == lgInfo ? "info " : ACode == lgError ? "error " : "other ") + AText);
        };
        c.ReportProgress = [this](const std::string& AID, TProgressEventType ACode, int AValue,
                                  const std::string& AText) {
            // The event type picks its word from names, so each progress line reads start, advance
            // or stop, followed by the value and any text.
            static const char* names[] = {"start", "advance", "stop"};
            Events.push_back(std::string("progress ") + names[ACode] + " " + std::to_string(AValue) +
                             (AText.empty() ? "" : " " + AText));
            // The identifiers are kept apart so the event lines can be compared as fixed text
            // while the identifiers are checked on their own.
            ProgressIDs.push_back(AID);
        };
        return c;
    }
};

class FirmwareDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = fs::temp_directory_path() / ("trellion-fwdl" + NewID());
        fs::create_directories(FDir);
        FFile = (FDir / "app.hex").string();
        // Each test gets its own folder holding Image as app.hex.
        Write(FFile, FormatIntelHex(Image));
    }
    void TearDown() override { fs::remove_all(FDir); }

    // The ofstream truncates any existing file at APath.
    static void Write(const std::string& APath, const std::string& AText) { std::ofstream(APath) << AText; }

    fs::path FDir;
    std::string FFile;
};

// The prefix shared by every run that reaches the ready check: the boot-mode messages around the
// request, then the first ready read at address 0.
const std::vector<std::string> BootAndReady{
    "info Nastavuji bootovací režim...",
    "bootmode",
    "info Bootovací režim byl nastaven.",
    "read 0",
};

// The cases add this after every failure that happens once boot mode was set. The aborted-at-start
// and refused-boot-mode cases lack it.
const std::string InBootLoader =
    "error Regulátor zůstal v zavaděči a nemá aplikaci. Spusťte nahrávání firmwaru znovu.";

// The first list is taken by value so that the shared prefixes stay unchanged.
std::vector<std::string> Join(std::vector<std::string> AFirst, const std::vector<std::string>& ASecond) {
    AFirst.insert(AFirst.end(), ASecond.begin(), ASecond.end());
    return AFirst;
}

} // namespace

TEST_F(FirmwareDownloadTest, EveryOutcomeInOrder) {
    const std::string start = "info Nahrávám aplikaci... (\"" + FFile + "\").";
    const std::string progressStart = "progress start 3 Nahrávám aplikaci...";
    const std::string failed = "error Chyba komunikačního jádra: Chyba při nahrávání aplikace \"" + FFile + "\"!";
    // The blocks are 512 bytes at 0, 88 at 512 and 16 at 16384, so progress starts with 3 and each
    // advance carries the block index. A block gets at most three attempts, and the ready check
    // gives up after ten failed reads: one in BootAndReady plus nine. Progress is stopped before a
    // transfer error is reported.
    const struct {
        const char* Name;
        TScript Script;
        bool Result;
        std::vector<std::string> Events;
    } cases[] = {
        {"success after retries",
         {.ReadFailures = 2, .FailingBlock = 1, .FailingAttempts = 2},
         true,
         Join(BootAndReady, {"read 0", "read 0", start, progressStart, "download 0 512", "progress advance 0",
                             "download 512 88", "download 512 88", "download 512 88", "progress advance 1",
                             "download 16384 16", "progress advance 2", "progress stop 0",
                             "info Aplikace byla úspěšně nahrána (\"" + FFile + "\").", "info Resetuji jednotku...",
                             "reset", "info Reset jednotky byl úspěšný."})},
        {"boot mode refused",
         {.BootOk = false},
         false,
         {"info Nastavuji bootovací režim...", "bootmode",
          "error Chyba komunikačního jádra: Nelze nastavit bootovací režim!"}},
        {"never ready",
         {.ReadFailures = 100},
         false,
         Join(BootAndReady, {"read 0", "read 0", "read 0", "read 0", "read 0", "read 0", "read 0", "read 0", "read 0",
                             "error Chyba komunikačního jádra: Jednotka není připravena pro nahrávání firmwaru.",
                             InBootLoader})},
        {"block fails three times",
         {.FailingBlock = 1, .FailingAttempts = 3},
         false,
         Join(BootAndReady, {start, progressStart, "download 0 512", "progress advance 0", "download 512 88",
                             "download 512 88", "download 512 88", "progress stop 0", failed, InBootLoader})},
        {"aborted before the boot mode request: nothing sent",
         {.AbortAtStart = true},
         false,
         {"error Funkce ukončena uživatelem."}},
        {"aborted while the boot mode request ran",
         {.AbortBeforeBlock = 0},
         false,
         {"info Nastavuji bootovací režim...", "bootmode", "info Bootovací režim byl nastaven.",
          "error Funkce ukončena uživatelem.", InBootLoader}},
        {"aborted between blocks",
         {.AbortBeforeBlock = 1},
         false,
         Join(BootAndReady, {start, progressStart, "download 0 512", "progress advance 0", "progress stop 0",
                             "error Funkce ukončena uživatelem.", InBootLoader})},
        {"reset refused",
         {.ResetOk = false},
         false,
         Join(BootAndReady, {start, progressStart, "download 0 512", "progress advance 0", "download 512 88",
                             "progress advance 1", "download 16384 16", "progress advance 2", "progress stop 0",
                             "info Aplikace byla úspěšně nahrána (\"" + FFile + "\").", "info Resetuji jednotku...",
                             "reset", "error Chyba komunikačního jádra: Jednotku nelze resetovat!", InBootLoader})},
        {"unexpected failure during the transfer",
         {.ThrowOnDownload = true},
         false,
         Join(BootAndReady, {start, progressStart, "progress stop 0", failed, InBootLoader})},
    };
    for (const auto& c : cases) {
        // A fresh device for each case, so counters and events never carry over.
        TScriptedDevice device;
        device.Script = c.Script;
        EXPECT_EQ(DownloadFirmware(FFile, device.Context()), c.Result) << c.Name;
        EXPECT_EQ(device.Events, c.Events) << c.Name;
        // One progress action, named by a fresh identifier in the collection-identity form.
        for (const std::string& id : device.ProgressIDs) {
            // Every progress event in a run must reuse the first identifier, which is 38
            // characters long and starts with an underscore.
            EXPECT_EQ(id, device.ProgressIDs.front()) << c.Name;
            EXPECT_EQ(id.size(), 38u) << c.Name;
            EXPECT_EQ(id.front(), '_') << c.Name;
        }
    }
}

TEST_F(FirmwareDownloadTest, NothingIsSentForABadFile) {
    // The file sits beside app.hex: the seven characters of app.hex are cut off and bad.hex takes
    // their place.
    std::string badChecksum = FFile.substr(0, FFile.size() - 7) + "bad.hex";
    // Two records, at addresses 0 and 16. The second passes HexRec a final 1, and the case expects
    // this file to be reported as a checksum error.
    Write(badChecksum, HexRec(0, 0, Ramp(16)) + "\n" + HexRec(0, 16, Ramp(16), 1) + "\n");
    const struct {
        std::string File;
        std::string Code;
        std::string Error;
    } cases[] = {
        {badChecksum, "GVNORM",
         "Chyba komunikačního jádra: Zjištěna chyba kontrolního součtu souboru aplikace \"" + badChecksum + "\"!"},
        {(FDir / "none.kvz").string(), "GVNORM",
         "Chyba komunikačního jádra: Soubor aplikace \"" + (FDir / "none.kvz").string() + "\" nebyl nalezen!"},
        {(FDir / "app.txt").string(), "GVNORM",
         "Chyba komunikačního jádra: Neplatný formát souboru aplikace \"" + (FDir / "app.txt").string() + "\"!"},
    };
    for (const auto& c : cases) {
        TScriptedDevice device;
        TFirmwareDownloadContext context = device.Context();
        context.ExpectedFirmwareCode = c.Code;
        EXPECT_FALSE(DownloadFirmware(c.File, context));
        // Every bad file ends with exactly one error line, so boot mode is never requested.
        EXPECT_EQ(device.Events, std::vector<std::string>{"error " + c.Error});
    }
}

TEST_F(FirmwareDownloadTest, WrongTypeCodeStopsBeforeBootMode) {
    std::string file = (FDir / "other.kvz").string();
    // A well-formed container whose type code GVTEST differs from the GVNORM the context expects.
    TDynBytes container = MakeFirmwareContainerFile("GVTEST", fkHex, FormatIntelHex(Image), zmLzma2);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(container.data()),
                                                 static_cast<std::streamsize>(container.size()));
    TScriptedDevice device;
    EXPECT_FALSE(DownloadFirmware(file, device.Context()));
    // The type-code mismatch is reported as an integrity error, and nothing is sent before it.
    EXPECT_EQ(device.Events, std::vector<std::string>{"error Chyba komunikačního jádra: Zjištěna chyba integrity "
                                                      "souboru aplikace \"" + file + "\"!"});
}

TEST_F(FirmwareDownloadTest, AnImageBeyondTheAddressWidthIsRefusedBeforeBootMode) {
    // Only the low address bytes go on the wire: a byte beyond them would land elsewhere in flash.
    const struct {
        uint32_t Address;
        size_t Size;
        int AddressBytes;
        bool Sent;
    } cases[] = {
        {0x01000100, 16, 3, false},  {0xFF000100, 16, 3, false}, {0x00FFFFF0, 17, 3, false},
        {0x00FFFFF0, 16, 3, true},   {0x00010000, 16, 2, false}, {0x0000FFF0, 16, 2, true},
        {0xFF000100, 16, 4, true},
    };
    // Worked example: with 3 address bytes the last address must be at most 0xFFFFFF, so 16 bytes
    // from 0x00FFFFF0 end at 0xFFFFFF and are sent, while 17 would reach 0x1000000. With 2 bytes,
    // 0x0000FFF0 plus 16 ends at 0xFFFF, and with 4 bytes 0xFF000100 fits.
    for (const auto& c : cases) {
        const std::string file = (FDir / "far.hex").string();
        // The same file is rewritten for each case.
        Write(file, FormatIntelHex({{c.Address, Ramp(c.Size)}}));
        TScriptedDevice device;
        TFirmwareDownloadContext context = device.Context();
        context.AddressBytes = c.AddressBytes;
        // The scripted device accepts everything, so an image that is sent returns true.
        EXPECT_EQ(DownloadFirmware(file, context), c.Sent) << std::hex << c.Address;
        if (c.Sent)
            continue;
        EXPECT_EQ(device.Events, std::vector<std::string>{"error Chyba komunikačního jádra: Zjištěna chyba integrity "
                                                          "souboru aplikace \"" + file + "\"!"})
            << std::hex << c.Address;
    }
}
