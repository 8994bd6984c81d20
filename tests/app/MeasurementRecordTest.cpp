// From polled blocks to measured values: columns and their units, complete passes, the
// record's text forms, the summary's totals and the trend's strips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Clock.h"
#include "CsvRecorder.h"
#include "DataItemList.h"
#include "ItemAccess.h"
#include "TestEnv.h"
#include "TimeText.h"
#include "MeasurementFeed.h"
#include "TrendBands.h"
#include "TrendSummary.h"
#include "VariableMap.h"

namespace {

// Runs a test body in a time zone and restores the one before.
class TZone {
public:
    // Remembers whether TZ was set and to what, sets the new zone, then calls tzset so the C
    // library's local-time conversions read the changed variable; without tzset later conversions
    // may keep the old zone.
    explicit TZone(const char* AZone) {
        const char* old = std::getenv("TZ");
        FHad = old != nullptr;
        if (old)
            FOld = old;
        SetEnv("TZ", AZone);
        tzset();
    }
    // Puts TZ back as it was (restored if it had been set, removed if not) and calls tzset again,
    // so the zone lasts exactly as long as the TZone object's scope, such as one loop iteration or
    // one test.
    ~TZone() {
        if (FHad)
            SetEnv("TZ", FOld);
        else
            UnsetEnv("TZ");
        tzset();
    }

private:
    // Separates an unset TZ from a set one, because the two are restored in different ways.
    bool FHad = false;
    std::string FOld;
};

// Linear search by title that returns the first match's index, or -1, which the tests use to
// assert that a value is not a column.
int ColumnOf(const std::vector<TMeasurementColumn>& AColumns, const std::string& ATitle) {
    for (size_t i = 0; i < AColumns.size(); ++i)
        if (AColumns[i].Title == ATitle)
            return static_cast<int>(i);
    return -1;
}

// A block of the read collection with readings of little-endian values put at addresses.
struct TBlockBuilder {
    TComCollectionItem Block;
    // A block starts with no readings; Reading adds them and Set fills the newest one.
    TBlockBuilder(uint32_t AAddress, int ASize) {
        Block.Address = AAddress;
        Block.DataSize = ASize;
    }
    // A new reading read at APreciseDays (all bytes zero until set).
    TBlockBuilder& Reading(double APreciseDays) {
        // Readings lie back to back in Data, one DataSize slice each, kept in step with TimeStamps
        // and DataCount; three readings of the 24-byte block make 72 bytes.
        Block.Data.resize(Block.Data.size() + static_cast<size_t>(Block.DataSize), 0);
        Block.TimeStamps.push_back(APreciseDays);
        ++Block.DataCount;
        return *this;
    }
    TBlockBuilder& Set(uint32_t AAddress, int64_t AValue, int ABytes) {
        // Writes into the newest reading's slice at AAddress's offset from the block address,
        // least significant byte first, so Reading must come before Set; Set(224 + 16, x, 4) on
        // the block at 224 fills bytes 16..19 of the last slice.
        uint8_t* at = Block.Data.data() + Block.Data.size() - static_cast<size_t>(Block.DataSize) + (AAddress - Block.Address);
        for (int b = 0; b < ABytes; ++b)
            at[b] = static_cast<uint8_t>(static_cast<uint64_t>(AValue) >> (8 * b));
        return *this;
    }
};

// Converts millisecond offsets into the day-based precise timestamps: 10 ms is 10 / 86400000 of a
// day.
constexpr double MsPerDay = 86400000.0;

class MeasurementFeed : public ::testing::Test {
protected:
    // Every reading and every completed pass the feed reports is collected for the tests to
    // inspect; FNow anchors the blocks' timestamps.
    void SetUp() override {
        BuildVariableMap(FList);
        FFeed = std::make_unique<TMeasurementFeed>(FList);
        FFeed->OnReading = [this](const TReading& AReading) { FReadings.push_back(AReading); };
        FFeed->OnPass = [this](const TPass& APass) { FPasses.push_back(APass); };
        FNow = PreciseNow();
    }
    // Blocks covering every measured value, each with AReadings readings 10 ms apart, the
    // first block read first; values follow ABase.
    std::vector<TComCollectionItem> AllBlocks(int AReadings, int64_t ABase, double AStartMs) {
        // Four fixed blocks as (address, size), then one 20-byte block per output, stepped by
        // OutputBlockSize.
        std::vector<TBlockBuilder> blocks{{0, 24}, {76, 2}, {175, 1}, {214, 2}};
        for (int n = 0; n < MapOutputCount; ++n)
            blocks.emplace_back(OutputBlockStart + OutputBlockSize * static_cast<uint32_t>(n), 20);
        std::vector<TComCollectionItem> result;
        for (size_t b = 0; b < blocks.size(); ++b) {
            for (int r = 0; r < AReadings; ++r) {
                // Readings interleave round by round: with B blocks, reading r of block b falls at
                // AStartMs + (r*B + b)*10 ms, so every block's reading 0 comes before any block's
                // reading 1, and the last block closes each round.
                const double ms = AStartMs + (r * static_cast<double>(blocks.size()) + static_cast<double>(b)) * 10;
                blocks[b].Reading(FNow + ms / MsPerDay);
                // Each reading's values shift with r; with ABase 0 block 0 gives PowerL1 -150,
                // Temp 236 raw (23.6) and PowerSum 1000, which the pass test expects.
                const int64_t v = ABase + r;
                if (b == 0)
                    blocks[b].Set(0, -150 - v, 2).Set(6, 236 + v, 2).Set(22, 1000 + v, 2);
                if (b == 3)
                    blocks[b].Set(214, 7200, 2);
                // The first output block carries the energy counter 7200*(v+1), power 1500 and a
                // flag of 1; with v 0 the pass shows Triac1Energy 2, in the same way that 5400 raw
                // gives 1.5 in the column test.
                if (b == 4)
                    blocks[b].Set(224 + 16, 7200 * (v + 1), 4).Set(224 + 10, 1500, 2).Set(224 + 4, 1, 1);
            }
            // Pushed only after all readings, so each block carries every one of them.
            result.push_back(blocks[b].Block);
        }
        return result;
    }

    TDataItemList FList;
    std::unique_ptr<TMeasurementFeed> FFeed;
    std::vector<TReading> FReadings;
    std::vector<TPass> FPasses;
    double FNow = 0;
};

} // namespace

TEST(MeasurementColumns, TitlesUnitsAndScalingComeFromTheMap) {
    TDataItemList list;
    BuildVariableMap(list);
    const std::vector<TMeasurementColumn> columns = MeasurementColumns(list);
    struct TCase {
        const char* Title;
        const char* Heading; // nullptr: not a column
        double Raw;
        const char* Text;
    } cases[] = {
        {"PowerL1", "PowerL1 [W]", -150, "-150"},
        {"PowerSum", "PowerSum [W]", 4321, "4321"},
        {"Temp", "Temp [°C]", 236, "23.6"},
        {"Temp", "Temp [°C]", -5, "-0.5"},
        {"Triac1Energy", "Triac1Energy [Wh]", 5400, "1.5"},
        {"Relais2Energy", "Relais2Energy [Wh]", 1, "0.0003"},
        {"PowerRelais2", "PowerRelais2 [W]", 0, "0"},
        {"TimeTD", "TimeTD [s]", 7200, "7200"},
        {"TDTimer", "TDTimer [min]", 90, "90"},
        {"Errors", "Errors", 513, "513"},
        {"TD3", "TD3", 1, "1"},
        {"Test4", "Test4", 0, "0"},
        {"Time", nullptr, 0, ""},     // the clock is a packed time of day
        {"FWType", nullptr, 0, ""},
        {"Power1", nullptr, 0, ""},   // a parameter, not a measurement
    };
    for (const TCase& c : cases) {
        const int column = ColumnOf(columns, c.Title);
        if (!c.Heading) {
            EXPECT_EQ(column, -1) << c.Title;
            continue;
        }
        ASSERT_GE(column, 0) << c.Title;
        const TMeasurementColumn& mc = columns[static_cast<size_t>(column)];
        EXPECT_EQ(ColumnHeading(mc), c.Heading);
        // The column's Decimals decides the text: Temp 236 raw becomes 23.6 and Relais2Energy 1
        // raw becomes 0.0003.
        EXPECT_EQ(PlainNumber(ColumnValue(mc, c.Raw), mc.Decimals), c.Text) << c.Title << " " << c.Raw;
    }
    EXPECT_EQ(columns.front().Title, "PowerL1") << "map order";
}

TEST(TrendBands, EachOutputHasAPowerAndATandelStripOverMeasuredValues) {
    TDataItemList list;
    BuildVariableMap(list);
    const std::vector<TMeasurementColumn> columns = MeasurementColumns(list);
    std::vector<std::string> titles;
    // Each band names a list item whose title must also be a recorded column; the bands pair a
    // power and a TD strip per output.
    for (const TTrendBand& b : TrendBands()) {
        titles.push_back(list.Items(b.Item)->Title());
        EXPECT_GE(ColumnOf(columns, titles.back().c_str()), 0) << titles.back() << " is recorded";
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"PowerTriac1", "TD1", "PowerTriac2", "TD2", "PowerRelais1", "TD3",
                                                "PowerRelais2", "TD4"}));

    // A column's range: active when any reading in it is.
    struct TCase {
        TTrendBandKind Kind;
        double Min, Max;
        bool Active;
    } cases[] = {
        {bkPower, 0, 0, false},   {bkPower, -20, 0, false}, {bkPower, 0, 1, true},
        {bkPower, 350, 2000, true}, {bkTandel, 0, 0, false},  {bkTandel, 0, 1, true},
        {bkTandel, 1, 1, true},     {bkTandel, 0, 255, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BandActive(c.Kind, c.Min, c.Max), c.Active) << c.Kind << " " << c.Min << ".." << c.Max;
}

// PlainNumber rounds halves to even (2.5 gives "2", -12.25 gives "-12.2"), drops trailing zeros
// (0.1 + 0.2 at four decimals gives "0.3") and prints no negative zero.
TEST(MeasurementRecord, Numbers) {
    struct TNumber {
        double Value;
        int Decimals;
        const char* Text;
    } numbers[] = {
        {0, 0, "0"},       {-0.0001, 2, "0"},  {1234567, 0, "1234567"}, {2.5, 0, "2"}, // halves to even
        {23.60000001, 1, "23.6"}, {-12.25, 1, "-12.2"}, {0.1 + 0.2, 4, "0.3"},         {1e-9, 3, "0"},
    };
    for (const TNumber& n : numbers)
        EXPECT_EQ(PlainNumber(n.Value, n.Decimals), n.Text) << n.Value;
}

TEST(MeasurementRecord, LocalTimesInTheirZones) {
    struct TTime {
        const char* Zone;
        double UnixMs;
        const char* Iso;
    } times[] = {
        {"Europe/Prague", 1797151267123.0, "2026-12-13T09:41:07.123+01:00"},
        {"Europe/Prague", 1782900000000.0, "2026-07-01T12:00:00.000+02:00"},
        // The clocks go forward at this instant; the millisecond rounds into the new hour.
        {"Europe/Prague", 1774745999999.6, "2026-03-29T03:00:00.000+02:00"},
        {"America/St_Johns", 1797163200500.0, "2026-12-13T08:30:00.500-03:30"},
        {"UTC", 1797151267000.0, "2026-12-13T08:41:07.000+00:00"},
    };
    for (const TTime& t : times) {
        // Each case's zone holds for its iteration only.
        TZone zone(t.Zone);
        EXPECT_EQ(IsoLocalTime(t.UnixMs), t.Iso) << t.Zone;
    }
    TZone zone("Europe/Prague");
    // The day of the change has 23 hours; its midnight is still 00:00 local.
    EXPECT_EQ(LocalMidnightMs(1774785600000.0), 1774738800000.0);
    // The default file name is built from the same local time as the first case, 09:41:07.
    EXPECT_EQ(TCsvRecorder::DefaultFileName(1797151267123.0), "trellion-20261213-094107.csv");
}

TEST_F(MeasurementFeed, APassNeedsEveryMeasuredBlockReadAnew) {
    TZone zone("Europe/Prague");
    std::vector<TComCollectionItem> blocks = AllBlocks(1, 0, 0);
    const TComCollectionItem last = blocks.back();
    // Holding back the last output block leaves one measured block unread.
    blocks.pop_back();
    FFeed->Add(blocks);
    EXPECT_TRUE(FPasses.empty()) << "one output block was never read";
    // LastPass keeps a zero time until a pass completes.
    EXPECT_EQ(FFeed->LastPass().Time, 0);
    FFeed->Add({last});
    ASSERT_EQ(FPasses.size(), 1u);

    const auto& columns = FFeed->Columns();
    const TPass pass = FPasses[0];
    EXPECT_NEAR(pass.Time, PreciseToUnixMs(last.TimeStamps[0]), 0.01) << "the time of the pass's last reading";
    struct TCase {
        const char* Title;
        double Value;
    } cases[] = {{"PowerL1", -150}, {"Temp", 23.6}, {"PowerSum", 1000}, {"TimeTD", 7200}, {"Triac1Energy", 2},
                 {"PowerTriac1", 1500}, {"TD1", 1}, {"PowerTriac2", 0}};
    for (const TCase& c : cases)
        EXPECT_NEAR(pass.Values[static_cast<size_t>(ColumnOf(columns, c.Title))], c.Value, 1e-9) << c.Title;

    // Three buffered readings of every block in one step: three passes, readings in time order.
    FPasses.clear();
    FReadings.clear();
    // Three readings of every block, based on 10 and starting at 1000 ms.
    FFeed->Add(AllBlocks(3, 10, 1000));
    ASSERT_EQ(FPasses.size(), 3u);
    for (size_t i = 1; i < FReadings.size(); ++i)
        ASSERT_LE(FReadings[i - 1].Time, FReadings[i].Time);
    // Every column's value of every reading is reported, not only the ones that complete passes.
    EXPECT_EQ(FReadings.size(), 3 * columns.size());
    const size_t powerL1 = static_cast<size_t>(ColumnOf(columns, "PowerL1"));
    // Readings 0 and 2 with base 10: -150 - 10 and -150 - 12.
    EXPECT_EQ(FPasses[0].Values[powerL1], -160);
    EXPECT_EQ(FPasses[2].Values[powerL1], -162);

    // Blocks read before a lost connection do not complete a pass with blocks read after it.
    FPasses.clear();
    blocks = AllBlocks(1, 20, 5000);
    FFeed->Add({blocks.begin(), blocks.begin() + 4});
    // Marks the break between the first four blocks and the output blocks.
    FFeed->Interrupt();
    FFeed->Add({blocks.begin() + 4, blocks.end()});
    EXPECT_TRUE(FPasses.empty());

    // The record's rows: a header and whole rows, every column filled.
    const TCsvRecorder recorder(columns);
    const std::string header = recorder.Header();
    // rfind at position 0 tests that the header starts with the time column and then the headings
    // in column order.
    EXPECT_EQ(header.rfind("time,PowerL1 [W],PowerL2 [W],PowerL3 [W],Temp [°C],Errors,PowerSum [W],", 0), 0u) << header;
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    const std::string row = recorder.Row(pass);
    // The first pass's row: its local time, then each column's text in column order.
    EXPECT_EQ(row.rfind(IsoLocalTime(pass.Time) + ",-150,0,0,23.6,0,1000,7200,0,0,0,0,0,0,1500,0,0,0,2,0,0,0,1,0,0,0\r\n", 0), 0u)
        << row;
}

TEST(TrendSummary, EnergyFromTheCountersAndTimeExported) {
    TDataItemList list;
    BuildVariableMap(list);
    const std::vector<TMeasurementColumn> columns = MeasurementColumns(list);
    TTrendSummary summary(columns);
    const int energy1 = ColumnOf(columns, "Triac1Energy");
    const int energy4 = ColumnOf(columns, "Relais2Energy");
    const int sum = ColumnOf(columns, "PowerSum");
    const double t0 = 1797151267123.0;
    auto at = [&](double ASeconds) { return t0 + ASeconds * 1000; };
    // Counter 1 rises, is reset by the regulator and rises again: 10 + 15 + 3 + 5 Wh.
    for (const auto& [s, wh] : std::vector<std::pair<double, double>>{{0, 100}, {1, 110}, {2, 125}, {3, 3}, {4, 8}})
        summary.Reading({energy1, at(s), wh});
    summary.Reading({energy4, at(0), 50});
    summary.Reading({energy4, at(4), 51.5});
    // Exporting from 0 s to 2 s, importing until 3 s, exporting from 3 s; lost from 3.5 s to 10 s.
    for (const auto& [s, w] : std::vector<std::pair<double, double>>{{0, 100}, {1, 50}, {2, -20}, {3, 10}})
        summary.Reading({sum, at(s), w});
    summary.Interrupt();
    summary.Reading({sum, at(10), 5});
    summary.Reading({sum, at(11), 5});

    const TTrendSummary::TTotals& since = summary.SinceConnecting();
    // Counter 4 rises from 50 to 51.5, hence 1.5 and the total of 34.5.
    EXPECT_DOUBLE_EQ(since.Energy[0], 33);
    EXPECT_DOUBLE_EQ(since.Energy[3], 1.5);
    EXPECT_DOUBLE_EQ(since.TotalEnergy(), 34.5);
    // Each interval is counted by the sign of its opening reading: 0–1 s and 1–2 s export (2000
    // ms), 2–3 s imports, the reading at 3 s has no follower before Interrupt, and 10–11 s adds
    // 1000 ms.
    EXPECT_DOUBLE_EQ(since.ExportMs, 3000);
    EXPECT_DOUBLE_EQ(summary.Today().Energy[0], 33);

    // A new connection starts the totals since connecting again; today's stay.
    summary.Connected();
    summary.Reading({energy1, at(20), 10});
    summary.Reading({energy1, at(21), 12});
    // After Connected the first reading only sets a base; 10 to 12 counts 2.
    EXPECT_DOUBLE_EQ(summary.SinceConnecting().Energy[0], 2);
    EXPECT_DOUBLE_EQ(summary.Today().Energy[0], 35) << "the counter's jump across the reconnection counts for today";
}
