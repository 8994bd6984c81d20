// trellion-sim-pty: serves a simulated regulator on a pseudo-terminal for the serial-port
// driver. Prints the terminal's path, then answers requests until stopped (SIGINT/SIGTERM).
//
//   trellion-sim-pty [--echo] [--options "key=value,..."] [--link PATH]
//
// Options are those of TRELLION_SIM (read first, then --options on top). A pseudo-terminal has
// no baud rate of its own: with timing on, each reply is held back for the wire time of its
// request and of itself at the line settings the host gave the terminal, after the device's
// processing time, so that the host sees the pace of a real line. With timing off only the
// processing time (then 0) delays them. With `baud=` the device garbles a client at another rate.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "SimClock.h"
#include "SimOptions.h"
#include "SimProtocolServer.h"
#include "SimRegulator.h"
#include "SimUart.h"

namespace {
volatile std::sig_atomic_t GStop = 0;

void OnSignal(int)
{
    GStop = 1;
}

struct TPendingReply {
    double AtMs;
    std::vector<uint8_t> Bytes;
};

bool WriteAll(int AFd, const uint8_t* AData, size_t ACount)
{
    while (ACount > 0) {
        ssize_t n = ::write(AFd, AData, ACount);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{AFd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        AData += n;
        ACount -= size_t(n);
    }
    return true;
}

// The rate the client set on its end of the terminal; 0 when unknown.
uint32_t ClientBaud(int ASlave)
{
    static const struct {
        speed_t Code;
        uint32_t Rate;
    } Rates[] = {{B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
                 {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
                 {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    termios t{};
    if (ASlave < 0 || ::tcgetattr(ASlave, &t) != 0)
        return 0;
    const speed_t code = ::cfgetospeed(&t);
    for (const auto& r : Rates)
        if (r.Code == code)
            return r.Rate;
    return 0;
}

// Milliseconds per character at the speed and framing the host set on the terminal; 0 when it
// cannot be read.
double LineCharMs(int AFd)
{
    termios t{};
    const uint32_t rate = ClientBaud(AFd);
    if (rate == 0 || ::tcgetattr(AFd, &t) != 0)
        return 0;
    const int data = (t.c_cflag & CSIZE) == CS7 ? 7 : 8;
    const int bits = 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    return bits * 1000.0 / rate;
}

// What a UART at AReceiverBaud takes from bytes sent at ASenderBaud (unchanged at equal rates).
std::vector<uint8_t> AcrossRates(const uint8_t* AData, size_t ACount, uint32_t ASenderBaud, uint32_t AReceiverBaud)
{
    if (ASenderBaud == 0 || AReceiverBaud == 0 || ASenderBaud == AReceiverBaud)
        return std::vector<uint8_t>(AData, AData + ACount);
    std::vector<uint8_t> out;
    for (const TSimUartChar& c : SimUartReceive(AData, ACount, ASenderBaud, AReceiverBaud))
        out.push_back(c.Byte);
    return out;
}

int Usage()
{
    std::fprintf(stderr, "usage: trellion-sim-pty [--echo] [--options \"key=value,...\"] [--link PATH]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    TSimOptions options = SimOptionsFromEnvironment();
    std::string link;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--echo") {
            options.Link.Echo = true;
        } else if (a == "--options" && i + 1 < argc) {
            std::string error;
            if (!SimParseOptions(argv[++i], options, error)) {
                std::fprintf(stderr, "trellion-sim-pty: unknown or invalid option: %s\n", error.c_str());
                return 2;
            }
        } else if (a == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else {
            return Usage();
        }
    }

    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("trellion-sim-pty: pseudo-terminal");
        return 1;
    }
    const char* name = ::ptsname(master);
    if (!name) {
        std::perror("trellion-sim-pty: ptsname");
        return 1;
    }
    std::string path = name;
    // Holding the other end open keeps the master readable between client sessions, and raw
    // mode keeps the line discipline from echoing or translating bytes before a client sets it.
    int keep = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (keep >= 0) {
        termios t{};
        if (::tcgetattr(keep, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(keep, TCSANOW, &t);
        }
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(path.c_str(), link.c_str()) != 0)
            std::perror("trellion-sim-pty: --link");
    }

    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    if (!options.Link.Timing) {
        options.Server.ProcessingMs = 0;
        options.Server.RestartMs = 0;
    }
    TSimRealClock clock;
    TSimRegulator regulator(options.Regulator);
    regulator.SetVoltageMissing(options.VoltageMissing);
    regulator.SetSensorFailed(options.SensorFailed);
    TSimFaults faults(options.Faults, options.Regulator.Seed);
    TSimProtocolServer server(regulator, options.Server, &faults);
    server.AdvanceTo(clock.NowMs());

    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::deque<TPendingReply> replies;
    double goneUntil = -1;
    size_t requestBytes = 0;  // received since the last reply
    double lineBusyUntil = 0; // when the last reply has left the simulated line
    uint8_t buffer[4096];
    while (!GStop) {
        double now = clock.NowMs();
        int wait = 100;
        if (!replies.empty())
            wait = std::max(0, int(replies.front().AtMs - now + 0.999));
        pollfd p{master, POLLIN, 0};
        int r = ::poll(&p, 1, wait);
        now = clock.NowMs();
        if (r > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                if (options.Link.Echo)
                    WriteAll(master, buffer, size_t(n));
                const double charMs = options.Link.Timing ? LineCharMs(keep) : 0;
                const uint32_t client = ClientBaud(keep);
                const uint32_t device = options.Link.DeviceBaud;
                for (uint8_t byte : AcrossRates(buffer, size_t(n), client, device)) {
                    if (now < goneUntil)
                        continue; // the device is away: nobody listens
                    ++requestBytes;
                    auto reply = server.Receive(byte, now);
                    if (!reply)
                        continue;
                    if (reply->Vanish) {
                        goneUntil = now + options.Link.VanishMs;
                        requestBytes = 0;
                        continue;
                    }
                    // The request reached the device after its wire time, the reply the host
                    // after its own.
                    const double at = std::max(reply->AtMs + double(requestBytes) * charMs, lineBusyUntil) +
                                      double(reply->Bytes.size()) * charMs;
                    lineBusyUntil = at;
                    requestBytes = 0;
                    replies.push_back({at, AcrossRates(reply->Bytes.data(), reply->Bytes.size(), device, client)});
                }
            }
        } else if (r > 0 && (p.revents & POLLHUP)) {
            ::usleep(10000); // no client on the other end
        }
        server.AdvanceTo(now);
        while (!replies.empty() && replies.front().AtMs <= now) {
            WriteAll(master, replies.front().Bytes.data(), replies.front().Bytes.size());
            replies.pop_front();
        }
    }
    if (!link.empty())
        ::unlink(link.c_str());
    if (keep >= 0)
        ::close(keep);
    ::close(master);
    return 0;
}
