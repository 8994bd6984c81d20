#pragma once
// TSerialCom: one instance of the serial-port driver. Owns its settings, the open port and the
// receive buffers; moves request/response bytes over the port.
//
// Threads: an instance is used by one host thread at a time (transport calls on the
// communication thread, settings calls on the user-interface thread); it takes no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionName.h"
#include "LineSettings.h"
#include "SerialLine.h"
#include "SerialPorts.h"
#include "Types.h"

class TConfigForm;

struct TSerialSettings : TLineSettings {
    std::string Port; // port name; empty: the first USB-serial converter, else the first port

    bool operator==(const TSerialSettings&) const = default;
};

// The line defaults and no chosen port.
TSerialSettings DefaultSerialSettings();

class TSerialCom {
public:
    // ADefaultInstance: as DriverInstance.h says.
    explicit TSerialCom(const TSerialCom* ADefaultInstance);
    TSerialCom(const TSerialCom&) = delete;
    TSerialCom& operator=(const TSerialCom&) = delete;

    void UpdateConnectionID();

    // The driver instance's part (DriverInstance.h).
    bool Connect();
    bool Disconnect();
    bool ConnectionStatus() const { return FLine != nullptr; }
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

private:
    // The port this instance opens: the chosen one, or the first listed.
    std::string PortToOpen() const;

    bool FCurrCheckEcho = false;
    int32_t FCurrReadTimeout = 0;
    int32_t FCurrInterbyteTimeout = 0;
    uint32_t FCurrBaudRate = 9600;
    TLineSettings FCurrLine{};        // line settings of this connection, for the reply's wire time
    double FSendDoneMs = 0;           // when the last request's final byte leaves the port
    size_t FReplyBytes = 0;           // handed out since the last send
    std::string FCurrPort;            // the port of the current or last attempted connection
    bool FSearched = false;           // the last attempt looked for the first USB-serial port
    std::vector<TSerialPortInfo> FPorts; // as listed at the last enumeration
    TDynBytes FRecvBuf;               // read from the port, not yet handed out
    TDynBytes FRecvData;              // handed out by the last successful receive
    TDynBytes FReadBuffer;            // scratch for each port read
    TSerialSettings FSettings;
    std::unique_ptr<TSerialLine> FLine; // the open port; null when not connected
    TConnectionName FID;
    std::string FXmlConfig;
};
