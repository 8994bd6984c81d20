// Containers: the +0x80 layout, header checks, the 7z payload (every compression method, an
// archive made by the external 7zz tool), files on disk and the generated sample firmware.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FirmwareContainer.h"
#include "FirmwareFixtures.h"
#include "FirmwareTexts.h"
#include "FirmwareWriter.h"
#include "Guid.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Three segments: 200 bytes at 0x0000, 600 at 0x0100 and 16 at 0x12000. The last lies above 64
// KiB, so its Intel HEX text needs an extended address record, and the first ends at 0x00C8,
// leaving a gap before the second.
const TSegments Image{{0x0000, Ramp(200)}, {0x0100, Ramp(600, 3)}, {0x12000, Ramp(16, 9)}};

TSegments Decoded(TFirmwareImageKind AKind, const std::string& AText) {
    // This uses EXPECT rather than ASSERT, so a failed read marks the test failed but still
    // returns whatever segments were filled.
    TSegments segments;
    EXPECT_EQ(ReadText(AKind, AText, segments), frOk);
    return segments;
}

// A container from hand-made parts, for headers and payloads the writer would never produce.
TDynBytes RawContainer(const std::string& AHeader, const std::string& AImageText,
                       TSevenZipMethod AMethod = zmLzma2) {
    // The text becomes the single entry fw.hex of a 7z payload. The header is put in front without
    // any check, so a case can make the header and the text's first line disagree.
    return BuildFirmwareContainer(AHeader, PackSevenZip({{"fw.hex", TDynBytes(AImageText.begin(), AImageText.end())}},
                                                        AMethod));
}

// Image as Intel HEX, without the header line that packed images begin with.
std::string HexBody() { return FormatIntelHex(Image); }
// The header line for a packed HEX image, ended with CRLF so that the body starts on the next
// line.
std::string HexHeaderLine(const std::string& AHeader) { return FirmwareHeaderLine(AHeader, fkHex) + "\r\n"; }

fs::path TempDir() {
    // NewID keeps the directories of concurrent runs apart.
    fs::path dir = fs::temp_directory_path() / ("trellion-fw" + NewID());
    fs::create_directories(dir);
    return dir;
}

void WriteFile(const fs::path& APath, const TDynBytes& AData) {
    // Binary mode writes the bytes exactly as given.
    std::ofstream out(APath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(AData.data()), static_cast<std::streamsize>(AData.size()));
}

} // namespace

class FirmwareContainerMethods : public ::testing::TestWithParam<TSevenZipMethod> {};

TEST_P(FirmwareContainerMethods, PackedHexAndS19GiveTheImageBlocks) {
    // The reference is the decoded plain HEX, so any splitting or merging of blocks by the reader
    // is the same on both sides. Every 7z method must yield it for both a HEX body and an S-record
    // body.
    TSegments expected = Decoded(fkHex, HexBody());
    for (TFirmwareImageKind kind : {fkHex, fkSRecord}) {
        std::string body = kind == fkHex ? HexBody() : FormatSRecords(Image, 3);
        TDynBytes file = MakeFirmwareContainerFile("GVNORM", kind, body, GetParam());
        TSegments segments;
        ASSERT_EQ(ReadBytes(fkContainer, file, segments), frOk) << kind;
        EXPECT_EQ(segments, expected) << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(All, FirmwareContainerMethods,
                         ::testing::Values(zmLzma, zmLzma2, zmPpmd, zmBzip2, zmDeflate, zmStore));

TEST(FirmwareContainer, LayoutIsShiftedBy0x80) {
    TDynBytes file = BuildFirmwareContainer("FWKV:A:", {0x00, 0x7F, 0x80, 0xFF});
    // Worked example: the first byte is the header length 7 plus 0x80, giving 0x87. Each header
    // character gains 0x80, and the payload bytes gain 0x80 modulo 256, so 0x00, 0x7F, 0x80 and
    // 0xFF become 0x80, 0xFF, 0x00 and 0x7F.
    TDynBytes expected{0x87, 'F' + 0x80, 'W' + 0x80, 'K' + 0x80, 'V' + 0x80, ':' + 0x80, 'A' + 0x80, ':' + 0x80,
                       0x80, 0xFF, 0x00, 0x7F};
    EXPECT_EQ(file, expected);
    TContainerParts parts;
    // Splitting must undo both shifts and give back the header and payload unchanged.
    ASSERT_TRUE(SplitFirmwareContainer(file.data(), file.size(), parts));
    EXPECT_EQ(parts.Header, "FWKV:A:");
    EXPECT_EQ(parts.Payload, (TDynBytes{0x00, 0x7F, 0x80, 0xFF}));
}

TEST(FirmwareContainer, HeaderAndPayloadFailures) {
    const std::string good = "FWKV:GVNORM:.HEX";
    TDynBytes notSevenZip = BuildFirmwareContainer(good, TDynBytes(64, 0x37));
    TDynBytes truncatedHeader = BuildFirmwareContainer(good, {});
    // The 16-character header gives a length byte of 0x90. Keeping 8 bytes leaves only 7 header
    // bytes, so the declared header runs past the end.
    truncatedHeader.resize(8);
    TDynBytes corrupted = RawContainer(good, HexHeaderLine(good) + HexBody());
    // Two bytes in the middle of the container are changed so that its 7z payload no longer opens.
    corrupted[corrupted.size() / 2] ^= 0x5A;
    corrupted[corrupted.size() / 2 + 1] ^= 0xA5;
    std::string body = HexHeaderLine(good) + HexBody();
    TDynBytes twoEntries = BuildFirmwareContainer(
        good, PackSevenZip({{"a.hex", TDynBytes(body.begin(), body.end())}, {"b.hex", {1}}}, zmLzma2));
    TDynBytes noEntries = BuildFirmwareContainer(good, PackSevenZip({}, zmLzma2));

    // The cases show the order of checks. The container header comes first: magic, separator, type
    // code and extension, where an empty extension means HEX and the letter case of the extension
    // matters. Next the 7z payload must open with exactly one entry, and last the image's first
    // line must repeat the header for the packed kind.
    const struct {
        const char* Name;
        TDynBytes File;
        std::string Code;
        TFirmwareReadResult Result;
    } cases[] = {
        {"empty file", {}, "GVNORM", frIntegrity},
        {"header runs past the end", truncatedHeader, "GVNORM", frIntegrity},
        {"wrong magic", RawContainer("FWKX:GVNORM:.HEX", HexHeaderLine(good) + HexBody()), "GVNORM", frIntegrity},
        {"no field separator", RawContainer("FWKV", HexHeaderLine(good) + HexBody()), "", frIntegrity},
        {"wrong type code", RawContainer("FWKV:GVTEST:.HEX", HexHeaderLine("FWKV:GVTEST:.HEX") + HexBody()),
         "GVNORM", frIntegrity},
        {"any type code when none expected",
         RawContainer("FWKV:GVTEST:.HEX", HexHeaderLine("FWKV:GVTEST:.HEX") + HexBody()), "", frOk},
        {"empty extension is HEX", RawContainer("FWKV:GVNORM:", HexHeaderLine(good) + HexBody()), "GVNORM", frOk},
        {"packed extension in lower case", RawContainer("FWKV:GVNORM:.hex", HexHeaderLine(good) + HexBody()),
         "GVNORM", frInvalidFormat},
        {"packed extension unknown", RawContainer("FWKV:GVNORM:.BIN", HexHeaderLine(good) + HexBody()), "GVNORM",
         frInvalidFormat},
        {"payload not 7z", notSevenZip, "GVNORM", frOpening},
        {"payload corrupted", corrupted, "GVNORM", frOpening},
        {"two entries", twoEntries, "GVNORM", frOpening},
        {"no entries", noEntries, "GVNORM", frOpening},
        {"first line not a header", RawContainer(good, HexBody()), "GVNORM", frIntegrity},
        {"first line with another type code", RawContainer(good, HexHeaderLine("FWKV:GVTEST:.HEX") + HexBody()),
         "GVNORM", frIntegrity},
        {"first line not HEX", RawContainer(good, FirmwareHeaderLine(good, fkSRecord) + "\r\n" + HexBody()),
         "GVNORM", frIntegrity},
        {"empty image text", RawContainer(good, ""), "GVNORM", frIntegrity},
        {"header only", RawContainer(good, HexHeaderLine(good)), "GVNORM", frIntegrity},
        {"S19 first line missing",
         RawContainer("FWKV:GVNORM:.S19", FormatSRecords(Image, 2)), "GVNORM", frIntegrity},
    };
    for (const auto& c : cases) {
        TSegments segments;
        // An empty Code accepts any type code in the header, as the GVTEST case shows.
        EXPECT_EQ(ReadBytes(fkContainer, c.File, segments, c.Code), c.Result) << c.Name;
    }
}

TEST(FirmwareContainer, EntryBeyondTheSizeBoundIsNotOpened) {
    std::string text = HexHeaderLine("FWKV:GVNORM:.HEX") + HexBody();
    // Newline padding makes the entry one byte larger than MaxFirmwareImageSize, and the result is
    // the opening error.
    text.resize(MaxFirmwareImageSize + 1, '\n');
    TSegments segments;
    EXPECT_EQ(ReadBytes(fkContainer, RawContainer("FWKV:GVNORM:.HEX", text), segments), frOpening);
}

// A build without 7z support (Windows) still reads the header, then says why the payload did
// not open; the note belongs to that error only.
TEST(FirmwareContainer, OpeningErrorSaysWhether7zIsBuiltIn) {
    const TDynBytes notAnArchive{'n', 'o', ' ', '7', 'z'};
    TSegments segments;
    // A five-byte payload that is not an archive fails to open whether or not 7z support is built
    // in.
    EXPECT_EQ(ReadBytes(fkContainer, BuildFirmwareContainer("FWKV:GVNORM:.HEX", notAnArchive), segments), frOpening);
    const std::string note = MsgFirmwareNoSevenZip.Get();
    const std::string opening = FirmwareReadMessage(frOpening, "a.kvz");
    // rfind from position 0 is a starts-with test: the message must begin with the formatted
    // opening text.
    EXPECT_EQ(opening.rfind(FormatMsg(MsgFirmwareOpening.Get(), "a.kvz"), 0), 0u) << opening;
    // The note about missing 7z support appears exactly when SevenZipBuiltIn() is false, and never
    // with other results.
    EXPECT_EQ(opening.find(note) != std::string::npos, !SevenZipBuiltIn()) << opening;
    EXPECT_EQ(FirmwareReadMessage(frNotFound, "a.kvz").find(note), std::string::npos);
    EXPECT_EQ(FirmwareReadMessage(frOk, "a.kvz"), "");
}

TEST(FirmwareContainer, ArchiveMadeBy7zzOpens) {
    // The shell's command -v looks for 7zz on the PATH; without it the test is skipped rather than
    // failed.
    if (std::system("command -v 7zz >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "7zz is not installed";
    fs::path dir = TempDir();
    const std::string header = "FWKV:GVNORM:.HEX";
    std::string text = HexHeaderLine(header) + HexBody();
    WriteFile(dir / "image.hex", TDynBytes(text.begin(), text.end()));
    // The 7-Zip a command adds to an existing archive, so any leftover image.7z is removed first.
    // On the next line, -bso0 and -bsp0 turn off its standard output and progress output.
    fs::remove(dir / "image.7z");
    std::string command = "cd '" + dir.string() + "' && 7zz a -bso0 -bsp0 image.7z image.hex";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "image.7z", std::ios::binary);
    TDynBytes archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The archive is already in memory, so the folder can be removed before the read is checked.
    fs::remove_all(dir);

    TSegments segments;
    ASSERT_EQ(ReadBytes(fkContainer, BuildFirmwareContainer(header, archive), segments), frOk);
    EXPECT_EQ(segments, Decoded(fkHex, HexBody()));
}

TEST(FirmwareFile, FromDisk) {
    fs::path dir = TempDir();
    std::string hex = HexBody();
    WriteFile(dir / "app.HEX", TDynBytes(hex.begin(), hex.end()));
    WriteFile(dir / "app.bin", TDynBytes(hex.begin(), hex.end()));
    fs::create_directories(dir / "folder.hex");

    TSegments segments;
    // The kind comes from the extension, and an upper-case .HEX is accepted.
    EXPECT_EQ(ReadFirmwareFile((dir / "app.HEX").string(), "GVNORM", segments), frOk);
    EXPECT_EQ(segments, Decoded(fkHex, hex));
    // A .bin name is refused even though its content is valid HEX.
    EXPECT_EQ(ReadFirmwareFile((dir / "app.bin").string(), "GVNORM", segments), frInvalidFormat);
    // The kind is decided before the file is looked for.
    EXPECT_EQ(ReadFirmwareFile((dir / "missing.bin").string(), "GVNORM", segments), frInvalidFormat);
    EXPECT_EQ(ReadFirmwareFile((dir / "missing.kvz").string(), "GVNORM", segments), frNotFound);
    // A directory with a .hex name passes the kind check but cannot be read.
    EXPECT_EQ(ReadFirmwareFile((dir / "folder.hex").string(), "GVNORM", segments), frReadFailed);
    fs::remove_all(dir);
}

// The samples the build makes for the simulator read as their README promises.
TEST(FirmwareSamples, ReadAsDescribed) {
    // The folder of generated samples, fixed at build time through a macro.
    fs::path dir = TRELLION_FIRMWARE_SAMPLE_DIR;
    const struct {
        const char* File;
        TFirmwareReadResult Result;
        const char* Identification;
    } cases[] = {
        {"firmware_nb17.kvz", frOk, "GRFWNB17"},        {"firmware_nc17.kvz", frOk, "GRFWNC17"},
        {"firmware_xb17.kvz", frOk, "GRFWXB17"},        {"firmware_nb17_s19.kvz", frOk, "GRFWNB17"},
        {"firmware_nb17.hex", frOk, "GRFWNB17"},        {"firmware_nb17.s19", frOk, "GRFWNB17"},
        {"firmware_wrong_code.kvz", frIntegrity, ""},   {"firmware_corrupted.kvz", frOpening, ""},
    };
    for (const auto& c : cases) {
        TSegments segments;
        ASSERT_EQ(ReadFirmwareFile((dir / c.File).string(), "GVNORM", segments), c.Result) << c.File;
        if (c.Result != frOk)
            continue;
        // Only readable samples get here. Their segments are laid into a 0x8000-byte flash filled
        // with 0xFF, each segment must fit, and the eight bytes at 0x100 must equal the expected
        // identification.
        TDynBytes flash(0x8000, 0xFF);
        for (const TSegment& s : segments) {
            ASSERT_LE(s.Address + s.Data.size(), flash.size()) << c.File;
            std::copy(s.Data.begin(), s.Data.end(), flash.begin() + s.Address);
        }
        EXPECT_EQ(std::string(flash.begin() + 0x100, flash.begin() + 0x108), c.Identification) << c.File;
    }
}
