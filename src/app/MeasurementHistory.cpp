/*
 * Stores each channel's readings in chunks that hold float values and millisecond offsets from the
 * chunk's Base. A run of equal, joined values is kept as its first and last sample: the last one's
 * time moves forward. Every append also updates two min/max rings, one with 1 s slots and one with
 * 10 s slots, each covering Span. Trim drops front chunks by count and by age, measured against
 * the newest reading of any channel, and drops gap times older than the oldest kept chunk. Columns
 * reads a ring for wide columns and raw samples otherwise. GapBetween over FGaps decides where no
 * line joins two readings.
 */
#include "MeasurementHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

struct TMeasurementHistory::TChunk {
    // Offsets stay bounded because Append opens a new chunk once a time is more than ChunkSpan
    // past Base. A chunk's first offset is always 0.
    double Base = 0; // time of the first sample; the others are whole milliseconds after it
    uint32_t Count = 0;
    uint32_t Ms[ChunkSamples];
    float Values[ChunkSamples];

    double Time(size_t AIndex) const { return Base + Ms[AIndex]; }
};

// Lowest and highest value per slot of Width milliseconds, for Span, in a ring indexed by the
// slot's number (time / Width).
struct TMeasurementHistory::TSummary {
    double Width;
    std::vector<float> Min, Max;
    // First..Last is the range of slot numbers held. The start state Last (-1) < First (0) means
    // empty.
    int64_t First = 0, Last = -1;

    explicit TSummary(double AWidth) : Width(AWidth) {}
    // Seconds: 86,400,000 / 1000 + 2 = 86,402 slots. TenSeconds: 8,640 + 2 = 8,642 slots.
    size_t Slots() const { return static_cast<size_t>(Span / Width) + 2; }
    size_t Slot(int64_t ANumber) const { return static_cast<size_t>(ANumber % static_cast<int64_t>(Slots())); }
    // +inf / -inf let any value replace them. Min > Max is how Columns recognises a slot with no
    // reading.
    void Empty(int64_t ANumber) {
        Min[Slot(ANumber)] = std::numeric_limits<float>::infinity();
        Max[Slot(ANumber)] = -std::numeric_limits<float>::infinity();
    }
    void Add(double ATime, float AValue) {
        const auto number = static_cast<int64_t>(std::floor(ATime / Width));
        // The rings are allocated on the first value, so a channel never read holds no summary
        // memory.
        if (Min.empty()) {
            Min.resize(Slots());
            Max.resize(Slots());
        }
        if (Last < First) {
            First = Last = number;
            Empty(number);
        } else if (number < First) {
            return;
        } else if (number > Last) {
            // Slots skipped over (no readings, or a lost connection) are emptied.
            const int64_t from = std::max(Last + 1, number - static_cast<int64_t>(Slots()) + 1);
            for (int64_t n = from; n <= number; ++n)
                Empty(n);
            Last = number;
            // First advances so the ring never holds more than Slots() slot numbers.
            First = std::max(First, Last - static_cast<int64_t>(Slots()) + 1);
        }
        const size_t s = Slot(number);
        Min[s] = std::min(Min[s], AValue);
        Max[s] = std::max(Max[s], AValue);
    }
    size_t Bytes() const { return (Min.capacity() + Max.capacity()) * sizeof(float); }
};

struct TMeasurementHistory::TChannel {
    std::deque<std::unique_ptr<TChunk>> Chunks;
    size_t Count = 0;
    // 1 after a change or a gap, 2 after two equal joined samples. At 2 or more, Append moves the
    // last sample instead of adding one.
    int Run = 0; // kept samples at the end with the same value and no gap between them
    TSummary Seconds{1000.0};
    TSummary TenSeconds{10000.0};

    const TChunk& Back() const { return *Chunks.back(); }
    // LastTime and LastValue need a non-empty back chunk, which Append guarantees by checking
    // Count first.
    double LastTime() const { return Back().Time(Back().Count - 1); }
    float LastValue() const { return Back().Values[Back().Count - 1]; }
};

TMeasurementHistory::TMeasurementHistory(int AChannels) {
    for (int i = 0; i < AChannels; ++i)
        FChannels.push_back(std::make_unique<TChannel>());
}

TMeasurementHistory::~TMeasurementHistory() = default;

void TMeasurementHistory::Append(int AChannel, double ATime, double AValue) {
    // Readings for an unknown channel, or with a non-finite time, are ignored.
    if (AChannel < 0 || AChannel >= Channels() || !std::isfinite(ATime))
        return;
    TChannel& ch = *FChannels[static_cast<size_t>(AChannel)];
    const auto value = static_cast<float>(AValue);
    // An earlier reading is clamped to the channel's last time, so times within a channel never
    // decrease.
    if (ch.Count > 0)
        ATime = std::max(ATime, ch.LastTime());
    // FLastTime is the newest reading of any channel, and Trim measures Span from it.
    FLastTime = std::max(FLastTime, ATime);
    ch.Seconds.Add(ATime, value);
    ch.TenSeconds.Add(ATime, value);

    const bool joined = ch.Count > 0 && !GapBetween(ch.LastTime(), ATime);
    // Example: 5, 5, 5, 5 at 0, 1, 2, 3 ms are kept as 5@0 and 5@3.
    if (joined && ch.LastValue() == value && ch.Run >= 2) {
        // The third equal value in a row: the second moves forward instead.
        TChunk& back = *ch.Chunks.back();
        const double offset = std::round(ATime - back.Base);
        // Moving a chunk's first sample would leave Base behind it, and an offset past ChunkSpan
        // would not fit. In both cases the value is appended as a new sample instead.
        if (offset <= ChunkSpan && back.Count > 1) {
            back.Ms[back.Count - 1] = static_cast<uint32_t>(offset);
            return;
        }
    }
    ch.Run = joined && ch.LastValue() == value ? ch.Run + 1 : 1;
    // A new chunk opens when there is none, the back chunk is full, or the time is more than
    // ChunkSpan past its Base. This keeps offsets bounded and lets whole chunks age out.
    if (ch.Chunks.empty() || ch.Back().Count == ChunkSamples || ATime - ch.Back().Base > ChunkSpan) {
        auto chunk = std::make_unique<TChunk>();
        chunk->Base = ATime;
        ch.Chunks.push_back(std::move(chunk));
    }
    TChunk& back = *ch.Chunks.back();
    back.Ms[back.Count] = static_cast<uint32_t>(std::round(ATime - back.Base));
    back.Values[back.Count] = value;
    ++back.Count;
    ++ch.Count;
    Trim(ch);
}

void TMeasurementHistory::Trim(TChannel& AChannel) {
    // At least one chunk is always kept. The front chunk goes when the chunks after it still hold
    // MaxSamples or more, or when its newest sample is more than Span older than FLastTime.
    while (AChannel.Chunks.size() > 1) {
        const TChunk& front = *AChannel.Chunks.front();
        if (AChannel.Count - front.Count < MaxSamples && front.Time(front.Count - 1) >= FLastTime - Span)
            break;
        AChannel.Count -= front.Count;
        AChannel.Chunks.pop_front();
    }
    if (FGaps.empty())
        return;
    // A gap older than every kept chunk's Base cannot fall between two kept samples.
    const double first = FirstTime();
    while (!FGaps.empty() && FGaps.front() < first)
        FGaps.pop_front();
}

void TMeasurementHistory::Interrupt(double ATime) {
    // A time not after the last gap is ignored, which keeps FGaps ascending for the binary search
    // in GapBetween.
    if (!FGaps.empty() && FGaps.back() >= ATime)
        return;
    FGaps.push_back(ATime);
}

void TMeasurementHistory::Clear() {
    // The channels are rebuilt empty with the same count, so column indices stay valid for
    // callers.
    const int channels = Channels();
    FChannels.clear();
    for (int i = 0; i < channels; ++i)
        FChannels.push_back(std::make_unique<TChannel>());
    FGaps.clear();
    FLastTime = 0;
}

double TMeasurementHistory::FirstTime() const {
    // 0 stands for "no sample yet"; the first channel with samples replaces it.
    double first = 0;
    for (const auto& ch : FChannels)
        if (ch->Count > 0) {
            const double t = ch->Chunks.front()->Base;
            first = first == 0 ? t : std::min(first, t);
        }
    return first;
}

double TMeasurementHistory::LastTime() const { return FLastTime; }

bool TMeasurementHistory::GapBetween(double AFrom, double ATo) const {
    // upper_bound finds the first gap strictly after AFrom. Example: a gap at 100 lies in (99,
    // 100] but not in (100, 200].
    const auto it = std::upper_bound(FGaps.begin(), FGaps.end(), AFrom);
    return it != FGaps.end() && *it <= ATo;
}

void TMeasurementHistory::Columns(int AChannel, double AStart, double AEnd, int ACount,
                                  std::vector<TColumn>& AColumns) const {
    // Every column is reset to invalid first, so each early return leaves an empty result of the
    // right size.
    AColumns.assign(static_cast<size_t>(std::max(ACount, 0)), TColumn{});
    if (AChannel < 0 || AChannel >= Channels() || ACount <= 0 || !(AEnd > AStart))
        return;
    const TChannel& ch = *FChannels[static_cast<size_t>(AChannel)];
    if (ch.Count == 0)
        return;
    // Example: 0 .. 86,400,000 ms over 864 columns gives 100,000 ms per column. That is at least
    // 40,000, so the ten-second ring is used.
    const double width = (AEnd - AStart) / ACount;
    auto widen = [&](size_t AColumn, float AMin, float AMax) {
        TColumn& c = AColumns[AColumn];
        if (!c.Valid) {
            c.Min = AMin;
            c.Max = AMax;
            c.Valid = true;
        } else {
            c.Min = std::min(c.Min, AMin);
            c.Max = std::max(c.Max, AMax);
        }
    };

    // A summary when its slots are well below a column, so a slot's place costs little.
    const TSummary* summary = width >= 4 * ch.TenSeconds.Width ? &ch.TenSeconds
                              : width >= 4 * ch.Seconds.Width  ? &ch.Seconds
                                                               : nullptr;
    if (summary) {
        // Slot numbers are limited to those the ring still holds.
        const auto from = std::max(summary->First, static_cast<int64_t>(std::floor(AStart / summary->Width)));
        const auto to = std::min(summary->Last, static_cast<int64_t>(std::floor(AEnd / summary->Width)));
        for (int64_t n = from; n <= to; ++n) {
            const size_t s = summary->Slot(n);
            if (summary->Min[s] > summary->Max[s])
                continue;
            // A slot's middle decides its column; the slots at either edge stay inside.
            const double middle = std::clamp((static_cast<double>(n) + 0.5) * summary->Width, AStart,
                                             AEnd - width / 2);
            const auto column = static_cast<int64_t>(std::floor((middle - AStart) / width));
            // The clamp keeps the slot's middle inside the span. This check only guards against
            // floating-point rounding at the edges.
            if (column >= 0 && column < ACount)
                widen(static_cast<size_t>(column), summary->Min[s], summary->Max[s]);
        }
        int previous = -1;
        for (int i = 0; i < ACount; ++i) {
            TColumn& c = AColumns[static_cast<size_t>(i)];
            if (!c.Valid)
                continue;
            // Summary columns have no sample times, so two adjacent valid columns are always
            // joined. Columns further apart are joined unless a gap lies between the previous
            // column's start and this column's end.
            c.Joined = previous >= 0 &&
                       (previous == i - 1 || !GapBetween(AStart + previous * width, AStart + (i + 1) * width));
            previous = i;
        }
        return;
    }

    // Every kept sample from the last one before the span; its column decides the line in.
    std::vector<double> firstTime(AColumns.size()), lastTime(AColumns.size());
    // upper_bound finds the first chunk with Base after AStart. Stepping back one gives the chunk
    // that holds AStart, if there is one.
    auto chunk = std::upper_bound(ch.Chunks.begin(), ch.Chunks.end(), AStart,
                                  [](double ATime, const std::unique_ptr<TChunk>& AChunk) { return ATime < AChunk->Base; });
    if (chunk != ch.Chunks.begin())
        --chunk;
    for (; chunk != ch.Chunks.end(); ++chunk) {
        const TChunk& c = **chunk;
        if (c.Base >= AEnd)
            break;
        // from is AStart relative to this chunk. lower_bound gives the first sample at or after
        // AStart, and chunks starting at or after AStart are read from 0.
        const double from = AStart - c.Base;
        size_t i = from <= 0 ? 0
                             : static_cast<size_t>(std::lower_bound(c.Ms, c.Ms + c.Count, from,
                                                                    [](uint32_t AMs, double AFrom) { return AMs < AFrom; }) -
                                                   c.Ms);
        for (; i < c.Count; ++i) {
            const double t = c.Time(i);
            if (t >= AEnd)
                break;
            // The min keeps a time just below AEnd, rounded up by the division, out of column
            // ACount.
            const auto column = static_cast<size_t>(std::min<double>(ACount - 1, std::floor((t - AStart) / width)));
            if (!AColumns[column].Valid)
                firstTime[column] = t;
            lastTime[column] = t;
            widen(column, c.Values[i], c.Values[i]);
        }
    }
    int previous = -1;
    for (int i = 0; i < ACount; ++i) {
        TColumn& c = AColumns[static_cast<size_t>(i)];
        if (!c.Valid)
            continue;
        // Here a line joins two columns unless a gap lies between the previous column's last
        // sample and this column's first.
        c.Joined = previous >= 0 && !GapBetween(lastTime[static_cast<size_t>(previous)], firstTime[static_cast<size_t>(i)]);
        previous = i;
    }
}

bool TMeasurementHistory::ValueAt(int AChannel, double ATime, double ATolerance, double& AValue) const {
    if (AChannel < 0 || AChannel >= Channels())
        return false;
    const TChannel& ch = *FChannels[static_cast<size_t>(AChannel)];
    if (ch.Count == 0)
        return false;
    auto chunk = std::upper_bound(ch.Chunks.begin(), ch.Chunks.end(), ATime,
                                  [](double ATime, const std::unique_ptr<TChunk>& AChunk) { return ATime < AChunk->Base; });
    // No chunk starts at or before ATime, so ATime lies before every kept sample.
    if (chunk == ch.Chunks.begin())
        return false;
    --chunk;
    const TChunk& c = **chunk;
    // The last sample at or before ATime.
    const size_t after = static_cast<size_t>(
        std::upper_bound(c.Ms, c.Ms + c.Count, ATime - c.Base, [](double AOffset, uint32_t AMs) { return AOffset < AMs; }) - c.Ms);
    // Ms[0] is 0 and ATime is at least Base, so after is at least 1 and at is a valid index.
    const size_t at = after - 1;
    const double t = c.Time(at);
    // next is the following sample's time, taken from this chunk or from the next chunk's Base. It
    // stays -1 when at is the channel's newest sample.
    double next = -1;
    if (after < c.Count)
        next = c.Time(after);
    else if (chunk + 1 != ch.Chunks.end())
        next = (*(chunk + 1))->Base;
    // Example: newest sample at 1000 with ATolerance 500. ATime 1400 gives that value; ATime 1600
    // gives false.
    if (next >= 0 ? GapBetween(t, next) : (ATime - t > ATolerance || GapBetween(t, ATime)))
        return false;
    AValue = c.Values[at];
    return true;
}

void TMeasurementHistory::SampleTimes(int AChannel, double AStart, double AEnd, std::vector<double>& ATimes) const {
    if (AChannel < 0 || AChannel >= Channels())
        return;
    // Times are appended without clearing ATimes.
    for (const auto& chunk : FChannels[static_cast<size_t>(AChannel)]->Chunks) {
        if (chunk->Base >= AEnd)
            break;
        for (uint32_t i = 0; i < chunk->Count; ++i) {
            const double t = chunk->Time(i);
            if (t >= AStart && t < AEnd)
                ATimes.push_back(t);
        }
    }
}

size_t TMeasurementHistory::SampleCount(int AChannel) const {
    return AChannel >= 0 && AChannel < Channels() ? FChannels[static_cast<size_t>(AChannel)]->Count : 0;
}

size_t TMeasurementHistory::MemoryBytes() const {
    // Each chunk is counted at its full size plus one pointer, whatever its Count. Summaries are
    // counted by capacity.
    size_t bytes = sizeof(*this) + FGaps.size() * sizeof(double);
    for (const auto& ch : FChannels)
        bytes += sizeof(TChannel) + ch->Chunks.size() * (sizeof(TChunk) + sizeof(void*)) + ch->Seconds.Bytes() +
                 ch->TenSeconds.Bytes();
    return bytes;
}
