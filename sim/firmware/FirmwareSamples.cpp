// Makes the sample firmware files for the simulated regulator (see README.md beside this file).
// Usage: trellion_firmware_samples_gen <output folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FirmwareContainer.h"
#include "FirmwareWriter.h"

namespace {

constexpr size_t FlashSize = 16 * 1024;
constexpr uint32_t IdentificationAddress = 0x0100;
const std::string TypeCode = "GVNORM";

// Deterministic filler that looks like code rather than a pattern, with the identification
// record "GRFW", firmware type and version at its fixed address.
TSegments FirmwareImage(const std::string& AType, const std::string& AVersion) {
    TDynBytes flash(FlashSize);
    uint32_t state = 0x2545F491;
    for (uint8_t& b : flash) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<uint8_t>(state >> 11);
    }
    std::string id = "GRFW" + AType + AVersion;
    std::copy(id.begin(), id.end(), flash.begin() + IdentificationAddress);
    return {{0, flash}};
}

void Write(const std::filesystem::path& APath, const TDynBytes& AData) {
    std::ofstream out(APath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(AData.data()), static_cast<std::streamsize>(AData.size()));
    if (!out)
        throw std::runtime_error("cannot write " + APath.string());
}

void Write(const std::filesystem::path& APath, const std::string& AText) {
    Write(APath, TDynBytes(AText.begin(), AText.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        std::string nb17 = FormatIntelHex(FirmwareImage("NB", "17"));
        Write(dir / "firmware_nb17.hex", nb17);
        Write(dir / "firmware_nb17.s19", FormatSRecords(FirmwareImage("NB", "17"), 2));
        // A build without 7z support has plain images only.
        if (!SevenZipBuiltIn())
            return 0;

        Write(dir / "firmware_nb17.kvz", MakeFirmwareContainerFile(TypeCode, fkHex, nb17, zmLzma2));
        Write(dir / "firmware_nc17.kvz",
              MakeFirmwareContainerFile(TypeCode, fkHex, FormatIntelHex(FirmwareImage("NC", "17")), zmLzma2));
        Write(dir / "firmware_xb17.kvz",
              MakeFirmwareContainerFile(TypeCode, fkHex, FormatIntelHex(FirmwareImage("XB", "17")), zmLzma2));
        Write(dir / "firmware_nb17_s19.kvz",
              MakeFirmwareContainerFile(TypeCode, fkSRecord, FormatSRecords(FirmwareImage("NB", "17"), 2), zmLzma));
        Write(dir / "firmware_wrong_code.kvz", MakeFirmwareContainerFile("GVTEST", fkHex, nb17, zmLzma2));

        // Damage inside the packed stream: the archive no longer unpacks.
        TDynBytes corrupted = MakeFirmwareContainerFile(TypeCode, fkHex, nb17, zmLzma2);
        for (size_t i = corrupted.size() / 3; i < corrupted.size() / 3 + 16; ++i)
            corrupted[i] ^= 0x5A;
        Write(dir / "firmware_corrupted.kvz", corrupted);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
