// The serial-port driver plug-in loaded by path, against a simulated regulator on a
// pseudo-terminal served by its own process.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "ComDriver.h"
#include "IntfDrv.h"
#include "ProtoLumen.h"
#include "PtyRegulator.h"
#include "SimMemoryMap.h"
#include "sim/SimTestUtil.h"

namespace {

// This is the exact text PropSave gives for the default settings, with its XML declaration and
// CRLF line ends; tests compare it byte for byte.
const char DefaultDocument[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<serial_port_driver_configuration>\r\n"
                               "  <port></port>\r\n"
                               "  <baud_rate>7</baud_rate>\r\n"
                               "  <data_bits>1</data_bits>\r\n"
                               "  <stop_bits>0</stop_bits>\r\n"
                               "  <parity>0</parity>\r\n"
                               "  <read_timeout>500</read_timeout>\r\n"
                               "  <inter_byte_timeout>10</inter_byte_timeout>\r\n"
                               "  <check_echo>0</check_echo>\r\n"
                               "</serial_port_driver_configuration>\r\n";

std::string Doc(const std::string& AChildren) {
    return "<serial_port_driver_configuration>" + AChildren + "</serial_port_driver_configuration>";
}

// Short receive budgets, so that a missing reply fails quickly.
std::string PortDoc(const std::string& APort, const std::string& AExtra = "") {
    // A read timeout of 100 and an inter-byte timeout of 2 replace the defaults of 500 and 10.
    return Doc("<port>" + APort + "</port><read_timeout>100</read_timeout><inter_byte_timeout>2</inter_byte_timeout>" +
               AExtra);
}

class SerialDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDriver = CreatePlugin<TComDriver>(SERIALDRV_PATH);
        // The test stops here if the plug-in library could not be loaded.
        ASSERT_TRUE(FDriver->Loaded());
    }

    void StartRegulator(bool AEcho = false) {
        // The regulator runs with CRC-16 type 1 at address 3, which the request and reply built
        // below assume.
        FRegulator = std::make_unique<TPtyRegulator>("check=crc1,addr=3,clouds=off", AEcho);
        // rfind from position 0 checks that the printed terminal path starts with /dev/.
        ASSERT_EQ(FRegulator->Path().rfind("/dev/", 0), 0u) << FRegulator->Path();
    }

    uint32_t OpenOn(const std::string& APort, const std::string& AExtra = "") {
        uint32_t handle = 0;
        EXPECT_TRUE(FDriver->Open(handle));
        // Failures here are only EXPECTs, so a test goes on with the handle it got.
        EXPECT_TRUE(FDriver->PropLoad(handle, PortDoc(APort, AExtra)));
        return handle;
    }

    std::string Props(uint32_t AHandle) {
        std::string props;
        EXPECT_TRUE(FDriver->PropSave(AHandle, props));
        return props;
    }

    // The bytes of one receive, empty when it failed.
    TBytes Receive(uint32_t AHandle, int32_t ACount) {
        const uint8_t* data = nullptr;
        // On success, data points at the received bytes, and exactly ACount of them are copied out
        // here.
        if (!FDriver->DataReceive(AHandle, data, ACount))
            return {};
        return TBytes(data, data + ACount);
    }

    bool Send(uint32_t AHandle, const TBytes& ABytes) {
        return FDriver->DataSend(AHandle, ABytes.data(), static_cast<int32_t>(ABytes.size()));
    }

    // The reply the regulator gives to a read of the firmware type: code, "NB", check.
    static TBytes FirmwareTypeReply() {
        // The check is appended low byte first.
        TBytes reply{0xB1, 'N', 'B'};
        const uint16_t check = SimCheck(TSimCheckType::Crc16Type1, reply.data(), reply.size());
        reply.push_back(uint8_t(check));
        reply.push_back(uint8_t(check >> 8));
        return reply;
    }

    static TBytes FirmwareTypeRequest() {
        // The request uses the same check type as FirmwareTypeReply, so the regulator's answer
        // equals that reply byte for byte.
        return Request(0xF1, 2, SimAddr::FWType, 3, TSimCheckType::Crc16Type1);
    }

    std::unique_ptr<TPtyRegulator> FRegulator;
    std::unique_ptr<TComDriver> FDriver;
};

TEST_F(SerialDriverTest, IdentifiesItselfAsADriverWithTheSerialLineFlags) {
    EXPECT_EQ(FDriver->ID(), "9A6F0A05-5612-4A4E-9D2D-908F56B39579");
    EXPECT_EQ(FDriver->Description(), "Serial port driver");
    EXPECT_EQ(FDriver->Flags(), 0x20050001u);
    EXPECT_TRUE(FDriver->HasProps());
    // RTLD_NOLOAD returns the library that CreatePlugin already loaded, without loading it again.
    // The dlclose below only drops this extra reference.
    void* raw = dlopen(SERIALDRV_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(raw, nullptr);
    auto getFlags = reinterpret_cast<TPluginFuncGetFlags>(dlsym(raw, "GetFlags"));
    // /dev/null is only stored as the port; no connect happens.
    const uint32_t handle = OpenOn("/dev/null");
    uint32_t flags = 0;
    // The per-instance GetFlags export must agree with Flags().
    EXPECT_TRUE(getFlags(handle, &flags));
    EXPECT_EQ(flags, 0x20050001u);
    dlclose(raw);
    // Handles that are not live instances are refused like Ferrolink's.
    EXPECT_TRUE(FDriver->Close(handle));
    // Handle 0 holds the default settings and is not an instance, and the closed handle is gone.
    // For both, Close and Connect fail and ConnectionID is empty.
    for (uint32_t dead : {0u, handle}) {
        EXPECT_FALSE(FDriver->Close(dead));
        EXPECT_FALSE(FDriver->Connect(dead));
        EXPECT_EQ(FDriver->ConnectionID(dead), "");
    }
}

TEST_F(SerialDriverTest, SettingsDocumentRoundTrip) {
    // Before any load, the defaults save as exactly DefaultDocument.
    EXPECT_EQ(Props(0), DefaultDocument);
    // Some values here are out of the usual range: check_echo 2 is saved as 1, while read_timeout
    // -5 and parity 4 are kept as given.
    const std::string doc = Doc("<port>/dev/ttyUSB3</port><baud_rate>10</baud_rate><data_bits>0</data_bits>"
                                "<stop_bits>1</stop_bits><parity>4</parity><read_timeout>-5</read_timeout>"
                                "<inter_byte_timeout>3</inter_byte_timeout><check_echo>2</check_echo>");
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(FDriver->Open(first));
    ASSERT_TRUE(FDriver->Open(second));
    ASSERT_TRUE(FDriver->PropLoad(first, doc));
    // Loading one instance's saved document into another reproduces it exactly.
    ASSERT_TRUE(FDriver->PropLoad(second, Props(first)));
    EXPECT_EQ(Props(second), Props(first));
    for (const char* element : {"<port>/dev/ttyUSB3</port>", "<baud_rate>10</baud_rate>", "<parity>4</parity>",
                                "<read_timeout>-5</read_timeout>", "<check_echo>1</check_echo>"})
        EXPECT_NE(Props(second).find(element), std::string::npos) << element;
    // ConnectionID reports the port setting even when not connected.
    EXPECT_EQ(FDriver->ConnectionID(second), "/dev/ttyUSB3");
    // Settings of one instance do not reach the defaults or another instance.
    EXPECT_EQ(Props(0), DefaultDocument);

    struct TCase {
        const char* Document;
        bool Taken;
        const char* Expected; // an element the settings then hold
    } cases[] = {
        {"<usb_ftdi_driver_configuration><port>COM1</port></usb_ftdi_driver_configuration>", false,
         "<port>/dev/ttyUSB3</port>"},
        {"<serial_port_driver_configuration><baud_rate>abc</baud_rate></serial_port_driver_configuration>", true,
         "<baud_rate>10</baud_rate>"},
        {"<serial_port_driver_configuration><check_echo>256</check_echo></serial_port_driver_configuration>", true,
         "<check_echo>0</check_echo>"},
        {"<serial_port_driver_configuration><port>COM7</port></serial_port_driver_configuration>", true,
         "<port>COM7</port>"},
        {"not a document", false, "<port>COM7</port>"},
    };
    // The cases all run on the first instance, in order. A refused document leaves the settings
    // unchanged: the last case still finds COM7 from the case before it. A value that is not a
    // number, such as baud_rate abc, keeps the earlier 10, while check_echo 256 is stored as 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Document);
        EXPECT_EQ(FDriver->PropLoad(first, c.Document), c.Taken);
        EXPECT_NE(Props(first).find(c.Expected), std::string::npos) << Props(first);
    }

    // A new instance starts from the default settings as they are when it is opened.
    ASSERT_TRUE(FDriver->PropLoad(0, Doc("<port>/dev/ttyACM0</port>")));
    uint32_t third = 0;
    // A new instance copies the defaults as they are at Open, so it takes the port loaded into
    // handle 0 just above.
    ASSERT_TRUE(FDriver->Open(third));
    EXPECT_EQ(FDriver->ConnectionID(third), "/dev/ttyACM0");
}

TEST_F(SerialDriverTest, MissingOrBusyPortFailsToConnect) {
    const uint32_t missing = OpenOn("/dev/tty-trellion-missing");
    // A failed connect still leaves the port name as ConnectionID, and sending or receiving then
    // fails.
    EXPECT_FALSE(FDriver->Connect(missing));
    EXPECT_FALSE(FDriver->ConnectionStatus(missing));
    EXPECT_EQ(FDriver->ConnectionID(missing), "/dev/tty-trellion-missing");
    const uint8_t byte = 0xF1;
    EXPECT_FALSE(FDriver->DataSend(missing, &byte, 1));
    EXPECT_TRUE(Receive(missing, 1).empty());
    // A file that is not a terminal is not a port either.
    EXPECT_FALSE(FDriver->Connect(OpenOn("/etc/hostname")));

    StartRegulator();
    const uint32_t first = OpenOn(FRegulator->Path());
    // Both instances point at the same terminal.
    const uint32_t second = OpenOn(FRegulator->Path());
    ASSERT_TRUE(FDriver->Connect(first));
    EXPECT_FALSE(FDriver->Connect(first)) << "already connected";
    // While the first instance holds the port, the second is refused it; after the first
    // disconnects, the second can connect.
    EXPECT_FALSE(FDriver->Connect(second)) << "the port is busy";
    EXPECT_TRUE(FDriver->Disconnect(first));
    // A second disconnect fails because the instance is no longer connected.
    EXPECT_FALSE(FDriver->Disconnect(first));
    EXPECT_TRUE(FDriver->Connect(second));
    EXPECT_EQ(FDriver->ConnectionID(second), FRegulator->Path());
    EXPECT_TRUE(FDriver->Disconnect(second));
    // A terminal has no code for 14400 baud: refused rather than opened at another rate.
    EXPECT_FALSE(FDriver->Connect(OpenOn(FRegulator->Path(), "<baud_rate>6</baud_rate>")));
}

TEST_F(SerialDriverTest, ReceiveDeliversExactlyTheCountOrKeepsWhatCameUntilTheNextSend) {
    StartRegulator();
    const uint32_t handle = OpenOn(FRegulator->Path());
    ASSERT_TRUE(FDriver->Connect(handle));
    const TBytes reply = FirmwareTypeReply();

    // More than the reply within the budget: nothing is delivered, the reply stays.
    ASSERT_TRUE(Send(handle, FirmwareTypeRequest()));
    // Asking for three bytes more than the reply makes the receive wait out its budget and deliver
    // nothing. The bytes that did arrive are kept.
    EXPECT_TRUE(Receive(handle, int32_t(reply.size()) + 3).empty());
    // The kept reply is then delivered whole.
    EXPECT_EQ(Receive(handle, int32_t(reply.size())), reply);

    // Split receives take the bytes in order.
    ASSERT_TRUE(Send(handle, FirmwareTypeRequest()));
    EXPECT_EQ(Receive(handle, 1), TBytes{0xB1});
    EXPECT_EQ(Receive(handle, int32_t(reply.size()) - 1), TBytes(reply.begin() + 1, reply.end()));

    // Bytes left unread are gone after the next send: its reply arrives whole and alone.
    ASSERT_TRUE(Send(handle, FirmwareTypeRequest()));
    // Only 3 bytes of the reply are read, and the rest stays unread.
    EXPECT_EQ(Receive(handle, 3), TBytes(reply.begin(), reply.begin() + 3));
    // This send drops the unread rest, so the receive after it gets just the new reply.
    ASSERT_TRUE(Send(handle, FirmwareTypeRequest()));
    EXPECT_EQ(Receive(handle, int32_t(reply.size())), reply);
    // A receive waits out the 100 ms read timeout here, because nothing more comes.
    EXPECT_TRUE(Receive(handle, 1).empty()) << "nothing follows a reply";

    // Limits: nothing for 0 bytes, 2048 allowed, 2049 refused without waiting.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(&handle);
    // A receive of zero bytes succeeds without reading.
    EXPECT_TRUE(FDriver->DataReceive(handle, data, 0));
    // One byte over DRV_MAX_RECEIVE is refused and sets data to nullptr.
    EXPECT_FALSE(FDriver->DataReceive(handle, data, DRV_MAX_RECEIVE + 1));
    EXPECT_EQ(data, nullptr);
    // A negative count is refused too.
    EXPECT_FALSE(FDriver->DataReceive(handle, data, -1));
    EXPECT_TRUE(FDriver->Disconnect(handle));
}

TEST_F(SerialDriverTest, EchoCheckingHidesTheEchoAndFailsWithoutIt) {
    const TBytes request = FirmwareTypeRequest();
    const TBytes reply = FirmwareTypeReply();
    {
        // With echo on, the terminal returns every byte it is sent. The end of this scope destroys
        // the regulator, and its destructor stops it, before a non-echoing one is started.
        StartRegulator(/*AEcho=*/true);
        // Checking on: the caller sees only the reply.
        const uint32_t checking = OpenOn(FRegulator->Path(), "<check_echo>1</check_echo>");
        ASSERT_TRUE(FDriver->Connect(checking));
        ASSERT_TRUE(Send(checking, request));
        // The driver reads back the echo of its own request, so the caller sees only the reply.
        EXPECT_EQ(Receive(checking, int32_t(reply.size())), reply);
        ASSERT_TRUE(FDriver->Disconnect(checking));
        // Checking off on an echoing line: the echo comes first.
        const uint32_t plain = OpenOn(FRegulator->Path());
        ASSERT_TRUE(FDriver->Connect(plain));
        ASSERT_TRUE(Send(plain, request));
        // Without echo checking, the echoed request arrives before the reply.
        EXPECT_EQ(Receive(plain, int32_t(request.size())), request);
        EXPECT_EQ(Receive(plain, int32_t(reply.size())), reply);
        ASSERT_TRUE(FDriver->Disconnect(plain));
    }
    // Checking on a line that does not echo: the send fails at its first byte.
    StartRegulator();
    const uint32_t checking = OpenOn(FRegulator->Path(), "<check_echo>1</check_echo>");
    ASSERT_TRUE(FDriver->Connect(checking));
    // With echo checking on and no echo coming back, the send fails.
    EXPECT_FALSE(Send(checking, request));
}

TEST_F(SerialDriverTest, AVanishedPortFailsSendAndReceive) {
    StartRegulator();
    const uint32_t handle = OpenOn(FRegulator->Path());
    ASSERT_TRUE(FDriver->Connect(handle));
    // Stop ends the runner and waits for it, so the terminal is gone.
    FRegulator->Stop();
    const bool sent = Send(handle, FirmwareTypeRequest());
    // A send may still succeed on a vanished terminal, but no reply then comes back.
    EXPECT_TRUE(!sent || Receive(handle, 5).empty());
    EXPECT_TRUE(Receive(handle, 1).empty());
    // Disconnect still succeeds; the terminal is gone, so connecting again fails.
    EXPECT_TRUE(FDriver->Disconnect(handle));
    EXPECT_FALSE(FDriver->Connect(handle));
}

// The Lumen protocol over the plug-in: the regulator's whole memory, then a configuration write
// through the open/commit handshake that also sets the clock.
TEST_F(SerialDriverTest, ProtocolReadsTheWholeMemoryAndWritesAConfiguration) {
    StartRegulator();
    TComProtoLumen proto(true);
    // With a zero error delay, a failed exchange does not add any waiting.
    proto.SetErrorDelay(0);
    proto.SetCRCType(crc16Type1);
    proto.SetAddressRange(3);
    proto.SetMaxMsgSize(64);
    std::vector<std::string> errors;
    // Every error text is collected, and the test expects none.
    proto.OnError = [&](TKLogType, const std::string& AText) { errors.push_back(AText); };
    proto.SetDriver(FDriver.get());
    // The port and the short receive budgets reach the driver as its settings document.
    proto.SetDriverPropString(PortDoc(FRegulator->Path()));
    ASSERT_TRUE(proto.Connect());
    EXPECT_EQ(proto.ConnectionID(), FRegulator->Path());

    // The whole 1024-byte memory is read, starting at address 0.
    TDynBytes memory(1024);
    ASSERT_TRUE(proto.Read(0, memory));
    EXPECT_EQ(std::string(memory.begin() + SimAddr::FWType, memory.begin() + SimAddr::FWType + 2), "NB");
    EXPECT_EQ(std::string(memory.begin() + SimAddr::FWVersion, memory.begin() + SimAddr::FWVersion + 2), "16");

    const uint32_t power = SimAddr::Output(2, SimAddr::Out::Power);
    // The configuration is opened first; the writes that follow are taken by the commit at the
    // end.
    ASSERT_TRUE(proto.Write(SimAddr::ConfigOpen, {1}, true));
    ASSERT_TRUE(proto.Write(power, I16(1234), true));
    ASSERT_TRUE(proto.Write(SimAddr::TimeSet, {10, 20, 30, 0}, true)); // 10:20:30, hours first
    ASSERT_TRUE(proto.Write(SimAddr::TimeSyncPC, {1}, true));
    // The commit also applies the clock set above, as the TimeSync check below confirms.
    ASSERT_TRUE(proto.Write(SimAddr::ConfigCommit, {5}, true));
    TDynBytes back(2), time(4), synced(1);
    ASSERT_TRUE(proto.Read(power, back));
    EXPECT_EQ(back, I16(1234));
    ASSERT_TRUE(proto.Read(SimAddr::Time, time));
    EXPECT_EQ(time[0], 10);
    EXPECT_EQ(time[1], 20);
    ASSERT_TRUE(proto.Read(SimAddr::TimeSync, synced));
    EXPECT_NE(synced[0], 0) << "the commit applied the clock";
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(proto.Disconnect());
}

} // namespace
