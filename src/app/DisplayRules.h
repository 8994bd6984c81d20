#pragma once
// How item values are shown: texts, sign colours, combo indices, the error bits and the
// connection indicator. Pure rules shared by the window and the command-line front end; no
// widgets here. Any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "ComTypes.h"
#include "MessageText.h"

// Font colours of the read-only value fields.
enum TValueColour : int { vcBlue, vcDarkGreen, vcRed };

// Phase powers: production (> 0) dark green, consumption (< 0) red, 0 blue.
TValueColour PhasePowerColour(double ARaw);
// Load powers and energies: red while > 0, else blue.
TValueColour LoadColour(double ARaw);
// 0x0000FF-style RGB of a colour.
uint32_t ColourRGB(TValueColour AColour);

// Delivered energy: watt-seconds shown as whole Wh (halves to even: 5400 and 9000 both give 2).
std::string EnergyText(double ARawWattSeconds);
// The regulator clock: hours in the lowest byte, minutes, seconds: "%d:%.2d:%.2d".
std::string DeviceTimeText(double ARaw);
// Minutes as a time of day "h:mm" (960 gives "16:00").
std::string MinutesText(double ARaw);
// Minutes as a duration "%d h %d min" (125 gives "2 h 5 min").
std::string DurationText(double ARaw);
// A combo index from a raw value: values past the last entry select the last one.
int ComboIndex(double ARaw, int ALast);
// Forced heating is on for an output whose energy limit (the unsigned value) is at least 500 Wh.
bool TandelOn(int32_t AEnergyLimit);

// Measured values are current only while connected; otherwise they are shown greyed, so old
// readings (or readings from a file) are never taken for live ones.
bool LiveValuesCurrent(TComConnectionStatus AStatus);

// The phase selections apply only while each phase is regulated on its own (regulation mode 0).
bool PhasesSelectable(int ARegSetup);

// The error and status bits of the Errors item and their indicators; other bits are not shown.
struct TErrorBit {
    int Bit;
    const char* Indicator; // image control
    const char* Label;     // label control (its caption is a language key, see LanguageKeys)
};
const std::vector<TErrorBit>& ErrorBits();

// The connection indicator for a status of the thread.
struct TConnectionLook {
    std::string Text;
    uint32_t RGB;
    bool Spinning;
};
TConnectionLook ConnectionLook(TComConnectionStatus AStatus);
// The spinner's characters in order; step n shows SpinnerChars[n mod 4].
inline constexpr const char* SpinnerChars = "-\\|/";
