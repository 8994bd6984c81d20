// The measurement history: what it keeps, how long, and what a trend gets to draw from it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeasurementHistory.h"

namespace {

constexpr double Second = 1000;
constexpr double Hour = 3600 * Second;
constexpr double T0 = 1.8e12; // an instant in 2027

using TColumns = std::vector<TMeasurementHistory::TColumn>;

TColumns ColumnsOf(const TMeasurementHistory& AHistory, double AStart, double AEnd, int ACount, int AChannel = 0) {
    TColumns columns;
    AHistory.Columns(AChannel, AStart, AEnd, ACount, columns);
    return columns;
}

} // namespace

TEST(MeasurementHistory, KeepsEveryReadingWithItsTimeAndRepeatsCheaply) {
    TMeasurementHistory h(2);
    // A changing channel and a flag that stays put, three readings a second for an hour.
    for (int i = 0; i < 3 * 3600; ++i) {
        const double t = T0 + i * 333.0;
        h.Append(0, t, i % 7);
        h.Append(1, t, i < 5000 ? 0 : 1);
    }
    EXPECT_EQ(h.SampleCount(0), 3u * 3600);
    // A run of equal values keeps its first and last reading: two runs, four samples.
    EXPECT_EQ(h.SampleCount(1), 4u);
    struct TCase {
        int Channel;
        double Time;
        bool Found;
        double Value;
    } cases[] = {
        {0, T0, true, 0},
        {0, T0 + 333 * 10, true, 3},
        {0, T0 + 333 * 10 + 100, true, 3},           // between readings: the one before
        {1, T0 + 333 * 4999.0, true, 0},             // inside the first run
        {1, T0 + 333 * 5000.0, true, 1},
        {1, T0 + 333 * 3 * 3600.0 + 400, true, 1},   // just after the newest, within tolerance
        {1, T0 + 333 * 3 * 3600.0 + 5000, false, 0}, // long after the newest
        {0, T0 - 1, false, 0},                       // before the first
    };
    for (const TCase& c : cases) {
        double value = -1;
        EXPECT_EQ(h.ValueAt(c.Channel, c.Time, 1000, value), c.Found) << c.Channel << " @" << c.Time - T0;
        if (c.Found)
            EXPECT_EQ(value, c.Value) << c.Channel << " @" << c.Time - T0;
    }
}

TEST(MeasurementHistory, MemoryIsBoundedByCountAndSpan) {
    TMeasurementHistory h(1);
    // More readings than the bound, faster than any link, each different.
    const size_t n = TMeasurementHistory::MaxSamples + 3 * TMeasurementHistory::ChunkSamples;
    for (size_t i = 0; i < n; ++i)
        h.Append(0, T0 + static_cast<double>(i), static_cast<double>(i % 1000));
    EXPECT_LE(h.SampleCount(0), TMeasurementHistory::MaxSamples + TMeasurementHistory::ChunkSamples);
    EXPECT_GE(h.SampleCount(0), TMeasurementHistory::MaxSamples);
    const size_t full = h.MemoryBytes();
    EXPECT_LT(full, 40u << 20) << "a channel at its worst";

    // Readings a day and more later push everything older than the span out.
    TMeasurementHistory d(1);
    for (int i = 0; i <= 30; ++i)
        d.Append(0, T0 + i * Hour, i);
    EXPECT_GE(d.FirstTime(), d.LastTime() - TMeasurementHistory::Span - TMeasurementHistory::ChunkSpan);
    double value = 0;
    EXPECT_FALSE(d.ValueAt(0, T0 + Hour, 0, value)) << "a reading 29 hours old is gone";
    EXPECT_TRUE(d.ValueAt(0, T0 + 30 * Hour, 0, value));
    EXPECT_EQ(value, 30);
}

TEST(MeasurementHistory, ColumnsKeepAOneSecondSpikeOfADay) {
    TMeasurementHistory h(1);
    // 24 hours at ten readings a second around 100 W, one reading of 3000 W and one of -500 W.
    const int readings = 24 * 3600 * 10;
    const int spike = 13 * 3600 * 10 + 7, dip = 20 * 3600 * 10;
    for (int i = 0; i < readings; ++i)
        h.Append(0, T0 + i * 100.0, i == spike ? 3000 : i == dip ? -500 : 100 + (i % 3));
    // Spans from the whole day (summaries) down to a minute (readings).
    for (const double span : {24 * Hour, 6 * Hour, Hour, 10 * 60 * Second, 60 * Second}) {
        const double spikeTime = T0 + spike * 100.0;
        const double start = std::min(spikeTime - span / 2, T0 + readings * 100.0 - span);
        const TColumns columns = ColumnsOf(h, start, start + span, 1280);
        int atSpike = 0, valid = 0;
        float highest = -1e9f, lowest = 1e9f;
        for (const auto& c : columns) {
            valid += c.Valid;
            if (!c.Valid)
                continue;
            highest = std::max(highest, c.Max);
            lowest = std::min(lowest, c.Min);
            atSpike += c.Max == 3000;
            if (c.Min != -500)
                EXPECT_GE(c.Min, 100) << "nothing below the readings, span " << span;
        }
        EXPECT_EQ(highest, 3000) << "span " << span;
        EXPECT_EQ(atSpike, 1) << "the spike lands in one column, span " << span;
        // Every column of a span this dense holds readings.
        if (span > 60 * Second)
            EXPECT_EQ(valid, 1280) << span;
        if (span == 24 * Hour)
            EXPECT_EQ(lowest, -500);
    }
}

TEST(MeasurementHistory, ALostConnectionLeavesAGap) {
    TMeasurementHistory h(2);
    // Connected for 10 minutes, lost for 5, connected again for 10; a reading a second.
    for (int s = 0; s < 600; ++s) {
        h.Append(0, T0 + s * Second, 200 + s % 2);
        h.Append(1, T0 + s * Second, 200);
    }
    h.Interrupt(T0 + 600 * Second);
    for (int s = 900; s < 1500; ++s) {
        h.Append(0, T0 + s * Second, 200 + s % 2);
        h.Append(1, T0 + s * Second, 200);
    }
    EXPECT_EQ(h.SampleCount(1), 4u) << "equal readings on either side of a gap are not merged across it";

    for (const int count : {1500, 100, 10}) {
        const TColumns columns = ColumnsOf(h, T0, T0 + 1500 * Second, count);
        const double width = 1500.0 / count;
        int unjoined = 0;
        for (int i = 0; i < count; ++i) {
            const auto& c = columns[static_cast<size_t>(i)];
            const double from = i * width, to = (i + 1) * width;
            if (to <= 600 || from >= 900) // wholly connected
                EXPECT_TRUE(c.Valid) << count << " column " << i;
            if (from >= 600 && to <= 900) // wholly disconnected
                EXPECT_FALSE(c.Valid) << count << " column " << i;
            if (c.Valid && i > 0 && !c.Joined)
                ++unjoined;
        }
        // The first column after the gap starts a new line, every other one continues.
        if (count > 10)
            EXPECT_EQ(unjoined, 1) << count;
    }
    double value = 0;
    EXPECT_FALSE(h.ValueAt(0, T0 + 700 * Second, 1e9, value)) << "nothing is known inside the gap";
    EXPECT_TRUE(h.ValueAt(0, T0 + 1000 * Second, 0, value));
}
