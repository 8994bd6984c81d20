#include "TrendBands.h"

#include "VariableMap.h"

const std::vector<TTrendBand>& TrendBands() {
    static const std::vector<TTrendBand> bands = [] {
        std::vector<TTrendBand> b;
        for (int n = 1; n <= MapOutputCount; ++n) {
            b.push_back({bkPower, n, OutputItemIndex(okActPower, n)});
            b.push_back({bkTandel, n, OutputItemIndex(okTD, n)});
        }
        return b;
    }();
    return bands;
}

bool BandActive(TTrendBandKind AKind, double AMin, double AMax) {
    switch (AKind) {
    case bkPower:
        return AMax > 0;
    case bkTandel:
        // The flag is a byte; any value but 0 means the output runs on Tandel.
        return AMin != 0 || AMax != 0;
    }
    return false;
}
