/*
 * Opens a terminal device as a raw, non-blocking serial line and drives it with poll, read and
 * write. OpenPosixLine refuses non-terminals and ports another holder has flock-locked, then hands
 * the descriptor to TPosixLine, which owns and closes it. Configure maps the line settings to
 * termios. Write loops until every byte is out or a deadline for the whole call passes. Read waits
 * at most once and returns 0 for no data and -1 for a gone device.
 */
#include "PosixLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "Clock.h"

namespace {
// A rate missing from the table yields 0, which is B0 (hang up) and never a real speed, so
// Configure refuses it.
speed_t Speed(uint32_t ABaudRate) {
    struct TSpeed {
        uint32_t Rate;
        speed_t Code;
    };
    static constexpr TSpeed Speeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const TSpeed& speed : Speeds)
        if (speed.Rate == ABaudRate)
            return speed.Code;
    return 0;
}

class TPosixLine : public TSerialLine {
public:
    explicit TPosixLine(int AFd) : FFd(AFd) {}
    ~TPosixLine() override { ::close(FFd); }

    bool Configure(const TLineSettings& ASettings) override {
        termios t{};
        // Starting from the current attributes keeps the fields not set below; cfmakeraw then
        // turns off echo, line editing and byte translation.
        if (::tcgetattr(FFd, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        // 14400 baud has no terminal code; another rate would garble every byte.
        const speed_t speed = Speed(IndexToBaudRate(ASettings.DeviceSpeed));
        if (speed == 0)
            return false;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        // Size, stop, parity and hardware flow bits are cleared first so nothing from an earlier
        // configuration survives; data bits 7 then give CS7 alone.
        t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
        t.c_cflag |= CLOCAL | CREAD | (IndexToDataBits(ASettings.DeviceDataBits) == 7 ? CS7 : CS8);
        if (IndexToStopBitCount(ASettings.DeviceStopBits) == 2)
            t.c_cflag |= CSTOPB;
        // Codes 1 and 2 give odd and even parity. With CMSPAR, 3 gives mark and 4 gives space. Any
        // other code leaves parity off.
        switch (IndexToParity(ASettings.DeviceParity)) {
        case 1: t.c_cflag |= PARENB | PARODD; break;
        case 2: t.c_cflag |= PARENB; break;
        case 3: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 4: t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        // With VMIN and VTIME both 0, read returns at once with whatever is buffered; the waiting
        // is done by poll in Read.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        return ::tcsetattr(FFd, TCSANOW, &t) == 0;
    }

    bool Write(const uint8_t* AData, size_t ACount, int ATimeoutMs) override {
        const uint32_t start = TickCount();
        while (ACount > 0) {
            const ssize_t written = ::write(FFd, AData, ACount);
            if (written > 0) {
                AData += written;
                ACount -= static_cast<size_t>(written);
                continue;
            }
            // EAGAIN (output buffer full on the non-blocking descriptor) and EINTR are retried
            // after a wait, as is a zero-byte write.
            if (written < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            // The deadline covers the whole call: with 1000 ms and 400 already spent, the poll
            // waits at most 600.
            const int64_t left = static_cast<int64_t>(ATimeoutMs) - (TickCount() - start);
            if (left <= 0)
                return false;
            pollfd p{FFd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        return true;
    }

    int Read(uint8_t* ABuffer, size_t ACount, int AWaitMs) override {
        pollfd p{FFd, POLLIN, 0};
        // A zero or negative wait polls without blocking.
        const int ready = ::poll(&p, 1, AWaitMs > 0 ? AWaitMs : 0);
        if (ready < 0)
            return errno == EINTR ? 0 : -1;
        if (ready == 0)
            return 0;
        // Reads at most ACount bytes and returns a short read as it is; the caller loops for the
        // rest.
        const ssize_t read = ::read(FFd, ABuffer, ACount);
        if (read > 0)
            return static_cast<int>(read);
        if (read < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        // Ready but nothing to read: the device has gone (hang-up, I/O error).
        return -1;
    }

    // Drops both unread input and output not yet sent.
    bool Purge() override { return ::tcflush(FFd, TCIOFLUSH) == 0; }

    // The descriptor lets RequestLowLatency issue its ioctl on the open port.
    int FileDescriptor() const override { return FFd; }

private:
    int FFd;
};
} // namespace

bool LockPortExclusive(int AFd) {
    if (AFd < 0)
        return true;
    // Only EWOULDBLOCK (another holder's lock) refuses. Other errors, such as a file system
    // without flock, count as success. LOCK_NB keeps the call from waiting for the holder.
    return ::flock(AFd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

std::unique_ptr<TSerialLine> OpenPosixLine(const std::string& APort) {
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting for carrier; Read and Write wait with poll instead.
    const int fd = ::open(APort.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // No TPosixLine owns the descriptor yet, so a refused port is closed here.
    if (!::isatty(fd) || !LockPortExclusive(fd)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<TPosixLine>(fd);
}

