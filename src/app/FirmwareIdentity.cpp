/*
 * Reads the regulator's firmware type, subtype and version characters from the two firmware items
 * of a list built from the map. FirmwareIdentity fills the struct once, and the text methods only
 * format its four characters, so the list is read before any text is asked for.
 */
#include "FirmwareIdentity.h"

#include "CodePage.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "VariableMap.h"

namespace {

// Through the regulator's code page, as its names are.
std::string Shown(char AChar) { return AChar == '\0' ? std::string() : AnsiToUtf8(std::string(1, AChar)); }

char ByteOf(const TDataItem& AItem, int AIndex) {
    return static_cast<char>(static_cast<uint8_t>(AItem.GetValue(AIndex)));
}

} // namespace

std::string TFirmwareIdentity::TypeText() const { return Shown(Type); }

std::string TFirmwareIdentity::VersionText() const { return Shown(Version1) + "." + Shown(Version2); }

std::string TFirmwareIdentity::Text() const { return TypeText() + " " + VersionText(); }

std::string TFirmwareIdentity::TypeCode() const {
    // A zero byte becomes a blank so the code always has two characters: Type 'N' with SubType 0
    // gives "N ".
    return std::string(1, Type ? Type : ' ') + (SubType ? SubType : ' ');
}

TFirmwareIdentity FirmwareIdentity(const TDataItemList& AList) {
    TFirmwareIdentity id;
    // Either item may be missing from the list; its characters then stay zero and the texts show
    // nothing for them.
    if (const TDataItem* type = AList.Items(FIndFWType)) {
        id.Type = ByteOf(*type, 0);
        id.SubType = ByteOf(*type, 1);
    }
    if (const TDataItem* version = AList.Items(FIndFWVersion)) {
        id.Version1 = ByteOf(*version, 0);
        id.Version2 = ByteOf(*version, 1);
    }
    return id;
}
