#pragma once
// TCom: one driver instance. Owns the serial settings, the vendor library reference, the open
// device and the receive buffers; moves request/response bytes through the FTDI chip.
//
// Threads: an instance is used by one host thread at a time (transport calls on the
// communication thread, settings calls on the user-interface thread); only the connection
// identifier, which any thread may read, has a lock.

#include <cstdint>
#include <string>
#include <vector>

#include "ConnectionName.h"
#include "FtdiApi.h"
#include "Settings.h"
#include "Types.h"

class TConfigForm;

constexpr int32_t MaxReceive = 2048;

class TCom {
public:
    // ADefaultInstance: as DriverInstance.h says.
    explicit TCom(const TCom* ADefaultInstance);
    // Closes a device still open, so that its vendor handle is not leaked.
    ~TCom();
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;

    void SetDefaults();
    void RefreshDevices();
    void UpdateConnectionID();

    // The driver instance's part (DriverInstance.h).
    bool Connect();
    bool Disconnect();
    bool ConnectionStatus() const { return FHandle != nullptr; }
    std::u16string ConnectionID() const { return FID.Get(); }
    bool DataSend(const uint8_t* AData, int32_t ACount);
    bool DataReceive(const uint8_t*& AData, int32_t ACount);
    bool PropLoad(const char* AXmlProps);
    bool PropSave(const char*& AXmlProps);
    bool PropConfig(uint32_t AAppHandle, const std::string& ALocalization);

    // Dialog transfer.
    void ConfigToForm(TConfigForm& AForm);
    void FormToConfig(TConfigForm& AForm);
    void DefaultsToForm(TConfigForm& AForm);

    TSettings& Settings() { return FSettings; }
    const std::vector<std::string>& Devices() const { return FDevices; }
    bool IsDefault() const { return FDefault; }

private:
    bool FCurrCheckEcho = false;
    int32_t FCurrDeviceIndex = -1;
    int32_t FCurrReadTimeout = 0;
    int32_t FCurrInterbyteTimeout = 0;
    TLineSettings FCurrLine{};         // line settings of this connection, for the reply's wire time
    int FCurrLatencyMs = 16;           // the converter's latency timer as set at connect
    uint32_t FReadTimeoutSet = 0;      // the read timeout last given to the device
    double FSendDoneMs = 0;            // when the last request's final byte leaves the converter
    size_t FReplyBytes = 0;            // handed out since the last send
    bool FExchangeClean = false;       // the last receive took its whole reply and left nothing

    // True when nothing of an earlier exchange can be waiting: its reply was taken whole and
    // the converter holds no further byte.
    bool NothingLeftOver();
    // Hands out the first ACount received bytes and notes what is left; false while fewer came.
    bool Delivered(size_t ACount, const uint8_t*& AData);
    bool FDefault;
    const TCom* FDefaultInstance;
    std::vector<std::string> FDevices; // UTF-8 lines, one per device found at the last enumeration
    TDynBytes FRecvBuf;                // read from the device, not yet handed out
    TDynBytes FRecvData;               // handed out by the last successful receive
    TDynBytes FReadBuffer;             // scratch for each device read; empty without the vendor library
    TSettings FSettings;
    FT_HANDLE FHandle = nullptr;
    TFtdiApi FApi;
    TConnectionName FID;
    std::string FXmlConfig;
};
