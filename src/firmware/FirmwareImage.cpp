#include "FirmwareImage.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "FirmwareArchive.h"
#include "FirmwareContainer.h"
#include "FirmwareText.h"
#include "FirmwareTexts.h"

namespace {

// A file this large cannot describe an image within MaxFirmwareImageSize (a HEX text takes
// under three characters per byte); refused before it is loaded.
constexpr uintmax_t MaxFirmwareFileSize = 4 * uintmax_t(MaxFirmwareImageSize);

std::string LowerExtension(const std::string& AFileName) {
    size_t dot = AFileName.find_last_of('.');
    size_t separator = AFileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return {};
    std::string ext = AFileName.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

TFirmwareReadResult ReadContainer(const uint8_t* AData, size_t ASize, const std::string& AExpectedCode,
                                  TSegments& ASegments) {
    TContainerParts parts;
    if (!SplitFirmwareContainer(AData, ASize, parts) || !CheckFirmwareHeader(parts.Header, AExpectedCode))
        return frIntegrity;
    TFirmwareImageKind packedKind = PackedImageKind(parts.Header);
    if (packedKind == fkUnknown)
        return frInvalidFormat;
    TDynBytes text;
    if (!UnpackSingleEntry(parts.Payload.data(), parts.Payload.size(), MaxFirmwareImageSize, text))
        return frOpening;
    std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    return DecodeImageText(packedKind, view, true, AExpectedCode, ASegments);
}

} // namespace

const TMessageText* FirmwareReadResultText(TFirmwareReadResult AResult) {
    switch (AResult) {
    case frOk:
        return nullptr;
    case frInvalidFormat:
        return &MsgFirmwareInvalidFormat;
    case frNotFound:
        return &MsgFirmwareNotFound;
    case frIntegrity:
        return &MsgFirmwareIntegrity;
    case frOpening:
        return &MsgFirmwareOpening;
    case frChecksum:
        return &MsgFirmwareChecksum;
    case frReadFailed:
        return &MsgFirmwareDownloadFailed;
    }
    return &MsgFirmwareDownloadFailed;
}

TFirmwareImageKind FirmwareImageKind(const std::string& AFileName) {
    std::string ext = LowerExtension(AFileName);
    if (ext == ".kvz")
        return fkContainer;
    if (ext == ".hex")
        return fkHex;
    if (ext == ".s19")
        return fkSRecord;
    return fkUnknown;
}

TFirmwareReadResult ReadFirmwareImage(TFirmwareImageKind AKind, const uint8_t* AData, size_t ASize,
                                      const std::string& AExpectedCode, TSegments& ASegments) {
    TSegments segments;
    TFirmwareReadResult result;
    switch (AKind) {
    case fkContainer:
        result = ReadContainer(AData, ASize, AExpectedCode, segments);
        break;
    case fkHex:
    case fkSRecord:
        result = DecodeImageText(AKind, std::string_view(reinterpret_cast<const char*>(AData), ASize), false,
                                 AExpectedCode, segments);
        break;
    default:
        return frInvalidFormat;
    }
    if (result != frOk)
        return result;
    // A file without data records would otherwise end the command with no word to the user.
    if (segments.empty())
        return frIntegrity;
    ASegments = std::move(segments);
    return frOk;
}

TFirmwareReadResult ReadFirmwareFile(const std::string& AFileName, const std::string& AExpectedCode,
                                     TSegments& ASegments) {
    TFirmwareImageKind kind = FirmwareImageKind(AFileName);
    if (kind == fkUnknown)
        return frInvalidFormat;
    std::error_code ec;
    // Names are UTF-8 inside the program; say so, or Windows would read them in the ANSI code page.
    std::filesystem::path path(std::u8string(AFileName.begin(), AFileName.end()));
    if (!std::filesystem::exists(path, ec))
        return ec ? frReadFailed : frNotFound;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return frReadFailed;
    if (size > MaxFirmwareFileSize)
        return frIntegrity;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return frReadFailed;
    TDynBytes content(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(size)))
        return frReadFailed;
    return ReadFirmwareImage(kind, content.data(), content.size(), AExpectedCode, ASegments);
}
