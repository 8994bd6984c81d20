/*
 * Reads firmware images from HEX, S-record and .kvz container files into address segments, and
 * turns read results into user messages. ReadFirmwareFile picks the kind by extension, loads the
 * file under a size bound and hands it to ReadFirmwareImage. A container is split, its header
 * checked and its 7z payload unpacked, and the packed text is decoded like a plain file.
 * CheckFirmwareAddresses is a separate step that tests the segments against an address width.
 */
#include "FirmwareImage.h"

#include <cctype>
#include <string_view>

#include "FileRead.h"
#include "FirmwareArchive.h"
#include "FirmwareContainer.h"
#include "FirmwareText.h"
#include "FirmwareTexts.h"

namespace {

// A file this large cannot describe an image within MaxFirmwareImageSize (a HEX text takes
// under three characters per byte); refused before it is loaded.
constexpr size_t MaxFirmwareFileSize = 4 * MaxFirmwareImageSize;

// The dot must come after the last path separator, so "dir.v1/file" has no extension and "fw.HEX"
// gives ".hex".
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
    // A broken container or a header of another firmware type counts as an integrity failure. An
    // unknown packed kind counts as an invalid format, and a payload that does not unpack counts
    // as an opening failure.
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

// The result is null only for frOk; a value outside the enumeration is reported as a failed read.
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

std::string FirmwareReadMessage(TFirmwareReadResult AResult, const std::string& AFileName) {
    const TMessageText* text = FirmwareReadResultText(AResult);
    if (!text)
        return {};
    std::string message = FormatMsg(text->Get(), AFileName);
    // When unpacking fails in a build without 7z support, the message adds why the container could
    // not be opened.
    if (AResult == frOpening && !SevenZipBuiltIn())
        message += " " + MsgFirmwareNoSevenZip.Get();
    return message;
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
    // The image is decoded into a local list, so ASegments is left untouched unless the whole read
    // succeeds.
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

TFirmwareReadResult CheckFirmwareAddresses(const TSegments& ASegments, int AAddressBytes) {
    if (AAddressBytes >= 4)
        return frOk;
    // Four or more address bytes are not checked. With 2 bytes the limit is 65536, so a 32-byte
    // segment at 0xFFF0 ends at 65552 and fails; with 0 bytes, any segment holding data fails.
    const uint64_t limit = AAddressBytes <= 0 ? 0 : uint64_t(1) << (8 * AAddressBytes);
    for (const TSegment& segment : ASegments)
        if (uint64_t(segment.Address) + segment.Data.size() > limit)
            return frIntegrity;
    return frOk;
}

TFirmwareReadResult ReadFirmwareFile(const std::string& AFileName, const std::string& AExpectedCode,
                                     TSegments& ASegments) {
    TFirmwareImageKind kind = FirmwareImageKind(AFileName);
    // The extension is judged before the file is opened, so an unknown kind never touches the
    // disk.
    if (kind == fkUnknown)
        return frInvalidFormat;
    // A file over the bound is refused unread and reported as an integrity failure, not as a read
    // failure.
    const TFileRead file = ReadRegularFile(AFileName, MaxFirmwareFileSize);
    switch (file.Status) {
    case fsOk:
        break;
    case fsMissing:
        return frNotFound;
    case fsTooLarge:
        return frIntegrity;
    case fsNotRegular:
    case fsFailed:
        return frReadFailed;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.Content.data());
    return ReadFirmwareImage(kind, bytes, file.Content.size(), AExpectedCode, ASegments);
}
