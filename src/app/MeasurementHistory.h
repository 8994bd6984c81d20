#pragma once
// The measured values over the last 24 hours at full resolution, per channel, in bounded
// memory, with what a trend needs to draw any span quickly: the lowest and highest value per
// pixel column (so that a one-second spike in a day is never averaged away) and the gaps left by
// lost connections (no line is drawn across them).
//
// Storage: every reading is kept with its time (to the millisecond) unless it repeats the value
// of the two kept before it, in which case the later of those two moves forward instead; a line
// through what is kept is the line through every reading. A sample takes 8 bytes, in chunks of
// ChunkSamples that cover at most an hour each (readings up to an hour older than the span may
// still be kept). A channel keeps at most MaxSamples (24 hours at 32 readings a second, more
// than the link delivers: a full pass over the measured blocks takes at least 30 ms even at
// 115200 Bd) and nothing older than Span before its newest reading. Min/max summaries per
// second and per ten seconds (8 bytes a slot, kept for the span) serve the wider spans.
// Worst case, every channel changing at every reading for 24 hours: MaxSamples x 8 bytes
// (22 MB) plus 0.8 MB of summaries per channel, 572 MB for the program's 25 measured values;
// at 12 passes a second (115200 Bd) 227 MB (make bench prints both).
//
// Times are milliseconds since 1 Jan 1970 UTC; values are in the channel's units.
// User-interface thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TMeasurementHistory {
public:
    static constexpr double Span = 24.0 * 3600 * 1000;
    static constexpr size_t ChunkSamples = 4096;
    static constexpr size_t MaxSamples = 24 * 3600 * 32;
    // A chunk covers at most this time, so that whole chunks age out of the span.
    static constexpr double ChunkSpan = 3600.0 * 1000;

    explicit TMeasurementHistory(int AChannels);
    ~TMeasurementHistory();
    TMeasurementHistory(const TMeasurementHistory&) = delete;
    TMeasurementHistory& operator=(const TMeasurementHistory&) = delete;

    int Channels() const { return static_cast<int>(FChannels.size()); }
    // A reading. Readings of a channel come in time order (an earlier one is taken as simultaneous).
    void Append(int AChannel, double ATime, double AValue);
    // The connection was lost at ATime: no line joins readings before it with readings after it.
    void Interrupt(double ATime);
    void Clear();

    // Times of the oldest and newest reading kept (of any channel); 0 when empty.
    double FirstTime() const;
    double LastTime() const;

    struct TColumn {
        float Min = 0;
        float Max = 0;
        bool Valid = false;  // the channel has readings in this column
        bool Joined = false; // Valid, and a line joins it with the valid column before it
    };
    // Splits [AStart, AEnd) into ACount equal columns and gives each the range of the channel's
    // readings in it.
    void Columns(int AChannel, double AStart, double AEnd, int ACount, std::vector<TColumn>& AColumns) const;
    // The channel's value at ATime: that of the last reading at or before it, when a reading
    // follows without a gap between, or when ATime is at most ATolerance after the newest one.
    bool ValueAt(int AChannel, double ATime, double ATolerance, double& AValue) const;

    // Times of the channel's kept samples in [AStart, AEnd), appended in order.
    void SampleTimes(int AChannel, double AStart, double AEnd, std::vector<double>& ATimes) const;

    // Samples kept for the channel, and the memory the whole history holds.
    size_t SampleCount(int AChannel) const;
    size_t MemoryBytes() const;

private:
    struct TChunk;
    struct TSummary;
    struct TChannel;
    // True when a gap lies in (AFrom, ATo].
    bool GapBetween(double AFrom, double ATo) const;
    void Trim(TChannel& AChannel);

    std::vector<std::unique_ptr<TChannel>> FChannels;
    std::deque<double> FGaps; // times of lost connections, ascending
    double FLastTime = 0;
};
