// Round trips through the real stack: the Lumen protocol object over the Ferrolink plug-in
// (loaded by path) over the D2XX stand-in, with the simulated regulator at the far end.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "ComDriver.h"
#include "ProtoLumen.h"
#include "ProtoLumenTexts.h"
#include "SimFtdiControl.h"
#include "SimMemoryMap.h"
#include "SimRegulatorDevice.h"
#include "SimTestUtil.h"
#include "FirmwareImage.h"

namespace {

// One report from the protocol object's OnError, kept in arrival order.
struct TLogged {
    TKLogType Code;
    std::string Text;
};

// Start may be called several times in one test; each call tears down and rebuilds the whole stack
// around a fresh device.
class SimRoundTrip : public ::testing::Test {
protected:
    void Start(const TSimOptions& AOptions, TComProtoLumenCRCType ACheck = crc16Type1, int AWidth = 3,
               const std::string& AExtraProps = "")
    {
        // The protocol object was given the driver's raw pointer, so it is released before the
        // driver.
        FProto.reset();
        FDriver.reset();
        SimFtdi_Reset();
        FDevice = std::make_shared<TSimRegulatorDevice>(AOptions, 0);
        SimFtdi_AddDevice(FDevice);
        FDriver = CreatePlugin<TComDriver>(FERROLINK_PATH);
        ASSERT_TRUE(FDriver->Loaded());
        FProto = std::make_unique<TComProtoLumen>(true);
        // With no error delay, failing cases do not slow the test.
        FProto->SetErrorDelay(0);
        FProto->SetCRCType(ACheck);
        FProto->SetAddressRange(AWidth);
        // A limit of 64 makes the 90-byte read below go out as several messages.
        FProto->SetMaxMsgSize(64);
        // FErrors is not cleared here, so the variant loop checks that no error occurred in any
        // iteration so far; the fault test clears it itself.
        FProto->OnError = [this](TKLogType ACode, const std::string& AText) { FErrors.push_back({ACode, AText}); };
        FProto->SetDriver(FDriver.get());
        // short receive budgets: a missing reply should fail quickly
        FProto->SetDriverPropString("<usb_ftdi_driver_configuration><read_timeout>60</read_timeout>"
                                    "<inter_byte_timeout>2</inter_byte_timeout>" +
                                    AExtraProps + "</usb_ftdi_driver_configuration>");
        ASSERT_TRUE(FProto->Connect());
    }
    void TearDown() override
    {
        FProto.reset();
        FDriver.reset();
    }
    // The device's memory, read under its lock.
    TBytes DeviceBytes(uint32_t AAddress, size_t ACount)
    {
        // The device's own lock is held so the read does not interleave with the device's work on
        // its memory.
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        TBytes b(ACount);
        FDevice->Unit().Regulator().Read(AAddress, b.data(), ACount);
        return b;
    }
    std::string Identification()
    {
        // Builds the four characters from bytes 0, 1, 5 and 6 of the 7 read at FWType, for example
        // "NB16"; an empty string means the read failed.
        TDynBytes id(7);
        if (!FProto->Read(SimAddr::FWType, id))
            return "";
        return {char(id[0]), char(id[1]), char(id[5]), char(id[6])};
    }

    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TComDriver> FDriver;
    std::unique_ptr<TComProtoLumen> FProto;
    std::vector<TLogged> FErrors;
};

// The cast converts by numeric value, so device and protocol agree on the check only while both
// enums number their variants alike.
TSimOptions Fixed(TComProtoLumenCRCType ACheck, int AWidth)
{
    TSimOptions o;
    o.Server.Check = TSimCheckType(ACheck);
    o.Server.AddressWidth = AWidth;
    return o;
}

TEST_F(SimRoundTrip, EveryCheckVariantAndAddressWidth)
{
    for (auto check : {crc16Type1, crc16Type2, crcSumModFF, crcNone})
        for (int width = 1; width <= 4; ++width) {
            SCOPED_TRACE(testing::Message() << int(check) << "/" << width);
            Start(Fixed(check, width), check, width);
            // two messages of 64 and 26, parameters and identification only (they do not
            // change while the model runs)
            TDynBytes data(90);
            ASSERT_TRUE(FProto->Read(120, data));
            EXPECT_EQ(data, DeviceBytes(120, 90));
            // Address 153 lies at offset 153 - 120 = 33 in the buffer.
            EXPECT_EQ(data[153 - 120], 'N');
            const uint32_t name = SimAddr::Output(1, SimAddr::Out::Name);
            TDynBytes text{'K', 'O', 'T', 'E', 'L', ' ', ' ', ' '};
            ASSERT_TRUE(FProto->Write(name, text, true));
            TDynBytes back(8);
            ASSERT_TRUE(FProto->Read(name, back));
            EXPECT_EQ(back, text);
            EXPECT_TRUE(FErrors.empty());
        }
}

TEST_F(SimRoundTrip, SmallestAndLargestMessageSizes)
{
    for (int size : {10, 2046}) { // a read reply must fit the driver's 2048-byte receive
        SCOPED_TRACE(size);
        Start(TSimOptions{}, crc16Type1, 3, "<baud_rate>10</baud_rate>");
        FProto->SetMaxMsgSize(size);
        // 4 * 80 - 64 + 8 = 264 bytes, so at size 10 the read spans many messages while at 2046 it
        // fits in one.
        TDynBytes names(4 * 80 - 64 + 8); // from the first output name to the last
        const uint32_t first = SimAddr::Output(0, SimAddr::Out::Name);
        ASSERT_TRUE(FProto->Read(first, names));
        EXPECT_EQ(TDynBytes(names.begin(), names.begin() + 8), DeviceBytes(first, 8));
        TDynBytes big(3000, ' ');
        // 3000 bytes exceed both message sizes, so the write is split as well.
        ASSERT_TRUE(FProto->Write(4000, big, true)); // beyond the memory: taken and ignored
        EXPECT_TRUE(FErrors.empty());
    }
}

TEST_F(SimRoundTrip, DetectingDeviceFollowsTheProgramsSettings)
{
    // The device is started with default options, so it detects the check and address width, and
    // the program's settings are changed below without restarting it.
    Start(TSimOptions{}, crcSumModFF, 2);
    EXPECT_EQ(Identification(), "NB16");
    FProto->SetCRCType(crc16Type2);
    FProto->SetAddressRange(4);
    EXPECT_EQ(Identification(), "NB16");
}

TEST_F(SimRoundTrip, ConfigurationWriteSequence)
{
    Start(TSimOptions{});
    const uint32_t power = SimAddr::Output(3, SimAddr::Out::Power);
    ASSERT_TRUE(FProto->Write(55, {1}, true));
    ASSERT_TRUE(FProto->Write(power, I16(777), true));
    ASSERT_TRUE(FProto->Write(54, {5}, true));
    {
        std::lock_guard<std::recursive_mutex> lock(FDevice->Lock());
        // The restart is requested under the device lock, like every direct access to the device
        // in these tests.
        FDevice->Unit().Regulator().Restart(TSimRestart::Application);
    }
    TDynBytes back(2);
    ASSERT_TRUE(FProto->Read(power, back));
    EXPECT_EQ(back, I16(777)); // kept across a restart: it was committed
}

// The transfer blocks of an update: the sample firmware.
std::vector<std::pair<uint32_t, TDynBytes>> UpdateBlocks(std::string& AExpectedId)
{
    std::vector<std::pair<uint32_t, TDynBytes>> blocks;
    TSegments segments;
    // Each segment of the sample firmware becomes one download block, kept in file order.
    EXPECT_EQ(ReadFirmwareFile(SIM_FIRMWARE_DIR "/firmware_nb17.kvz", "GVNORM", segments), frOk);
    for (const auto& s : segments)
        blocks.push_back({s.Address, s.Data});
    AExpectedId = "NB17";
    return blocks;
}

TEST_F(SimRoundTrip, FirmwareUpdateBringsTheNewVersion)
{
    Start(TSimOptions{}, crc16Type1, 3, "<baud_rate>10</baud_rate>"); // 115200 Bd: 16 KiB in about 2 s
    ASSERT_EQ(Identification(), "NB16");
    std::string expected;
    auto blocks = UpdateBlocks(expected);
    ASSERT_FALSE(blocks.empty());
    ASSERT_TRUE(FProto->BootMode());
    TDynBytes ready(1);
    // This read succeeding shows the boot loader is answering before any block is sent.
    ASSERT_TRUE(FProto->Read(0, ready));
    for (const auto& [address, data] : blocks)
        ASSERT_TRUE(FProto->Download(address, data));
    // Reset brings the application back, and the identification it reports must be the downloaded
    // one.
    ASSERT_TRUE(FProto->Reset());
    EXPECT_EQ(Identification(), expected);
}

TEST_F(SimRoundTrip, EachFaultGivesTheProtocolError)
{
    const std::string badResponse = MsgProtoBadResponse.Get();
    // Cuts a format at its first %s so that a formatted message can be matched by its fixed start.
    auto prefix = [](const std::string& AFormat) { return AFormat.substr(0, AFormat.find("%s")); };
    const std::string readError = prefix(MsgProtoReadFromDriver.Get());
    const std::string writeError = prefix(MsgProtoWriteToDriver.Get());
    struct TCase {
        const char* Options;
        std::string Expected; // start of the last error text
    } cases[] = {
        {"wrongcode=1", badResponse},
        {"corrupt=1", badResponse}, // the reply code is garbled too
        {"drop=1", readError},
        {"truncate=1", readError},
        {"slow=1,slowms=2000", readError},
        {"vanish=1,vanishms=5000", writeError}, // the next request cannot even be sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        TSimOptions o;
        std::string error;
        ASSERT_TRUE(SimParseOptions(c.Options, o, error));
        Start(o);
        // Cleared after Start so only errors from the two reads below are judged.
        FErrors.clear();
        TDynBytes data(16);
        // The expected text is that of the last error, which for vanish comes from the second
        // read.
        EXPECT_FALSE(FProto->Read(100, data));
        EXPECT_FALSE(FProto->Read(100, data));
        ASSERT_FALSE(FErrors.empty());
        EXPECT_EQ(FErrors.back().Code, lgWarning);
        EXPECT_EQ(FErrors.back().Text.substr(0, c.Expected.size()), c.Expected);
    }
    // a byte garbled here and there: a check mismatch when it hits data or check
    TSimOptions o;
    // About one byte in twenty is garbled.
    o.Faults.CorruptRate = 0.05;
    Start(o);
    int mismatches = 0;
    for (int i = 0; i < 40; ++i) {
        FErrors.clear();
        TDynBytes data(16);
        // A read that got through is skipped; a failed read must report exactly one error.
        if (FProto->Read(100, data))
            continue;
        ASSERT_EQ(FErrors.size(), 1u);
        const std::string& text = FErrors[0].Text;
        bool isRead = text.compare(0, readError.size(), readError) == 0;
        EXPECT_TRUE(isRead || text == badResponse) << text;
        // Only read-side errors are counted, and at least one of the 40 reads must yield one.
        mismatches += isRead;
    }
    EXPECT_GT(mismatches, 0);
}

TEST_F(SimRoundTrip, MissingVoltageAndSensorFaultsShowInTheErrorItem)
{
    TSimOptions o;
    std::string error;
    ASSERT_TRUE(SimParseOptions("novolt=2,sensorfail=on", o, error));
    Start(o);
    // Long enough for one model step to run, so the fault bits have been set.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // one model step
    TDynBytes errors(2);
    ASSERT_TRUE(FProto->Read(SimAddr::Errors, errors));
    // Only the low five bits are compared: bits 1 and 3 set (0x0A), bits 0, 2 and 4 clear.
    EXPECT_EQ(errors[0] & 0x1F, 0x02 | 0x08);
}

} // namespace
