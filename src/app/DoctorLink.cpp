/*
 * Finds the setting a regulator answers at, then reads its firmware, times a run of exchanges and
 * compares its clock. ProbeLink walks the settings in ScanOrder's order. For each one, TProbe
 * builds a fresh protocol on the caller's driver, connects and reads the firmware type until two
 * plausible characters come back. The probe is left open at the answering setting, and the later
 * reads go through it. Every exchange feeds TProbe's statistics through OnExchange, which Measure
 * restarts and snapshots. SettingsBaudRate and WithBaudRate translate between line speeds and the
 * settings documents' baud_rate index.
 */
#include "DoctorLink.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Clock.h"
#include "CodePage.h"
#include "ConfigFields.h"
#include "ComDriver.h"
#include "DataItem.h"
#include "DisplayRules.h"
#include "FirmwareIdentity.h"
#include "ProtoLumen.h"
#include "VariableMap.h"
#include "Xml.h"

namespace {

// The speed table of the driver settings documents: "baud_rate" holds an index into it.
constexpr uint32_t BaudTable[] = {300,   600,   1200,   2400,   4800,   9600,   14400,
                                  19200, 38400, 57600, 115200, 230400, 460800, 921600};
// Used when baud_rate holds an index outside BaudTable, such as 14 or -1; a missing or non-integer
// entry gives 0 instead.
constexpr int UnknownBaudIndexRate = 9600;
// Short pauses after a failed exchange: the scan tries many settings.
constexpr int ProbeErrorDelayMs = 50;
// Reads of the firmware type that may fail before a setting counts as silent.
constexpr int AttemptsPerSetting = 2;
// Bytes asked for in each read of the measurement run; the wire-time estimate in Measure counts
// them too.
constexpr int MeasuredBlock = 64;

// An exception from parsing counts as unreadable, and so does a document without nodes; callers
// rely on node 0 existing after true.
bool ParseSettings(const std::string& AProps, TXml& ADoc) {
    try {
        ADoc.SetText(AnsiToUtf8(AProps));
    } catch (const std::exception&) {
        return false;
    }
    return ADoc.Nodes().Count() > 0;
}

// The item's bytes read from the regulator into the item; false when the read failed.
bool ReadItem(TComProtoLumen& AProtocol, TDataItem& AItem) {
    // A negative ValueSize gives an empty buffer, so the read is skipped and the item keeps its
    // old values; only a successful read overwrites all Count values.
    TDynBytes data(size_t(std::max(AItem.ValueSize(), 0)));
    if (data.empty() || !AProtocol.Read(AItem.EffectiveAddress(), data))
        return false;
    for (int i = 0; i < AItem.Count(); ++i)
        AItem.SetValue(i, AItem.DataToValue(data, i));
    return true;
}

// Only the low byte of the value is kept as the character.
char CharOf(const TDataItem& AItem, int AIndex) { return char(uint8_t(AItem.GetValue(AIndex))); }

// Plain ASCII from space up to tilde; a silent or wrongly set line tends to deliver bytes outside
// this.
bool Printable(char AChar) { return AChar >= 0x20 && AChar < 0x7F; }

// Seconds after midnight of the computer's local time, and its text as the regulator's is shown.
int LocalSecondOfDay(std::string& AText) {
    // Example: 14:05:09 gives the text "14:05:09" and 50709 seconds.
    const TTimeOfDay now = LocalTimeOfDay();
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", now.Hour, now.Minute, now.Second);
    AText = text;
    return now.Hour * 3600 + now.Minute * 60 + now.Second;
}

// Holds one protocol at a time on the caller's driver; Open replaces it, so nothing from a
// previous setting carries over into the next try.
class TProbe {
public:
    TProbe(TComDriver& ADriver, const std::string& ADriverProps, const std::string& AProtocolProps)
        : FDriver(ADriver), FDriverProps(ADriverProps), FProtocolProps(AProtocolProps) {
        BuildVariableMap(FItems);
    }

    // Opens the driver at ASetting; false when the port or device cannot be opened.
    bool Open(const TLinkSetting& ASetting, std::string& AError) {
        Close();
        // A fresh protocol per setting, with the protocol settings loaded first and then the check
        // under test overriding theirs.
        FProtocol = std::make_unique<TComProtoLumen>(false);
        if (!FProtocolProps.empty())
            FProtocol->PropLoad(FProtocolProps);
        FProtocol->SetCRCType(ASetting.Check);
        FProtocol->SetErrorDelay(ProbeErrorDelayMs);
        FProtocol->OnExchange = [this](const TLumenExchange& AExchange) {
            FStatistics.AddExchange(AExchange, MonotonicMs());
        };
        FProtocol->SetDriver(&FDriver);
        // Baud 0 means the settings name no speed; the driver then opens with its document
        // unchanged.
        FProtocol->SetDriverPropString(ASetting.Baud ? WithBaudRate(FDriverProps, ASetting.Baud) : FDriverProps);
        if (FProtocol->Connect())
            return true;
        // ConnectionID is taken before Close, which destroys the protocol.
        AError = FProtocol->ConnectionID();
        Close();
        return false;
    }

    void Close() {
        if (FProtocol && FProtocol->Connected())
            FProtocol->Disconnect();
        FProtocol.reset();
    }

    // The firmware type read with plausible characters.
    bool Answers() {
        // Reads the firmware type item; a setting counts as answering only when both first
        // characters are printable, within AttemptsPerSetting tries.
        TDataItem& type = *FItems.Items(FIndFWType);
        for (int attempt = 0; attempt < AttemptsPerSetting; ++attempt)
            if (ReadItem(*FProtocol, type) && Printable(CharOf(type, 0)) && Printable(CharOf(type, 1)))
                return true;
        return false;
    }

    void ReadFirmware(TLinkProbeResult& AResult) {
        // The type item already holds what Answers read; a failed version read is not reported,
        // and the identity is built from whatever the items hold.
        ReadItem(*FProtocol, *FItems.Items(FIndFWVersion));
        const TFirmwareIdentity identity = FirmwareIdentity(FItems);
        AResult.FirmwareType = identity.TypeCode();
        AResult.FirmwareVersion = identity.Text();
    }

    void Measure(int ACount, TLinkProbeResult& AResult, const std::function<bool()>& AStopped) {
        // Restart drops the exchanges of the scan, so the snapshot covers only this run.
        FStatistics.Restart();
        TDynBytes block(static_cast<size_t>(MeasuredBlock));
        int done = 0;
        // The stop check comes before each read, so a stop ends the run after the current
        // exchange; Measured counts reads attempted, failed ones included.
        for (; done < ACount && !AStopped(); ++done)
            FProtocol->Read(0, block);
        AResult.Measured = done;
        AResult.Exchanges = FStatistics.Snapshot(MonotonicMs());
        // Request and reply of one such read, ten bits a character.
        const int characters = (3 + FProtocol->AddressRange() + 2) + (1 + MeasuredBlock + 2);
        const uint32_t baud = AResult.Found.Baud ? AResult.Found.Baud : BaudTable[7];
        // Example with an AddressRange of 2: 7 + 67 = 74 characters, 740 bits, at 19200 Bd 38.5
        // ms, rounded up to 39.
        AResult.WireMsPerExchange = int(std::ceil(characters * 10 * 1000.0 / baud));
    }

    // The regulator keeps the time of day (hours, minutes, seconds from the lowest byte up).
    void ReadClock(TLinkProbeResult& AResult) {
        TDataItem& time = *FItems.Items(FIndTime);
        // On a failed read ClockRead stays false and the times stay empty.
        if (!ReadItem(*FProtocol, time))
            return;
        const uint32_t raw = uint32_t(time.GetValue(0));
        const int regulator = int(raw & 0xFF) * 3600 + int((raw >> 8) & 0xFF) * 60 + int((raw >> 16) & 0xFF);
        const int computer = LocalSecondOfDay(AResult.ComputerTime);
        AResult.ClockRead = true;
        AResult.RegulatorTime = DeviceTimeText(raw);
        // The nearer way round midnight.
        constexpr int Day = 24 * 3600;
        // Example: regulator 23:59:00 (86340 s), computer 0:01:00 (60 s): 86280 is over half a
        // day, so the offset becomes -120 s.
        int offset = ((regulator - computer) % Day + Day) % Day;
        if (offset > Day / 2)
            offset -= Day;
        AResult.ClockOffsetS = offset;
    }

    ~TProbe() { Close(); }

private:
    TComDriver& FDriver;
    const std::string FDriverProps;
    const std::string FProtocolProps;
    TDataItemList FItems;
    TLinkStatistics FStatistics;
    std::unique_ptr<TComProtoLumen> FProtocol;
};

// The configured setting first, then the other speeds with the configured check, then every
// other check at each speed.
std::vector<TLinkSetting> ScanOrder(const TLinkSetting& AConfigured) {
    // The configured speed comes first even when it is 0, so the driver's own speed is tried
    // before the fixed ones.
    std::vector<uint32_t> speeds{AConfigured.Baud};
    for (uint32_t baud : RegulatorBaudRates)
        if (baud != AConfigured.Baud)
            speeds.push_back(baud);
    std::vector<TComProtoLumenCRCType> checks{AConfigured.Check};
    for (TComProtoLumenCRCType check : {crc16Type1, crc16Type2, crcSumModFF, crcNone})
        if (check != AConfigured.Check)
            checks.push_back(check);
    std::vector<TLinkSetting> order;
    // Checks form the outer loop: every speed is tried with one check before the next check.
    // Configured {0, crc16Type1} gives 3 speeds by 4 checks, 12 settings; configured 19200 gives
    // 8.
    for (TComProtoLumenCRCType check : checks)
        for (uint32_t baud : speeds)
            order.push_back({baud, check});
    return order;
}

} // namespace

uint32_t SettingsBaudRate(const std::string& ADriverProps) {
    TXml doc;
    if (!ParseSettings(ADriverProps, doc))
        return 0;
    // Example: baud_rate 7 gives 19200 and 10 gives 115200.
    TXmlNode* node = doc.Nodes().GetNode(0)->Children().FindNode("baud_rate");
    if (!node)
        return 0;
    int index = -1;
    try {
        index = node->AsInteger();
    } catch (const std::exception&) {
        return 0;
    }
    return index >= 0 && index < int(std::size(BaudTable)) ? BaudTable[index] : UnknownBaudIndexRate;
}

std::string WithBaudRate(const std::string& ADriverProps, uint32_t ABaud) {
    TXml doc;
    const auto found = std::find(std::begin(BaudTable), std::end(BaudTable), ABaud);
    // A speed outside the table, or a document that cannot be parsed, returns the document
    // unchanged, so the driver opens at its own speed.
    if (found == std::end(BaudTable) || !ParseSettings(ADriverProps, doc))
        return ADriverProps;
    TXmlNode* root = doc.Nodes().GetNode(0);
    TXmlNode* node = root->Children().FindNode("baud_rate");
    // A document without a baud_rate entry gets one.
    if (!node)
        node = root->Children().Add("baud_rate");
    node->SetAsInteger(int(found - std::begin(BaudTable)));
    return Utf8ToAnsi(doc.Text());
}

std::string CheckName(TComProtoLumenCRCType ACheck) {
    switch (ACheck) {
    case crc16Type1:
        return "CRC-16 type 1";
    case crc16Type2:
        return "CRC-16 type 2";
    case crcSumModFF:
        return "byte sum";
    default:
        return "no check";
    }
}

TLinkProbeResult ProbeLink(TComDriver& ADriver, const std::string& ADriverProps, const std::string& AProtocolProps,
                           int AExchanges, const TDoctorStep& AStep, const std::function<bool()>& AStopped) {
    // An empty AStopped never stops.
    const auto stopped = [&] { return AStopped && AStopped(); };
    TLinkProbeResult result;
    TComProtoLumen settings(false);
    if (!AProtocolProps.empty())
        settings.PropLoad(AProtocolProps);
    // The configured check comes from the protocol's own settings, so an empty document yields the
    // defaults of a fresh protocol.
    result.Configured = {SettingsBaudRate(ADriverProps), settings.CRCType()};

    TProbe probe(ADriver, ADriverProps, AProtocolProps);
    for (const TLinkSetting& setting : ScanOrder(result.Configured)) {
        if (stopped())
            return result;
        if (AStep)
            AStep("trying " + (setting.Baud ? std::to_string(setting.Baud) + " Bd" : std::string("the driver's speed")) +
                  " with " + CheckName(setting.Check));
        result.Tried.push_back(setting);
        std::string error;
        // Opened stays as the earlier tries left it; the scan ends at the first setting that
        // cannot be opened.
        if (!probe.Open(setting, error)) {
            // A port that does not open will not open at another speed either.
            result.OpenError = error;
            return result;
        }
        result.Opened = true;
        if (probe.Answers()) {
            result.Answered = true;
            result.Found = setting;
            // The probe stays open at the found setting; the firmware, measurement and clock reads
            // below use this connection.
            break;
        }
        // The setting failed; the port is closed before the next setting reopens it.
        probe.Close();
    }
    // A stop during the scan, or no answer, leaves the firmware, measurement and clock unread.
    if (!result.Answered || stopped())
        return result;
    probe.ReadFirmware(result);
    if (AStep)
        AStep("measuring " + std::to_string(AExchanges) + " exchanges");
    probe.Measure(AExchanges, result, stopped);
    // The clock is read even when a stop cut the measurement short.
    probe.ReadClock(result);
    return result;
}
