// The settings document, the process-wide defaults and the settings editor hook.

#include "ProtoLumen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the four settings as plain ints so they compare with == and print on failure.
struct TSettings {
    int CRCType;
    int ErrorDelay;
    int MaxMsgSize;
    int AddressRange;
    bool operator==(const TSettings&) const = default;
};

TSettings SettingsOf(const TComProtoLumen& AProto) {
    return {AProto.CRCType(), AProto.ErrorDelay(), AProto.MaxMsgSize(), AProto.AddressRange()};
}

void Apply(TComProtoLumen& AProto, const TSettings& ASettings) {
    AProto.SetCRCType(TComProtoLumenCRCType(ASettings.CRCType));
    AProto.SetErrorDelay(ASettings.ErrorDelay);
    AProto.SetMaxMsgSize(ASettings.MaxMsgSize);
    AProto.SetAddressRange(ASettings.AddressRange);
}

// Builds a settings document with CRLF line ends and the given root, inserting the children
// verbatim.
std::string Document(const std::string& AChildren, const std::string& ARoot = "lumen_protocol_settings") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + ARoot + ">\r\n" + AChildren + "</" + ARoot + ">\r\n";
}

// Defaults are the values of TComProtoLumen(true): check variant 1, 1000 ms delay, 64-byte
// messages and three address bytes.
const TSettings Defaults{1, 1000, 64, 3};
const TSettings Other{2, 250, 128, 2};

} // namespace

TEST(ProtoLumenSettings, SavedDefaultsListTheFourChildrenInOrder) {
    TComProtoLumen proto(true);
    std::string text;
    ASSERT_TRUE(proto.PropSave(text));
    // Saving writes each child indented by two spaces on its own CRLF line, in a fixed order.
    EXPECT_EQ(text, Document("  <crc_type>1</crc_type>\r\n"
                             "  <error_delay>1000</error_delay>\r\n"
                             "  <max_msg_size>64</max_msg_size>\r\n"
                             "  <address_range>3</address_range>\r\n"));
}

TEST(ProtoLumenSettings, SaveAndLoadRoundTrip) {
    TComProtoLumen source(true), target(true);
    Apply(source, Other);
    std::string text;
    ASSERT_TRUE(source.PropSave(text));
    ASSERT_TRUE(target.PropLoad(text));
    EXPECT_EQ(SettingsOf(target), Other);
}

// Loading limits the message size to 10..2048 and the address range to 1..4, and keeps only the
// low byte of crc_type (259 = 0x103 gives 3). A child that is not a number is skipped while the
// others still apply. A foreign root, unparsable text or empty text returns false and changes
// nothing.
TEST(ProtoLumenSettings, LoadClampsAndSkipsWhatItCannotUse) {
    struct TCase {
        const char* Name;
        std::string Text;
        bool Result;
        TSettings Expected;
    } cases[] = {
        {"message size above", Document("<max_msg_size>4096</max_msg_size>"), true, {1, 1000, 2048, 3}},
        {"message size below", Document("<max_msg_size>5</max_msg_size>"), true, {1, 1000, 10, 3}},
        {"address range below", Document("<address_range>0</address_range>"), true, {1, 1000, 64, 1}},
        {"address range above", Document("<address_range>7</address_range>"), true, {1, 1000, 64, 4}},
        {"check variant alone", Document("<crc_type>2</crc_type>"), true, {2, 1000, 64, 3}},
        {"check variant low byte", Document("<crc_type>259</crc_type>"), true, {3, 1000, 64, 3}},
        {"not a number", Document("<error_delay>soon</error_delay><max_msg_size>32</max_msg_size>"), true,
         {1, 1000, 32, 3}},
        {"root without children", Document(""), true, Defaults},
        {"foreign root", Document("<crc_type>0</crc_type>", "usb_ftdi_driver_configuration"), false, Defaults},
        {"not a document", "max_msg_size 100", false, Defaults},
        {"broken document", "</lumen_protocol_settings><crc_type>0</crc_type>", false, Defaults},
        {"empty text", "", false, Defaults},
    };
    // Each case starts from a fresh object holding Defaults, so only the document's effect shows.
    for (const TCase& c : cases) {
        TComProtoLumen proto(true);
        EXPECT_EQ(proto.PropLoad(c.Text), c.Result) << c.Name;
        EXPECT_EQ(SettingsOf(proto), c.Expected) << c.Name;
    }
}

TEST(ProtoLumenSettings, NewObjectsCopyTheDefaultsOnlyAtCreation) {
    // This is the process-wide object that new objects built with false copy from.
    TComProtoLumen& defaults = DefaultProtoLumen();
    EXPECT_TRUE(defaults.IsDefault());
    const TSettings saved = SettingsOf(defaults);
    Apply(defaults, Other);
    // The constructor with false copies the process-wide settings at the moment it runs.
    TComProtoLumen copy(false);
    // The process-wide settings are restored for later tests, and the copy still holds Other.
    Apply(defaults, saved);
    EXPECT_EQ(SettingsOf(copy), Other);
    EXPECT_FALSE(copy.IsDefault());
    // The constructor with true takes the built-in values, not the process-wide object's.
    EXPECT_EQ(SettingsOf(TComProtoLumen(true)), Defaults);
}

TEST(ProtoLumenSettings, PropConfigUsesTheInstalledEditor) {
    TComProtoLumen proto(true);
    EXPECT_FALSE(proto.PropConfig(0)); // no editor: the command-line program and tests

    uint32_t seenHandle = 0;
    // The editor receives the object and the handle passed to PropConfig, and its return value
    // becomes PropConfig's result.
    SetProtoLumenEditor([&](TComProtoLumen& AProto, uint32_t AAppHandle) {
        seenHandle = AAppHandle;
        AProto.SetMaxMsgSize(512);
        return true;
    });
    EXPECT_TRUE(proto.PropConfig(42));
    EXPECT_EQ(seenHandle, 42u);
    EXPECT_EQ(proto.MaxMsgSize(), 512);

    SetProtoLumenEditor([](TComProtoLumen&, uint32_t) { return false; });
    EXPECT_FALSE(proto.PropConfig(0));
    // With the editor removed, PropConfig goes back to returning false.
    SetProtoLumenEditor(nullptr);
    EXPECT_FALSE(proto.PropConfig(0));
}
