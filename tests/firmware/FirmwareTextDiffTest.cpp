// The one-pass image text decoder against the line-by-line decoder it replaced: the same result
// and the same blocks for the fuzz seeds, written images in several forms, and many damaged
// variants of each (the differential fuzz target does the same on the fuzzer's inputs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "FirmwareContainer.h"
#include "FirmwareText.h"
#include "FirmwareWriter.h"

namespace {

struct TMode {
    TFirmwareImageKind Kind;
    bool InContainer;
};
constexpr TMode Modes[] = {{fkHex, false}, {fkSRecord, false}, {fkHex, true}, {fkSRecord, true}};

// Compares both decoders on AText in every mode; the count of differences.
int Differences(const std::string& AText, const std::string& AName) {
    int differences = 0;
    for (const TMode& mode : Modes) {
        TSegments fast, reference;
        const TFirmwareReadResult a = DecodeImageText(mode.Kind, AText, mode.InContainer, "", fast);
        const TFirmwareReadResult b = DecodeImageTextByLines(mode.Kind, AText, mode.InContainer, "", reference);
        bool same = a == b && fast.size() == reference.size();
        for (size_t i = 0; same && i < fast.size(); ++i)
            same = fast[i].Address == reference[i].Address && fast[i].Data == reference[i].Data;
        if (!same) {
            ++differences;
            ADD_FAILURE() << AName << " kind " << mode.Kind << (mode.InContainer ? " in container" : "") << ": result "
                          << a << " vs " << b << ", " << fast.size() << " vs " << reference.size() << " blocks";
        }
    }
    return differences;
}

std::vector<std::pair<std::string, std::string>> BaseTexts() {
    std::vector<std::pair<std::string, std::string>> texts;
    // The fuzz seeds, less the byte that picks the kind.
    for (const char* name : {"hex", "s19"}) {
        std::ifstream file(std::filesystem::path(TRELLION_FUZZ_CORPUS) / "firmware_image" / name, std::ios::binary);
        std::string seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!seed.empty())
            texts.emplace_back(std::string("seed ") + name, seed.substr(1));
    }
    TSegments image;
    for (uint32_t at : {0x0u, 0x1F0u, 0x1FFF8u}) {
        TSegment segment{at, {}};
        for (int i = 0; i < 300; ++i)
            segment.Data.push_back(uint8_t(at + i * 7));
        image.push_back(segment);
    }
    const std::string hex = FormatIntelHex(image), srec = FormatSRecords(image, 3, 20);
    texts.emplace_back("written HEX", hex);
    texts.emplace_back("written S-records", srec);
    // Other line breaks, lower case, blanks, no final break, and a header line in front.
    std::string lf = hex, cr = srec, lower = hex, blanks = srec;
    std::erase(lf, '\r');
    std::erase(cr, '\n');
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = blanks.size() - 1; at > 11; at -= 11)
        if (blanks[at] != '\r' && blanks[at] != '\n' && blanks[at - 1] != 'S')
            blanks.insert(at, at % 2 ? " " : "\t");
    texts.emplace_back("LF breaks", lf);
    texts.emplace_back("CR breaks", cr);
    texts.emplace_back("lower case", lower);
    texts.emplace_back("blanks", blanks);
    texts.emplace_back("no final break", hex.substr(0, hex.size() - 2));
    texts.emplace_back("odd digits", ":1\r\n:123\r\n" + hex);
    const std::string header = MakeFirmwareHeader("GVNORM", ".HEX");
    texts.emplace_back("HEX with header line", FirmwareHeaderLine(header, fkHex) + "\r\n" + hex);
    texts.emplace_back("S-records with header line",
                       FirmwareHeaderLine(MakeFirmwareHeader("GVNORM", ".S19"), fkSRecord) + "\r\n" + srec);
    return texts;
}

} // namespace

TEST(FirmwareTextDiff, OnePassDecoderMatchesTheLineDecoder) {
    const std::vector<std::pair<std::string, std::string>> texts = BaseTexts();
    ASSERT_GE(texts.size(), 12u) << "fuzz seeds missing";
    int differences = 0;
    for (const auto& [name, text] : texts)
        differences += Differences(text, name);
    // Damaged variants: bytes replaced by characters that matter to the decoders, cut texts.
    static const char Alphabet[] = ":Ss0123456789ABCDEFabcdefG \t\r\n\x80";
    std::mt19937 random(22);
    for (const auto& [name, text] : texts) {
        for (int variant = 0; variant < 300 && differences < 5; ++variant) {
            std::string damaged = text;
            const int changes = 1 + int(random() % 3);
            for (int k = 0; k < changes && !damaged.empty(); ++k)
                damaged[random() % damaged.size()] = Alphabet[random() % (sizeof Alphabet - 1)];
            if (variant % 10 == 0)
                damaged.resize(random() % (damaged.size() + 1));
            differences += Differences(damaged, name + " variant " + std::to_string(variant));
        }
    }
    EXPECT_EQ(differences, 0);
}
