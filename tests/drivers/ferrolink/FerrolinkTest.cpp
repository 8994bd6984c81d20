// The driver plug-in's exports, instances and settings document.

#include <atomic>
#include <thread>

#include "FerrolinkFixture.h"
#include "IntfDrv.h"

namespace {

// The exact text PropSave writes for an untouched instance, with CRLF line ends and two-space
// indents. Tests compare against it byte for byte, so any change in format or in a default value
// shows up here.
const char DefaultDocument[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<usb_ftdi_driver_configuration>\r\n"
                               "  <port>0</port>\r\n"
                               "  <baud_rate>7</baud_rate>\r\n"
                               "  <data_bits>1</data_bits>\r\n"
                               "  <stop_bits>0</stop_bits>\r\n"
                               "  <parity>0</parity>\r\n"
                               "  <read_timeout>500</read_timeout>\r\n"
                               "  <inter_byte_timeout>10</inter_byte_timeout>\r\n"
                               "  <check_echo>0</check_echo>\r\n"
                               "</usb_ftdi_driver_configuration>\r\n";

// The handles are 0 (the default settings, which cannot connect), a handle that was opened and
// then closed, and one that was never issued.
TEST_F(FerrolinkTest, HandlesThatAreNotLiveInstancesAreRejected) {
    SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    uint32_t closed = 0;
    ASSERT_TRUE(FDriver->Open(closed));
    ASSERT_TRUE(FDriver->Close(closed));
    // The raw exports are called directly so the test can check that a failed DataReceive sets the
    // caller's pointer to nullptr.
    auto rawReceive = Raw<TDrvFuncDataReceive>("DataReceive");
    auto rawPropLoad = Raw<TPluginFuncPropLoad>("PropLoad");
    auto rawPropSave = Raw<TPluginFuncPropSave>("PropSave");
    const uint8_t byte = 0x55;
    for (uint32_t handle : {0u, closed, 0xDEADBEEFu}) {
        SCOPED_TRACE(handle);
        EXPECT_FALSE(FDriver->Close(handle));
        EXPECT_FALSE(FDriver->Connect(handle));
        EXPECT_FALSE(FDriver->ConnectionStatus(handle));
        EXPECT_FALSE(FDriver->Disconnect(handle));
        EXPECT_FALSE(FDriver->DataSend(handle, &byte, 1));
        EXPECT_EQ(FDriver->ConnectionID(handle), "");
        const void* data = &byte;
        EXPECT_FALSE(rawReceive(handle, &data, 1));
        EXPECT_EQ(data, nullptr);
        // Handle 0 is skipped here because it addresses the default settings, which PropLoad and
        // PropSave accept.
        if (handle != 0) {
            const char* text = nullptr;
            EXPECT_FALSE(rawPropLoad(handle, DefaultDocument));
            EXPECT_FALSE(rawPropSave(handle, &text));
        }
    }
    // No rejected call reached the device layer, since FT_Open was never called.
    EXPECT_TRUE(CallsNamed("FT_Open").empty());
}

// The plug-in-level exports get handle 0 and the transport exports get a live handle, so only the
// null argument can cause each failure.
TEST_F(FerrolinkTest, NullPointersGiveTheFailureValue) {
    LoadDriver();
    const uint32_t handle = OpenInstance();
    EXPECT_FALSE(Raw<TPluginFuncGetFlags>("GetFlags")(0, nullptr));
    EXPECT_FALSE(Raw<TPluginFuncPropSave>("PropSave")(0, nullptr));
    EXPECT_FALSE(Raw<TPluginFuncPropLoad>("PropLoad")(0, nullptr));
    EXPECT_FALSE(Raw<TPluginFuncPropLoad>("LocalizationLoad")(0, nullptr));
    EXPECT_FALSE(Raw<TDrvFuncDataReceive>("DataReceive")(handle, nullptr, 1));
    EXPECT_FALSE(Raw<TDrvFuncDataSend>("DataSend")(handle, nullptr, 1));
}

// The flags are checked for the defaults, a live instance and an unknown handle (4711). All three
// must give the same value with success.
TEST_F(FerrolinkTest, FlagsAreTheSameForEveryHandle) {
    LoadDriver();
    const uint32_t handle = OpenInstance();
    auto getFlags = Raw<TPluginFuncGetFlags>("GetFlags");
    for (uint32_t h : {0u, handle, 4711u}) {
        uint32_t flags = 0;
        EXPECT_TRUE(getFlags(h, &flags));
        EXPECT_EQ(flags, 0x20050001u) << h;
    }
}

// Loading into handle 0 changes only what later Opens copy: the instance opened before still saves
// DefaultDocument.
TEST_F(FerrolinkTest, DefaultSettingsSeedNewInstancesOnly) {
    SimFtdi_AddScripted("Gravon", "A1");
    SimFtdi_AddScripted("Gravon", "A2");
    LoadDriver();
    EXPECT_EQ(Props(0), DefaultDocument);

    uint32_t before = 0;
    ASSERT_TRUE(FDriver->Open(before));
    ASSERT_TRUE(FDriver->PropLoad(0, Doc("<port>1</port><baud_rate>10</baud_rate><check_echo>1</check_echo>")));
    uint32_t after = 0;
    ASSERT_TRUE(FDriver->Open(after));
    EXPECT_EQ(Props(before), DefaultDocument);
    EXPECT_NE(Props(after).find("<baud_rate>10</baud_rate>"), std::string::npos);
    EXPECT_NE(Props(after).find("<port>1</port>"), std::string::npos);
    EXPECT_NE(Props(after).find("<check_echo>1</check_echo>"), std::string::npos);

    // Instances are independent of each other and of the defaults from now on.
    ASSERT_TRUE(FDriver->PropLoad(after, Doc("<parity>2</parity>")));
    // Loading into the second instance changes neither the first instance nor the defaults.
    EXPECT_EQ(Props(before), DefaultDocument);
    EXPECT_EQ(Props(0).find("<parity>2</parity>"), std::string::npos);
}

// The two documents differ in both baud rate and parity, so any instance whose two values come
// from different documents counts as mixed.
TEST_F(FerrolinkTest, InstancesOpenedWhileTheHostLoadsDefaultsGetOneWholeSetting) {
    // A communication thread connects (copying the defaults) while the host loads settings into
    // them: every new instance must get one document or the other, never a mix.
    SimFtdi_AddScripted("Gravon", "A1");
    LoadDriver();
    const std::string first = Doc("<baud_rate>10</baud_rate><parity>1</parity>");
    const std::string second = Doc("<baud_rate>5</baud_rate><parity>2</parity>");
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    int mixed = 0;
    std::thread connecting([&] {
        while (!stop.load()) {
            uint32_t handle = 0;
            if (!FDriver->Open(handle))
                continue;
            ++opened;
            std::string props;
            FDriver->PropSave(handle, props);
            const bool isFirst = props.find("<baud_rate>10</baud_rate>") != std::string::npos;
            const bool parityFirst = props.find("<parity>1</parity>") != std::string::npos;
            // mixed is written only by the connecting thread and read after join, and the join
            // orders those accesses.
            mixed += isFirst != parityFirst;
            FDriver->Close(handle);
        }
    });
    // On a busy machine the loads may all be done before the thread opens once; keep loading
    // until it has opened a few.
    for (int i = 0; i < 2000 || opened.load() < 10; ++i)
        ASSERT_TRUE(FDriver->PropLoad(0, i % 2 ? first : second));
    stop = true;
    connecting.join();
    // At least one open is needed, or the zero mix count would prove nothing.
    EXPECT_GT(opened, 0);
    EXPECT_EQ(mixed, 0);
}

// A document with a foreign root, no XML, broken XML or no text at all returns false and changes
// nothing. A readable document returns true even where single values are rejected. A value that is
// not a 32-bit integer keeps the old value, numbers are stored without a range check, only the
// first of two equal elements counts, and a non-zero check_echo is saved as 1.
TEST_F(FerrolinkTest, PropLoadTakesWhatItCanRead) {
    LoadDriver();
    struct TCase {
        const char* Name;
        std::string Document;
        bool Result;
        const char* Expected; // a line that must be in the saved document afterwards
    } cases[] = {
        {"foreign root", "<lumen_protocol_settings><baud_rate>3</baud_rate></lumen_protocol_settings>", false,
         "<baud_rate>7</baud_rate>"},
        {"not XML", "baud_rate=3", false, "<baud_rate>7</baud_rate>"},
        {"broken XML", "</usb_ftdi_driver_configuration><baud_rate>3</baud_rate>", false, "<baud_rate>7</baud_rate>"},
        {"empty", "", false, "<baud_rate>7</baud_rate>"},
        {"not a number keeps", Doc("<baud_rate>abc</baud_rate>"), true, "<baud_rate>7</baud_rate>"},
        {"out of range stored", Doc("<baud_rate>115200</baud_rate>"), true, "<baud_rate>115200</baud_rate>"},
        {"first element counts", Doc("<parity>x</parity><parity>3</parity>"), true, "<parity>0</parity>"},
        {"no range on timeouts", Doc("<read_timeout>-5</read_timeout>"), true, "<read_timeout>-5</read_timeout>"},
        {"too large for 32 bits", Doc("<read_timeout>99999999999</read_timeout>"), true, "<read_timeout>500</read_timeout>"},
        {"echo 2 is on", Doc("<check_echo>2</check_echo>"), true, "<check_echo>1</check_echo>"},
        {"unknown elements ignored", Doc("<speed>3</speed>"), true, "<baud_rate>7</baud_rate>"},
        {"upper-case tags are read", "<USB_FTDI_DRIVER_CONFIGURATION><Parity>4</Parity></USB_FTDI_DRIVER_CONFIGURATION>",
         true, "<parity>4</parity>"},
    };
    // Each case opens a fresh instance, so no value from an earlier case carries over.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        uint32_t handle = 0;
        ASSERT_TRUE(FDriver->Open(handle));
        EXPECT_EQ(FDriver->PropLoad(handle, c.Document), c.Result);
        EXPECT_NE(Props(handle).find(c.Expected), std::string::npos) << Props(handle);
        // Everything else stays at the defaults.
        EXPECT_NE(Props(handle).find("<inter_byte_timeout>10</inter_byte_timeout>"), std::string::npos);
        FDriver->Close(handle);
    }
    // After 1 turned echo on, loading 256 saves 0 where loading 2 saved 1. So check_echo is not
    // read as simply zero or non-zero.
    uint32_t handle = 0;
    ASSERT_TRUE(FDriver->Open(handle));
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<check_echo>1</check_echo>")));
    ASSERT_TRUE(FDriver->PropLoad(handle, Doc("<check_echo>256</check_echo>")));
    EXPECT_NE(Props(handle).find("<check_echo>0</check_echo>"), std::string::npos);
}

// Every field is set away from its default, with port 1 valid because two devices exist. Then the
// saved text must load into the second instance and save back to the same text.
TEST_F(FerrolinkTest, SavedSettingsLoadIntoAnotherInstanceUnchanged) {
    SimFtdi_AddScripted("Gravon", "A1");
    SimFtdi_AddScripted("Gravon", "A2");
    LoadDriver();
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(FDriver->Open(first));
    ASSERT_TRUE(FDriver->Open(second));
    ASSERT_TRUE(FDriver->PropLoad(first, Doc("<port>1</port><baud_rate>12</baud_rate><data_bits>0</data_bits>"
                                             "<stop_bits>1</stop_bits><parity>3</parity><read_timeout>77</read_timeout>"
                                             "<inter_byte_timeout>3</inter_byte_timeout><check_echo>1</check_echo>")));
    const std::string saved = Props(first);
    ASSERT_TRUE(FDriver->PropLoad(second, saved));
    EXPECT_EQ(Props(second), saved);
    EXPECT_NE(saved, DefaultDocument);
}

// This fixture creates no QApplication, so PropConfig returns false without showing anything.
// LocalizationLoad still accepts an empty localization element.
TEST_F(FerrolinkTest, PropConfigWithoutAnApplicationShowsNothing) {
    LoadDriver();
    EXPECT_TRUE(FDriver->HasProps());
    EXPECT_FALSE(FDriver->PropConfig(0, 0));
    EXPECT_TRUE(FDriver->LocalizationLoad(0, "<usb_ftdi_driver_localization/>"));
}

} // namespace
