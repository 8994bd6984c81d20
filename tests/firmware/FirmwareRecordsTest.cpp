// Plain image texts: classification, HEX and S-record decoding into transfer blocks, and every
// class of malformed text.
#include <gtest/gtest.h>

#include "FirmwareFixtures.h"
#include "FirmwareRecords.h"
#include "FirmwareTexts.h"
#include "FirmwareWriter.h"

using namespace fixtures;

namespace {

// Every line, the last one included, is followed by ABreak (CRLF by default), so the texts built
// here always end with a line break; an empty list gives an empty text.
std::string Lines(std::initializer_list<std::string> ALines, const char* ABreak = "\r\n") {
    std::string text;
    for (const std::string& l : ALines)
        text += l + ABreak;
    return text;
}

// Keeps the pairs in the order given, so the expected segments must be listed in the order the
// reader produces them.
TSegments Blocks(std::initializer_list<std::pair<uint32_t, TDynBytes>> ABlocks) {
    TSegments s;
    for (const auto& [address, data] : ABlocks)
        s.push_back({address, data});
    return s;
}

// Writes ARecords type-0 HEX records of ASize bytes each, back to back from AStart, and ends each
// with a bare LF. Record i holds Ramp(ASize, i), so its first byte is i; for example,
// Contiguous(0x1000, 40, 16) puts record 32 at 0x1200, starting with byte 32. The address is cut
// to 16 bits, so a run that passes 0xFFFF wraps to 0.
std::string Contiguous(uint16_t AStart, int ARecords, size_t ASize) {
    std::string text;
    for (int i = 0; i < ARecords; ++i)
        text += HexRec(0, static_cast<uint16_t>(AStart + i * ASize), Ramp(ASize, static_cast<uint8_t>(i))) + "\n";
    return text;
}

// Appends the parts in order; this is used to build the bytes expected in a block that joins
// several records.
TDynBytes Concat(std::initializer_list<TDynBytes> AParts) {
    TDynBytes out;
    for (const TDynBytes& p : AParts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// Only the extension of the last path component decides the kind, and case is ignored. A dot in a
// directory name is not taken as an extension ("dir.hex/app"), a second extension hides the first
// ("app.hex.txt"), and both '/' and '\\' separate path components.
TEST(FirmwareImageKind, ByExtensionIgnoringCase) {
    const struct {
        const char* Name;
        TFirmwareImageKind Kind;
    } cases[] = {
        {"app.kvz", fkContainer}, {"APP.KVZ", fkContainer}, {"/a/b.c/app.HEX", fkHex},    {"app.hex", fkHex},
        {"app.s19", fkSRecord},   {"app.S19", fkSRecord},   {"app.bin", fkUnknown},       {"app", fkUnknown},
        {"dir.hex/app", fkUnknown}, {"app.hex.txt", fkUnknown}, {"C:\\fw\\app.Hex", fkHex},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirmwareImageKind(c.Name), c.Kind) << c.Name;
}

TEST(FirmwareHexLine, DigitsSpacesAndOddCounts) {
    const struct {
        const char* Line;
        bool Ok;
        TDynBytes Bytes;
    } cases[] = {
        {":0aFf", true, {0x0A, 0xFF}},
        {": 0A\tFF ", true, {0x0A, 0xFF}},
        {":ABC", true, {0xAB, 0xC0}},
        {":A", true, {0x0A}},
        {":", true, {}},
        {"", false, {}},
        {"0AFF", false, {}},
        {":0G", false, {}},
        {":0A;", false, {}},
        {" :0A", false, {}},
    };
    for (const auto& c : cases) {
        // Pre-filled with 0x55, so a passing case proves the output is replaced rather than
        // appended to (":" must leave it empty).
        TDynBytes bytes{0x55};
        EXPECT_EQ(HexLineToBytes(c.Line, bytes), c.Ok) << c.Line;
        if (c.Ok) {
            EXPECT_EQ(bytes, c.Bytes) << c.Line;
        }
    }
}

// CR, LF and CRLF each end a line. A break at the very end adds no empty line, but "\r\n" on its
// own still gives one empty line. "\n\n" gives an empty line between "b" and "c".
TEST(FirmwareImageLines, SplitAtCrLfAndCrLf) {
    std::vector<std::string_view> expected{"a", "b", "", "c", "d"};
    EXPECT_EQ(SplitImageLines("a\rb\n\nc\r\nd"), expected);
    EXPECT_EQ(SplitImageLines("a\rb\n\nc\r\nd\r\n"), expected);
    EXPECT_TRUE(SplitImageLines("").empty());
    EXPECT_EQ(SplitImageLines("\r\n").size(), 1u);
}

TEST(FirmwareHexDecode, JoinsRecordsIntoBlocks) {
    // A record's one-byte count allows at most 255 data bytes, so r255 is the longest record.
    // Three of them at 0, 255 and 510 make 765 contiguous bytes; a block is cut at 512 bytes, so
    // the second block starts at 512 and holds the 253 bytes that are left.
    TDynBytes r16 = Ramp(16), r16b = Ramp(16, 16), r255 = Ramp(255);
    // Extended linear (type 4) supplies the upper 16 address bits: 0x0001 << 16 + 0x2000 =
    // 0x12000. Extended segment (type 2) is shifted by 4: 0x1000 * 16 + 0x10 = 0x10010. A new base
    // closes the block even when 0xFFF0 + 16 = 0x10000 would continue it.
    const struct {
        const char* Name;
        std::string Text;
        TSegments Expected;
    } cases[] = {
        {"gap starts a new block",
         Lines({HexRec(0, 0x0000, r16), HexRec(0, 0x0010, r16b), HexRec(0, 0x0100, r16), HexRec(1, 0, {})}),
         Blocks({{0x0000, Concat({r16, r16b})}, {0x0100, r16}})},
        {"extended linear address", Lines({HexRec(4, 0, {0x00, 0x01}), HexRec(0, 0x2000, r16)}),
         Blocks({{0x12000, r16}})},
        {"extended segment address", Lines({HexRec(2, 0, {0x10, 0x00}), HexRec(0, 0x0010, r16)}),
         Blocks({{0x10010, r16}})},
        {"base change flushes even when contiguous",
         Lines({HexRec(0, 0xFFF0, r16), HexRec(4, 0, {0x00, 0x01}), HexRec(0, 0x0000, r16b)}),
         Blocks({{0xFFF0, r16}, {0x10000, r16b}})},
        // Long records overfill the buffer; a gap must still not carry old bytes to the new address.
        {"long records then a gap",
         Lines({HexRec(0, 0, r255), HexRec(0, 255, r255), HexRec(0, 510, r255), HexRec(0, 0x8000, r16)}),
         Blocks({{0, Concat({r255, r255, TDynBytes(r255.begin(), r255.begin() + 2)})},
                 {512, TDynBytes(r255.begin() + 2, r255.end())},
                 {0x8000, r16}})},
        {"other record types ignored, endings mixed, lower case",
         HexRec(3, 0, {1, 2, 3, 4}) + "\r" + HexRec(5, 0, {0, 0, 0x10, 0}) + "\n" + HexRec(0, 0x20, {0xAB}) +
             "\r\n" + ":00000001ff",
         Blocks({{0x20, {0xAB}}})},
    };
    for (const auto& c : cases) {
        TSegments segments;
        ASSERT_EQ(ReadText(fkHex, c.Text, segments), frOk) << c.Name;
        EXPECT_EQ(segments, c.Expected) << c.Name;
    }
}

// 40 records of 16 bytes make 640 contiguous bytes. The 512-byte limit splits them into 32 records
// at 0x1000 and 8 records at 0x1000 + 512 = 0x1200.
TEST(FirmwareHexDecode, FortyRecordsGiveBlocksOf512And128) {
    TSegments segments;
    ASSERT_EQ(ReadText(fkHex, Contiguous(0x1000, 40, 16), segments), frOk);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].Address, 0x1000u);
    EXPECT_EQ(segments[0].Data.size(), 512u);
    EXPECT_EQ(segments[1].Address, 0x1200u);
    ASSERT_EQ(segments[1].Data.size(), 128u);
    EXPECT_EQ(segments[1].Data[0], 32); // first byte of record 32
}

// Structural faults give frIntegrity and only checksum faults give frChecksum; the checksum of an
// end record (type 1) is checked too. Cutting 4 digits removes the checksum and one data byte, so
// the count no longer fits the line. With base 0xFFFF0000, 0xFFF8 + 16 bytes runs 8 bytes past
// 0xFFFFFFFF.
TEST(FirmwareHexDecode, MalformedTextsFailWithTheirText) {
    std::string good = HexRec(0, 0, Ramp(4));
    const struct {
        const char* Name;
        std::string Text;
        TFirmwareReadResult Result;
    } cases[] = {
        {"empty file", "", frIntegrity},
        {"no data records", Lines({":00000001FF"}), frIntegrity},
        {"line without colon", Lines({good, "00000001FF"}), frIntegrity},
        {"empty line", Lines({good, "", good}), frIntegrity},
        {"non-hex character", Lines({good.substr(0, 5) + "x" + good.substr(6)}), frIntegrity},
        {"count promises more than the line holds", Lines({good.substr(0, good.size() - 4)}), frIntegrity},
        {"more bytes than the count", Lines({good + "00"}), frIntegrity},
        {"single digit line", Lines({good, ":0"}), frIntegrity},
        {"short address record", Lines({HexRec(4, 0, {0x01}), good}), frIntegrity},
        {"address past 4 GiB", Lines({HexRec(4, 0, {0xFF, 0xFF}), HexRec(0, 0xFFF8, Ramp(16))}), frIntegrity},
        {"checksum off by one", Lines({good, HexRec(0, 4, Ramp(4), 1)}), frChecksum},
        {"checksum of an ignored record", Lines({good, HexRec(1, 0, {}, -1)}), frChecksum},
        // Every line is converted before any record is walked.
        {"bad line after bad checksum", Lines({HexRec(0, 0, Ramp(4), 1), "junk"}), frIntegrity},
    };
    for (const auto& c : cases) {
        // Seeded with one segment so that each failure can be shown to leave the caller's output
        // untouched.
        TSegments segments{{1, {1}}};
        EXPECT_EQ(ReadText(fkHex, c.Text, segments), c.Result) << c.Name;
        EXPECT_EQ(segments.size(), 1u) << c.Name << ": output touched on failure";
    }
}

// 0xFFFF0000 + 0xFFF0 = 0xFFFFFFF0, and 16 bytes end exactly on 0xFFFFFFFF, the highest address
// that fits in 32 bits.
TEST(FirmwareHexDecode, LastByteOfAddressSpaceIsAccepted) {
    TSegments segments;
    ASSERT_EQ(ReadText(fkHex, Lines({HexRec(4, 0, {0xFF, 0xFF}), HexRec(0, 0xFFF0, Ramp(16))}), segments), frOk);
    EXPECT_EQ(segments, Blocks({{0xFFFFFFF0u, Ramp(16)}}));
}

// The HEX text gives 4 blocks: the 700 bytes at 0 are split into 512 bytes and 188 bytes (up to
// 0x2BC), followed by the 33 bytes at 0x400 and the 40 bytes at 0x0FF0. Every S-record width has
// to reproduce exactly these blocks.
TEST(FirmwareSRecordDecode, SameBlocksAsEquivalentHex) {
    // Uneven lengths and a gap, so that joining and splitting are both exercised.
    TSegments image = Blocks({{0x0000, Ramp(700)}, {0x0400, Ramp(33, 7)}, {0x0FF0, Ramp(40, 9)}});
    TSegments fromHex;
    ASSERT_EQ(ReadText(fkHex, FormatIntelHex(image, 16), fromHex), frOk);
    ASSERT_EQ(fromHex.size(), 4u);
    // Even 2-byte addresses reach every byte of this image, because it ends at 0x0FF0 + 40 =
    // 0x1018.
    for (size_t addressSize : {2, 3, 4}) {
        TSegments fromS;
        ASSERT_EQ(ReadText(fkSRecord, FormatSRecords(image, addressSize, 16), fromS), frOk) << addressSize;
        EXPECT_EQ(fromS, fromHex) << addressSize;
    }
}

// The S0 header, the S5 count and the S9 end record carry no data. S1, S2 and S3 carry 2, 3 and 4
// address bytes.
TEST(FirmwareSRecordDecode, AddressWidthsFromHandWrittenLines) {
    std::string text = Lines({SRec(0, 0, 2, {'h', 'd', 'r'}), SRec(1, 0x1234, 2, Ramp(4)),
                              SRec(2, 0x123456, 3, Ramp(3)), SRec(3, 0x89ABCDEF, 4, Ramp(2)),
                              SRec(5, 3, 2, {}), SRec(9, 0, 2, {})});
    TSegments segments;
    ASSERT_EQ(ReadText(fkSRecord, text, segments), frOk);
    EXPECT_EQ(segments, Blocks({{0x1234, Ramp(4)}, {0x123456, Ramp(3)}, {0x89ABCDEF, Ramp(2)}}));
    // A well-known line from the format's documentation.
    ASSERT_EQ(ReadText(fkSRecord, "S1130000285F245F2212226A000424290008237C2A\n", segments), frOk);
    // segments is reused from the first read and yet now starts at address 0, so a successful read
    // replaces its output instead of appending to it.
    EXPECT_EQ(segments[0].Address, 0u);
    EXPECT_EQ(segments[0].Data.size(), 16u);
    EXPECT_EQ(segments[0].Data[0], 0x28);
}

// "S30200FD" has a count of 2, which cannot hold a 4-byte address plus the checksum. Starting at
// 0xFFFFFFFE, 4 data bytes run past the 32-bit address space.
TEST(FirmwareSRecordDecode, MalformedTextsFailWithTheirText) {
    std::string good = SRec(1, 0, 2, Ramp(4));
    const struct {
        const char* Name;
        std::string Text;
        TFirmwareReadResult Result;
    } cases[] = {
        {"no data records", Lines({SRec(0, 0, 2, {}), SRec(9, 0, 2, {})}), frIntegrity},
        {"checksum off by one", Lines({good, SRec(3, 0x100, 4, Ramp(4), 1)}), frChecksum},
        {"checksum of a header", Lines({SRec(0, 0, 2, {'x'}, -1), good}), frChecksum},
        {"reserved type S4", Lines({good, "S4030000FC"}), frIntegrity},
        {"missing S", Lines({good, good.substr(1)}), frIntegrity},
        {"type not a digit", Lines({"SX030000FC"}), frIntegrity},
        {"odd digit count", Lines({good + "0"}), frIntegrity},
        {"count promises more than the line holds", Lines({good.substr(0, good.size() - 2)}), frIntegrity},
        {"count shorter than its address", Lines({"S30200FD"}), frIntegrity},
        {"non-hex character", Lines({good.substr(0, 6) + "g" + good.substr(7)}), frIntegrity},
        {"empty line", Lines({good, "", good}), frIntegrity},
        {"data past 4 GiB", Lines({SRec(3, 0xFFFFFFFE, 4, Ramp(4))}), frIntegrity},
    };
    for (const auto& c : cases) {
        TSegments segments;
        EXPECT_EQ(ReadText(fkSRecord, c.Text, segments), c.Result) << c.Name;
    }
}

// frOk has no text. Each failure's text carries a placeholder that FormatMsg fills with the file
// name.
TEST(FirmwareReadResultText, FormatsNameTheFile) {
    EXPECT_EQ(FirmwareReadResultText(frOk), nullptr);
    EXPECT_EQ(FormatMsg(FirmwareReadResultText(frChecksum)->Get(), "a.hex"),
              "Chyba komunikačního jádra: Zjištěna chyba kontrolního součtu souboru aplikace \"a.hex\"!");
    EXPECT_EQ(FormatMsg(FirmwareReadResultText(frReadFailed)->Get(), "a.hex"),
              "Chyba komunikačního jádra: Chyba při nahrávání aplikace \"a.hex\"!");
}
