#pragma once
// What the trend's summary line says: the energy diverted into each output and in total since
// connecting and since local midnight, from the regulator's own energy counters (a counter that
// falls was reset by the regulator and counts again from zero), and for how long power was
// exported (total grid power above zero, the regulator's sign for production).
// User-interface thread.

#include <array>
#include <string>
#include <vector>

#include "MeasurementFeed.h"
#include "VariableMap.h"

class TTrendSummary {
public:
    struct TTotals {
        std::array<double, MapOutputCount> Energy{}; // Wh per output
        double ExportMs = 0;
        double TotalEnergy() const;
    };

    explicit TTrendSummary(const std::vector<TMeasurementColumn>& AColumns);

    // A new connection: the totals since connecting start again.
    void Connected();
    // The connection was lost: no exported time is counted across the gap.
    void Interrupt();
    void Reading(const TReading& AReading);

    const TTotals& SinceConnecting() const { return FConnected; }
    const TTotals& Today() const { return FToday; }

    // "Od připojení: T1 1.25 kWh, T2 800 Wh, R1 0 Wh, R2 0 Wh, celkem 2.05 kWh, přetoky do sítě
    // 0 h 12 min; Dnes: ..." in the language in force.
    std::string Text() const;

private:
    std::array<int, MapOutputCount> FEnergyColumn{};
    int FPowerSumColumn = -1;
    std::array<double, MapOutputCount> FLastEnergy{};
    std::array<bool, MapOutputCount> FHaveEnergy{};
    double FLastSumTime = 0;
    bool FExporting = false; // the last total power reading was above zero
    bool FHaveSum = false;
    double FDayStart = 0;
    double FDayEnd = 0;
    TTotals FConnected;
    TTotals FToday;
};
