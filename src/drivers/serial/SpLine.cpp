// A serial line through libserialport.

#include <libserialport.h>

#include "PosixLine.h"
#include "SerialLine.h"
#include "SpPortFd.h"

namespace {
// Owns the sp_port handed over by OpenSerialLine: the destructor closes and frees it, so dropping
// the object releases the port.
class TSpLine : public TSerialLine {
public:
    explicit TSpLine(sp_port* APort) : FPort(APort) {}
    ~TSpLine() override {
        sp_close(FPort);
        sp_free_port(FPort);
    }

    // The settings are applied one after another, and the chain stops at the first one the library
    // refuses; the earlier ones stay in effect and the result is false.
    bool Configure(const TLineSettings& ASettings) override {
        return sp_set_baudrate(FPort, static_cast<int>(IndexToBaudRate(ASettings.DeviceSpeed))) == SP_OK &&
               sp_set_bits(FPort, IndexToDataBits(ASettings.DeviceDataBits)) == SP_OK &&
               sp_set_parity(FPort, Parity(ASettings.DeviceParity)) == SP_OK &&
               sp_set_stopbits(FPort, IndexToStopBitCount(ASettings.DeviceStopBits)) == SP_OK &&
               sp_set_flowcontrol(FPort, SP_FLOWCONTROL_NONE) == SP_OK;
    }

    bool Write(const uint8_t* AData, size_t ACount, int ATimeoutMs) override {
        if (ACount == 0)
            return true;
        // A timeout of 0 would wait for ever.
        const sp_return written =
            sp_blocking_write(FPort, AData, ACount, static_cast<unsigned>(ATimeoutMs > 0 ? ATimeoutMs : 1));
        // The library returns the count written before the timeout, or a negative error code;
        // anything short of ACount counts as failure.
        return written == static_cast<sp_return>(ACount);
    }

    int Read(uint8_t* ABuffer, size_t ACount, int AWaitMs) override {
        // A positive wait returns as soon as some bytes have arrived or the wait ends. A wait of 0
        // takes only what is already buffered. Negative library codes become -1.
        const sp_return read = AWaitMs > 0
                                   ? sp_blocking_read_next(FPort, ABuffer, ACount, static_cast<unsigned>(AWaitMs))
                                   : sp_nonblocking_read(FPort, ABuffer, ACount);
        return read < 0 ? -1 : static_cast<int>(read);
    }

    bool Purge() override { return sp_flush(FPort, SP_BUF_BOTH) == SP_OK; }

    int FileDescriptor() const override { return PortFileDescriptor(FPort); }

private:
    static sp_parity Parity(int32_t AIndex) {
        // The library numbers the parities as the settings do.
        static constexpr sp_parity Parities[] = {SP_PARITY_NONE, SP_PARITY_ODD, SP_PARITY_EVEN, SP_PARITY_MARK,
                                                 SP_PARITY_SPACE};
        // IndexToParity turns the settings index into a position in this table.
        return Parities[IndexToParity(AIndex)];
    }

    sp_port* FPort;
};
} // namespace

std::unique_ptr<TSerialLine> OpenSerialLine(const std::string& APort) {
    // An empty name opens nothing; choosing a default port is left to the caller.
    if (APort.empty())
        return nullptr;
    sp_port* port = nullptr;
    if (sp_get_port_by_name(APort.c_str(), &port) != SP_OK) {
        // The library knows only ports it can describe; a pseudo-terminal is still a terminal.
        return OpenPosixLine(APort);
    }
    // No TSpLine owns the port yet at this point, so it is freed by hand.
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        sp_free_port(port);
        return nullptr;
    }
    auto line = std::make_unique<TSpLine>(port);
    // From here the TSpLine owns the port: returning nullptr destroys it, which closes and frees
    // the port.
    if (!LockPortExclusive(line->FileDescriptor()))
        return nullptr;
    return line;
}
