#pragma once
// Turns the polled blocks of the read collection (buffered: every reading with the time it was
// read) into the measured values: each reading of each column with its own time, and complete
// passes, a pass being done when every measured column has been read anew since the last one.
// Before the first complete pass nothing is reported as a pass, so no value that was never
// measured is ever shown as measured. User-interface thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "ComTypes.h"
#include "MeasurementColumns.h"

class TDataItemList;

// Times are milliseconds since 1 Jan 1970 UTC.
struct TReading {
    int Column;
    double Time;
    double Value; // in the column's units
};

struct TPass {
    double Time = 0;            // of the pass's last reading
    std::vector<double> Values; // one per column, in the columns' units
};

class TMeasurementFeed {
public:
    explicit TMeasurementFeed(const TDataItemList& AItems);

    const std::vector<TMeasurementColumn>& Columns() const { return FColumns; }

    // The blocks of one polling step, each with every reading since the last step; readings of
    // all blocks are taken in the order they were read. Raises OnReading for each value read and
    // OnPass whenever a pass completes.
    void Add(const std::vector<TComCollectionItem>& ABlocks);
    // The connection was lost: the next pass needs every column read after it.
    void Interrupt();

    // The latest complete pass; Time 0 before the first one.
    const TPass& LastPass() const { return FLast; }

    std::function<void(const TReading&)> OnReading;
    std::function<void(const TPass&)> OnPass;

private:
    struct TPlace {
        uint32_t Address; // effective address of the column's item
        int Size;         // bytes of one value
    };
    struct TOrder {
        double Time;
        size_t Block;
        int Reading;
    };
    void TakeReading(const TComCollectionItem& ABlock, int AReading, double ATime);

    const TDataItemList& FItems;
    std::vector<TMeasurementColumn> FColumns;
    std::vector<TPlace> FPlaces;
    std::vector<double> FCurrent;  // newest value of each column
    std::vector<uint8_t> FFresh;   // read since the last pass
    size_t FFreshCount = 0;
    TPass FLast;
    TDynBytes FValueBytes;         // reused: one value's bytes for the item's decoder
    std::vector<TOrder> FOrder;    // reused: the step's readings in time order
};
