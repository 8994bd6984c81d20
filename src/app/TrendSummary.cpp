/*
 * Accumulates energy and export time from readings. The constructor finds which columns carry each
 * output's energy counter and the total power. Reading adds counter increments and exported
 * intervals to two sets of totals, and Text formats both. Connected clears only the
 * since-connecting totals and the running state; Reading clears the daily totals when a reading
 * falls outside the current local day.
 */
#include "TrendSummary.h"

#include <cmath>
#include <numeric>

#include "AppTexts.h"
#include "DisplayRules.h"
#include "TimeText.h"

double TTrendSummary::TTotals::TotalEnergy() const { return std::accumulate(Energy.begin(), Energy.end(), 0.0); }

TTrendSummary::TTrendSummary(const std::vector<TMeasurementColumn>& AColumns) {
    // -1 marks an output that has no energy column.
    FEnergyColumn.fill(-1);
    for (size_t c = 0; c < AColumns.size(); ++c) {
        for (int n = 1; n <= MapOutputCount; ++n)
            if (AColumns[c].Item == OutputItemIndex(okActEnergy, n))
                FEnergyColumn[static_cast<size_t>(n - 1)] = static_cast<int>(c);
        if (AColumns[c].Item == FIndPowerSum)
            FPowerSumColumn = static_cast<int>(c);
    }
}

void TTrendSummary::Connected() {
    FConnected = {};
    FHaveEnergy.fill(false);
    FHaveSum = false;
}

void TTrendSummary::Interrupt() { FHaveSum = false; }

void TTrendSummary::Reading(const TReading& AReading) {
    if (AReading.Time >= FDayEnd || AReading.Time < FDayStart) {
        // A new local day (its length may differ from 24 h when the clocks change).
        FDayStart = LocalMidnightMs(AReading.Time);
        // A point 36 h after midnight lies inside the next day whether this day has 23, 24 or 25
        // h, so that point's midnight is this day's end. Because FDayStart and FDayEnd start at
        // zero, the first reading opens a day.
        FDayEnd = LocalMidnightMs(FDayStart + 36 * 3600 * 1000.0);
        FToday = {};
    }
    if (AReading.Column == FPowerSumColumn) {
        // An interval counts as exported when the previous reading was above zero, so each gap is
        // booked to the state it started in.
        if (FHaveSum && FExporting && AReading.Time > FLastSumTime) {
            FConnected.ExportMs += AReading.Time - FLastSumTime;
            FToday.ExportMs += AReading.Time - FLastSumTime;
        }
        FHaveSum = true;
        FExporting = AReading.Value > 0;
        FLastSumTime = AReading.Time;
        return;
    }
    for (size_t n = 0; n < FEnergyColumn.size(); ++n) {
        if (AReading.Column != FEnergyColumn[n])
            continue;
        if (FHaveEnergy[n]) {
            // A counter that fell was reset and has counted up from zero since.
            const double added = AReading.Value >= FLastEnergy[n] ? AReading.Value - FLastEnergy[n] : AReading.Value;
            FConnected.Energy[n] += added;
            FToday.Energy[n] += added;
        }
        FHaveEnergy[n] = true;
        FLastEnergy[n] = AReading.Value;
    }
}

namespace {

std::string WhText(double AWh) {
    return AWh >= 1000 ? PlainNumber(AWh / 1000, 2) + " kWh" : PlainNumber(AWh, 0) + " Wh";
}

std::string TotalsText(const TTrendSummary::TTotals& ATotals) {
    static const char* const Outputs[MapOutputCount] = {"T1", "T2", "R1", "R2"};
    std::string text;
    for (size_t n = 0; n < ATotals.Energy.size(); ++n)
        text += std::string(Outputs[n]) + " " + WhText(ATotals.Energy[n]) + ", ";
    return text + MsgTrendTotal.Get() + " " + WhText(ATotals.TotalEnergy()) + ", " + MsgTrendExported.Get() + " " +
           DurationText(std::floor(ATotals.ExportMs / 60000));
}

} // namespace

std::string TTrendSummary::Text() const {
    return MsgTrendSinceConnect.Get() + ": " + TotalsText(FConnected) + "; " + MsgTrendToday.Get() + ": " +
           TotalsText(FToday);
}
