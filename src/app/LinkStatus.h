#pragma once
// The link's figures as the window's status bar shows them: the device, the line speed, the
// median exchange time, the refresh time of the whole map and the failures of the last minute
// (in the alert colour while there are any), and when a status bar must make them again.
//
// Threads: MakeLinkStatusLine on any thread; a TLinkStatusFeed and CurrentLinkIdentity on the
// user-interface thread.

#include <cstdint>
#include <functional>
#include <string>

#include "ComTypes.h"
#include "LinkStatistics.h"

class TComThread;

struct TLinkStatusLine {
    std::string Device;       // the driver's connection text
    std::string Speed;        // "19200 Bd"; empty when the settings do not say
    std::string ExchangeTime; // the median of the last exchanges
    std::string RefreshTime;  // one pass over the whole map
    std::string Failures;
    bool FailuresAlert = false;
    uint32_t FailuresRGB = 0; // the failures' colour
    bool operator==(const TLinkStatusLine&) const = default;
};

// ABaud 0: unknown. ADecimalSeparator: the user's.
TLinkStatusLine MakeLinkStatusLine(const std::string& ADevice, uint32_t ABaud, const TLinkSnapshot& AStatistics,
                                   char ADecimalSeparator);

// What the line says besides the figures.
struct TLinkIdentity {
    std::string Device; // the connected device, else the chosen driver
    uint32_t Baud = 0;  // the chosen driver's settings; 0 when they do not say
    bool operator==(const TLinkIdentity&) const = default;
};

// The connection's device name while the driver holds it (connected, or connected without an
// answer), else the description of the thread's driver; the speed of that driver's settings.
// Asks the driver, so it is read when the connection or the driver changes, not every tick.
TLinkIdentity CurrentLinkIdentity(const TComThread& AThread);

// The figures belong to a connection that is up or being attempted; after a disconnect the
// last connection's figures are no longer shown.
bool LinkFiguresLive(TComConnectionStatus AStatus);

// Makes the status line again only when it may have changed, so a status bar does no work on a
// tick where nothing happened: the identity is read again when the connection status or the
// driver changes (or after Invalidate), the figures when the statistics recorded something or
// failures are still ageing out of the last minute, at most every IntervalMs.
class TLinkStatusFeed {
public:
    // Figures a person reads; faster only flickers.
    static constexpr double IntervalMs = 500;

    // The texts or the driver's settings changed: everything is read again at the next update.
    void Invalidate() { FValid = false; }

    // True when Line() changed. AIdentity and ASnapshot are called only when needed.
    bool Update(TComConnectionStatus AStatus, const void* ADriver, uint64_t AGeneration,
                const std::function<TLinkIdentity()>& AIdentity, const std::function<TLinkSnapshot()>& ASnapshot,
                double ANowMs, char ADecimalSeparator);
    // The same from the thread's state (ANowMs on the MonotonicMs scale).
    bool Update(const TComThread& AThread, double ANowMs, char ADecimalSeparator);

    const TLinkStatusLine& Line() const { return FLine; }

private:
    bool FValid = false;
    TComConnectionStatus FStatus = csDisconnected;
    const void* FDriver = nullptr;
    TLinkIdentity FIdentity;
    uint64_t FGeneration = 0;
    bool FFailuresAgeing = false;
    double FNextMs = 0;
    TLinkStatusLine FLine;
};
