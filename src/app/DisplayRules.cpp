/*
 * Pure conversions from raw item values to display texts, colours and combo indices, plus lookup
 * tables for the error bits and connection states. Raw values arrive as doubles. Those meant as
 * unsigned counts pass through ToUnsigned, which rounds them and clamps them into the 32-bit range
 * before they are split or formatted. Nothing keeps state except the error-bit table, which is
 * built on its first use.
 */
#include "DisplayRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppTexts.h"
#include "ConfigDefaults.h"

namespace {

// NaN fails the r >= 0 test and gives 0, as do negatives. Values above the 32-bit range saturate,
// so 5e9 gives 0xFFFFFFFF.
uint32_t ToUnsigned(double ARaw) {
    const double r = std::nearbyint(ARaw);
    if (!(r >= 0))
        return 0;
    return r > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
}

// Both arguments are unsigned 32-bit values, so 64 characters hold any of the formats used here.
std::string Format(const char* AFormat, uint32_t A, uint32_t B) {
    char buf[64];
    std::snprintf(buf, sizeof buf, AFormat, A, B);
    return buf;
}

constexpr uint32_t Yellow = 0xFFFF00, Lime = 0x00FF00, Red = 0xFF0000;

} // namespace

TValueColour PhasePowerColour(double ARaw) {
    // An exact zero falls through to blue, as does NaN, because both comparisons fail for it.
    if (ARaw > 0)
        return vcDarkGreen;
    return ARaw < 0 ? vcRed : vcBlue;
}

TValueColour LoadColour(double ARaw) { return ARaw > 0 ? vcRed : vcBlue; }

uint32_t ColourRGB(TValueColour AColour) {
    switch (AColour) {
    case vcDarkGreen:
        return 0x008000;
    case vcRed:
        return 0xFF0000;
    default:
        return 0x0000FF;
    }
}

std::string EnergyText(double ARawWattSeconds) {
    const double wh = std::nearbyint(ARawWattSeconds / ConfigLimits::EnergyMultiplier);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f Wh", wh);
    return buf;
}

std::string DeviceTimeText(double ARaw) {
    // Each byte is one field. A raw value of 9 + 15*256 + 30*65536 = 1969929 gives "9:15:30"; the
    // top byte is ignored.
    const uint32_t v = ToUnsigned(ARaw);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u:%.2u:%.2u", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buf;
}

std::string MinutesText(double ARaw) {
    const uint32_t m = ToUnsigned(ARaw);
    // 1439 gives "23:59". Values past a day are not wrapped, so 1500 gives "25:00".
    return Format("%u:%.2u", m / 60, m % 60);
}

std::string DurationText(double ARaw) {
    const uint32_t m = ToUnsigned(ARaw);
    return Format("%u h %u min", m / 60, m % 60);
}

int ComboIndex(double ARaw, int ALast) {
    // Rounding uses the current mode, which is to nearest even by default, so 1.5 selects 2. NaN
    // and negatives select 0, and with ALast 3 a raw 7.4 selects 3.
    const double r = std::nearbyint(ARaw);
    if (!(r >= 0))
        return 0;
    return r > ALast ? ALast : static_cast<int>(r);
}

bool TandelOn(int32_t AEnergyLimit) { return AEnergyLimit >= ConfigLimits::DefMinEnergy; }

bool LiveValuesCurrent(TComConnectionStatus AStatus) { return AStatus == csConnected; }

bool PhasesSelectable(int ARegSetup) { return ARegSetup == 0; }

const std::vector<TErrorBit>& ErrorBits() {
    // Built once on the first call and returned by reference, so callers can keep the reference;
    // bits 5 to 7 have no entry.
    static const std::vector<TErrorBit> bits{
        {0, "IMErrL1", "LBErrL1"},          {1, "IMErrL2", "LBErrL2"},
        {2, "IMErrL3", "LBErrL3"},          {3, "IMErrSensor", "LBErrSensor"},
        {4, "IMErrTemp", "LBErrTemp"},      {8, "IMInfLowTarif", "LBInfLowTarif"},
        {9, "IMInfTandel", "LBInfTandel"},  {10, "IMInfTestOutputs", "LBInfTestOutputs"},
    };
    return bits;
}

TConnectionLook ConnectionLook(TComConnectionStatus AStatus) {
    // Every listed status keeps the spinner going except disconnected, which is red and still.
    switch (AStatus) {
    case csConnecting:
        return {MsgInfConnecting.Get(), Yellow, true};
    case csConnected:
        return {MsgInfConnected.Get(), Lime, true};
    case csDisconnecting:
        return {MsgInfDisconnecting.Get(), Yellow, true};
    case csDisconnected:
        return {MsgInfDisconnected.Get(), Red, false};
    case csNoResponse:
        return {MsgInfNoResponse.Get(), Yellow, true};
    }
    // A status outside the table: no text, the window's own colour (0 = none), spinner on.
    return {"", 0, true};
}
