#pragma once
// Shared helpers of the item tests: regional settings per test and an event recorder.

#include <gtest/gtest.h>

#include <vector>

#include "DataItem.h"
#include "FormatSettings.h"

// Sets the process-wide regional formats for one test and restores them afterwards.
class TScopedFormatSettings {
public:
    explicit TScopedFormatSettings(char ADecimalSeparator, TDateOrder AOrder = doDMY,
                                   char ADateSeparator = '.', char ATimeSeparator = ':')
        : FSaved(DefaultFormatSettings()) {
        TFormatSettings s;
        s.DecimalSeparator = ADecimalSeparator;
        s.DateOrder = AOrder;
        s.DateSeparator = ADateSeparator;
        s.TimeSeparator = ATimeSeparator;
        SetDefaultFormatSettings(s);
    }
    ~TScopedFormatSettings() { SetDefaultFormatSettings(FSaved); }

private:
    TFormatSettings FSaved;
};

struct TItemEvent {
    bool AttribChanged;
    bool ValueUpdated;
    bool MinMaxUpdated;
    bool operator==(const TItemEvent&) const = default;
};

inline void PrintTo(const TItemEvent& AEvent, std::ostream* AOut) {
    *AOut << "{attrib " << AEvent.AttribChanged << ", value " << AEvent.ValueUpdated << ", minmax "
          << AEvent.MinMaxUpdated << "}";
}

// Records every OnUpdate of an item.
class TEventRecorder {
public:
    explicit TEventRecorder(TDataItem& AItem) {
        AItem.OnUpdate = [this](TDataItem*, bool A, bool V, bool M) { Events.push_back({A, V, M}); };
    }
    std::vector<TItemEvent> Events;
};
