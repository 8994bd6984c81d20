/*
 * Splits and builds the .kvz firmware container, and reads and writes its header text. Every
 * stored byte is the real one plus Shift, wrapping in uint8_t, and SplitFirmwareContainer and
 * DecodeHeaderBytes undo that shift. The parsed header fields then tell whether the container
 * belongs to the expected firmware type and which image kind it packs.
 */
#include "FirmwareContainer.h"

#include <stdexcept>

#include "FirmwareRecords.h"

namespace {

constexpr uint8_t Shift = 0x80;
constexpr const char* Magic = "FWKV";

struct THeaderFields {
    std::string Magic, TypeCode, Extension;
};

// The first field runs to the first ":", the second to the next ":", the third is at most the
// four characters after that.
bool ParseHeader(const std::string& AHeader, THeaderFields& AFields) {
    // With no second colon, the rest is the type code and the extension is empty; "FWKV:AB:.HEXA"
    // gives magic "FWKV", type code "AB" and extension ".HEX".
    size_t first = AHeader.find(':');
    if (first == std::string::npos)
        return false;
    AFields.Magic = AHeader.substr(0, first);
    size_t second = AHeader.find(':', first + 1);
    if (second == std::string::npos) {
        AFields.TypeCode = AHeader.substr(first + 1);
        AFields.Extension.clear();
    } else {
        AFields.TypeCode = AHeader.substr(first + 1, second - first - 1);
        AFields.Extension = AHeader.substr(second + 1, 4);
    }
    return true;
}

} // namespace

bool SplitFirmwareContainer(const uint8_t* AData, size_t ASize, TContainerParts& AParts) {
    if (ASize == 0)
        return false;
    // The first byte less Shift wraps modulo 256: 0x8D gives a 13-byte header and 0x05 gives 133.
    // ASize is at least 1 here, so ASize - 1 cannot wrap.
    size_t length = static_cast<uint8_t>(AData[0] - Shift);
    if (length > ASize - 1)
        return false;
    AParts.Header = DecodeHeaderBytes(TDynBytes(AData + 1, AData + 1 + length));
    // Everything after the header is payload, which may be nothing.
    AParts.Payload.assign(AData + 1 + length, AData + ASize);
    for (uint8_t& b : AParts.Payload)
        b = static_cast<uint8_t>(b - Shift);
    return true;
}

TDynBytes BuildFirmwareContainer(const std::string& AHeader, const TDynBytes& APayload) {
    // The length has to fit the single length byte.
    if (AHeader.size() > 255)
        throw std::length_error("firmware container header longer than 255 bytes");
    TDynBytes out;
    out.reserve(1 + AHeader.size() + APayload.size());
    out.push_back(static_cast<uint8_t>(AHeader.size() + Shift));
    for (char c : AHeader)
        out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + Shift));
    for (uint8_t b : APayload)
        out.push_back(static_cast<uint8_t>(b + Shift));
    return out;
}

std::string DecodeHeaderBytes(const TDynBytes& ABytes) {
    std::string text;
    text.reserve(ABytes.size());
    for (uint8_t b : ABytes)
        text.push_back(static_cast<char>(static_cast<uint8_t>(b - Shift)));
    return text;
}

bool CheckFirmwareHeader(const std::string& AHeader, const std::string& AExpectedCode) {
    THeaderFields fields;
    if (!ParseHeader(AHeader, fields) || fields.Magic != Magic)
        return false;
    // An empty expected code accepts any type code.
    return AExpectedCode.empty() || fields.TypeCode == AExpectedCode;
}

TFirmwareImageKind PackedImageKind(const std::string& AHeader) {
    THeaderFields fields;
    if (!ParseHeader(AHeader, fields))
        return fkUnknown;
    // The comparison is case-sensitive, so ".hex" in a header is unknown; a header with no
    // extension field counts as HEX.
    if (fields.Extension.empty() || fields.Extension == ".HEX")
        return fkHex;
    if (fields.Extension == ".S19")
        return fkSRecord;
    return fkUnknown;
}

std::string MakeFirmwareHeader(const std::string& ATypeCode, const std::string& AExtension) {
    return std::string(Magic) + ":" + ATypeCode + ":" + AExtension;
}

std::string FirmwareHeaderLine(const std::string& AHeader, TFirmwareImageKind APackedKind) {
    TDynBytes shifted;
    for (char c : AHeader)
        shifted.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + Shift));
    if (APackedKind != fkHex)
        return std::string(shifted.begin(), shifted.end());
    // For HEX, the shifted bytes are written as hex digits after ":", so a header starting with
    // 'F' (0x46) gives ":" followed by the digits of 0xC6.
    std::string line = ":";
    AppendHexDigits(line, shifted.data(), shifted.size());
    return line;
}
