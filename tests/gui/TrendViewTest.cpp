// The trend panel offscreen on a session against the simulated regulator: series get points,
// spans switch, a drag pauses and Follow resumes, repaints come only with new readings,
// legend entries hide series, export and record write their files; in the window, the panel
// comes back after a restart as the user left it.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <fstream>
#include <set>

#include "AppTexts.h"
#include "Clock.h"
#include "ComThread.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "VariableMap.h"
#include "GuiFixture.h"
#include "Synchronize.h"
#include "TrendRaster.h"
#include "TrendView.h"

namespace {

// Session view for tests without windows: only ShowMessage keeps anything, appending its text to
// Messages in call order. Log and progress callbacks are ignored.
class TSilentView : public ISessionView {
public:
    void ShowMessage(TMessageKind, const std::string& AText) override { Messages.push_back(AText); }
    void LogMessage(TKLogType, const std::string&) override {}
    void ProgressStart(const std::string&, int, const std::string&) override {}
    void ProgressAdvance(const std::string&, int) override {}
    void ProgressStop(const std::string&) override {}
    std::vector<std::string> Messages;
};

// Fixture for one offscreen trend panel on its own session. It is driven by Pump instead of the
// window's event loop, so each test decides when polling and ticking happen.
class TrendViewTest : public TGuiTest {
protected:
    // Order matters: the simulated regulator is set up before the session exists. The panel is
    // built on the session and shown at 900 by 420 before Connect, so it sees the readings from
    // the very first poll.
    void StartTrend() {
        UseRegulator("accel=600,start=10:00");
        FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
        FTrend = std::make_unique<TTrendView>(*FSession);
        FTrend->resize(900, 420);
        FTrend->show();
        ASSERT_TRUE(FSession->Connect());
    }
    // Tears down in reverse order of construction: the panel built on the session, then the
    // session, then the base fixture.
    void TearDown() override {
        FTrend.reset();
        FSession.reset();
        TGuiTest::TearDown();
    }
    // The window's loop: synchronised calls, the polling step and the panel's tick.
    bool Pump(const std::function<bool()>& ADone) {
        // Each WaitFor round polls the session, ticks the panel, and only then asks ADone. A
        // condition on paints or samples therefore sees the result of that round's tick.
        return WaitFor([&] {
            FSession->Poll();
            FTrend->Tick();
            return ADone();
        });
    }
    // Pixels of the plot drawn in a series' colour.
    int PixelsOf(QRgb AColour) {
        // Renders at a fixed 800 by 300, whatever the widget's size, so pixel counts do not depend
        // on the window layout.
        const QImage image = FTrend->Render(QSize(800, 300));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xffffff) == (AColour & 0xffffff);
        return n;
    }
    // Finds the panel's child by object name and yields null when no such child of that type
    // exists.
    template <typename T> T* Child(const char* AName) { return FTrend->findChild<T*>(AName); }

    TSilentView FView;
    std::unique_ptr<TProgramSession> FSession;
    std::unique_ptr<TTrendView> FTrend;
};

// Plain RGB values; every comparison against them masks the alpha byte first.
constexpr QRgb SumColour = 0x1f77b4;
constexpr QRgb TandelColour = 0x108d9a;

} // namespace

TEST_F(TrendViewTest, DrawsTheReadingsAndSwitchesSpans) {
    StartTrend();
    // Waits for at least 20 samples of series 0 before drawing, so the 60 s span holds enough
    // points to give more than 10 pixels.
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= 20; }));
    FTrend->SetSpanSeconds(60);
    EXPECT_GT(PixelsOf(SumColour), 10) << "the total grid power is drawn";
    // The titles come back in the panel's series order. The later loop relies on this list to show
    // PowerSum alone.
    const std::vector<std::string> titles = FTrend->SeriesTitles();
    EXPECT_EQ(titles, (std::vector<std::string>{"PowerL1", "PowerL2", "PowerL3", "PowerSum", "PowerTriac1",
                                                "PowerTriac2", "PowerRelais1", "PowerRelais2", "Temp", "Tandel"}));
    // A legend entry hides its series.
    Child<QCheckBox>("CBSeriesPowerSum")->click();
    EXPECT_FALSE(FTrend->SeriesShown("PowerSum"));
    // Zero pixels: hiding must remove the series from the render, not only fade it.
    EXPECT_EQ(PixelsOf(SumColour), 0);
    Child<QCheckBox>("CBSeriesPowerSum")->click();
    EXPECT_GT(PixelsOf(SumColour), 10);

    // Alone, so that no other series covers it where the readings of a wide span meet in one column.
    for (const std::string& title : titles)
        FTrend->SetSeriesShown(title, title == "PowerSum");
    // Each span has a tool button named BUSpan followed by its seconds. Clicking one sets the span
    // and leaves exactly that button checked, as the inner loop checks over all spans.
    for (const int span : TTrendView::Spans()) {
        Child<QToolButton>(("BUSpan" + std::to_string(span)).c_str())->click();
        EXPECT_EQ(FTrend->SpanSeconds(), span);
        for (const int other : TTrendView::Spans())
            EXPECT_EQ(Child<QToolButton>(("BUSpan" + std::to_string(other)).c_str())->isChecked(), other == span);
        // Streaming the span makes a failure name the span whose render lost the series.
        EXPECT_GT(PixelsOf(SumColour), 0) << span;
    }
}

// Runs without Connect: readings are built by hand and added straight to the measurements, so the
// switch between the two outputs sits at a known moment.
TEST_F(TrendViewTest, TandelStripsShowWhenEachOutputRunsOnTandel) {
    // Ten seconds of readings: Tandel drives output 1 in the first half, output 2 in the second.
    FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
    FTrend = std::make_unique<TTrendView>(*FSession);
    // Takes the real block layout of the session's thread and reuses it, so each block keeps its
    // address and size while only its data and time stamp change.
    std::vector<TComCollectionItem> blocks = FSession->Thread().ReadCollectionItems(0);
    // The Tandel item of each output has one byte address. The loop below writes that byte in
    // whichever block covers it.
    const uint32_t td[] = {FSession->Items().Items(OutputItemIndex(okTD, 1))->EffectiveAddress(),
                           FSession->Items().Items(OutputItemIndex(okTD, 2))->EffectiveAddress()};
    // Time stamps are in days, so 20 s is 20/86400 of a day. All readings then lie within the last
    // 20 s and inside the 60 s span.
    const double start = PreciseNow() - 20.0 / 86400;
    for (TComCollectionItem& b : blocks) {
        // Each block carries one reading of zeroed bytes. Only the Tandel bytes are set later, so
        // every other item reads 0.
        b.DataCount = 1;
        b.Data.assign(size_t(b.DataSize), 0);
    }
    // 120 readings at 1/12 s apart cover 10 s. Readings 0 to 59 are the first 5 s, and 60 to 119
    // the second 5 s.
    for (int p = 0; p < 120; ++p) {
        for (TComCollectionItem& b : blocks) {
            b.TimeStamps.assign(1, start + p / 12.0 / 86400);
            for (int n = 0; n < 2; ++n)
                if (td[n] >= b.Address && td[n] < b.Address + uint32_t(b.DataSize))
                    b.Data[td[n] - b.Address] = (p < 60) == (n == 0) ? 1 : 0;
        }
        // Adding all blocks per step makes every block share that step's single time stamp.
        FSession->Measurements().Add(blocks);
    }
    FTrend->SetSpanSeconds(60);
    // Follow puts the newest reading at the right edge, so the 10 s of readings appear near the
    // right of the 60 s window.
    FTrend->Follow();

    auto strips = [&](int& AMiddle) {
        const QImage image = FTrend->Render(QSize(800, 300));
        std::vector<std::pair<int, int>> pixels; // x, y
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == TandelColour)
                    pixels.emplace_back(x, y);
        // Starts left above any x of the 800 px render and right below 0, so that any pixel found
        // replaces both.
        int left = 10000, right = -1;
        for (const auto& [x, y] : pixels) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // The strips run from the first to the last reading. Their horizontal midpoint is where
        // the outputs swap, 5 s into the 10 s.
        AMiddle = (left + right) / 2;
        return pixels;
    };
    int middle = 0;
    const auto pixels = strips(middle);
    ASSERT_FALSE(pixels.empty());
    std::set<int> first, second; // rows of the strips left and right of the middle (the switch)
    for (const auto& [x, y] : pixels)
        if (std::abs(x - middle) > 3)
            (x < middle ? first : second).insert(y);
    // Each lane is three pixel rows high.
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(second.size(), 3u);
    ASSERT_FALSE(first.empty() || second.empty());
    // Rows grow downward in the image, so output 2's smallest row must exceed output 1's largest.
    EXPECT_LT(*first.rbegin(), *second.begin()) << "output 2's lane lies below output 1's";

    Child<QCheckBox>("CBSeriesTandel")->click();
    EXPECT_FALSE(FTrend->SeriesShown("Tandel"));
    // Hiding the Tandel series leaves no pixel in its colour, which is also why strips returns an
    // empty list.
    EXPECT_TRUE(strips(middle).empty());
}

TEST_F(TrendViewTest, DragPausesFollowResumesAndRepaintsFollowNewReadings) {
    StartTrend();
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= 10; }));
    EXPECT_TRUE(FTrend->Following());
    // While following, the Follow button is disabled; it only becomes usable once the view is
    // paused.
    EXPECT_FALSE(Child<QPushButton>("BUFollow")->isEnabled());

    // While following, each tick with new readings repaints once at most.
    QWidget* plot = FTrend->findChild<QWidget*>("PBTrendPlot");
    // The panel counts its own paints. The test compares differences of this counter, never its
    // absolute value.
    long paints = FTrend->Paints();
    int ticks = 0;
    const size_t samples = FSession->History().SampleCount(0);
    ASSERT_TRUE(Pump([&] {
        ++ticks;
        // Needs both five new samples and a paint, so the bound below is checked over a stretch
        // that really had readings.
        return FSession->History().SampleCount(0) >= samples + 5 && FTrend->Paints() > paints;
    }));
    // ticks counts Pump rounds, each of which ticks once. Paints above ticks would mean more than
    // one repaint per tick.
    EXPECT_LE(FTrend->Paints() - paints, ticks);

    // A drag to the right pans into the past and pauses.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 100), plot->mapToGlobal(QPointF(400, 100)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(600, 100), plot->mapToGlobal(QPointF(600, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(600, 100), plot->mapToGlobal(QPointF(600, 100)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &release);
    EXPECT_FALSE(FTrend->Following());
    EXPECT_TRUE(Child<QPushButton>("BUFollow")->isEnabled());

    // Paused: new readings do not repaint the view.
    QApplication::processEvents();
    paints = FTrend->Paints();
    const size_t now = FSession->History().SampleCount(0);
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= now + 5; }));
    QApplication::processEvents();
    // Flushes again, so a repaint queued by the new readings would be counted.
    EXPECT_EQ(FTrend->Paints(), paints);

    // Clicking Follow resumes at once; the wait then needs a paint that comes from new readings
    // after resuming.
    Child<QPushButton>("BUFollow")->click();
    EXPECT_TRUE(FTrend->Following());
    ASSERT_TRUE(Pump([&] { return FTrend->Paints() > paints; }));
}

TEST_F(TrendViewTest, AWideSpanRepaintsAboutOnceASecondNotEveryTick) {
    StartTrend();
    // Sets a day-long span before any readings arrive, so every tick below is measured under the
    // wide span.
    FTrend->SetSpanSeconds(24 * 3600);
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= 5; }));
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const long paints = FTrend->Paints();
    int ticksWithReadings = 0;
    // The session's history revision changes when readings are added. Comparing it per round
    // counts ticks that actually brought readings.
    uint64_t revision = FSession->HistoryRevision();
    ASSERT_TRUE(Pump([&] {
        QApplication::processEvents();
        if (FSession->HistoryRevision() != revision) {
            revision = FSession->HistoryRevision();
            ++ticksWithReadings;
        }
        // Ends only after at least 20 ticks with readings and at least 1.5 s. A paint per reading
        // would then clearly exceed the per-second bound.
        return ticksWithReadings >= 20 && clock.elapsed() >= 1500;
    }));
    QApplication::processEvents();
    // A pixel column of a day is over a minute: only the once-a-second repaint is due.
    EXPECT_GE(FTrend->Paints() - paints, 1);
    // Allows one paint per whole second elapsed plus one. For example, 1600 ms allows at most 2
    // paints against 20 or more ticks with readings.
    EXPECT_LE(FTrend->Paints() - paints, clock.elapsed() / 1000 + 1);
}

TEST_F(TrendViewTest, RecordsAndExportsTheVisibleRange) {
    StartTrend();
    const QString folder = FDir->path();
    // Redirects where recordings are written: the hook returns the test's temporary folder instead
    // of asking.
    FTrend->SaveFolder = [&] { return folder; };
    Child<QPushButton>("BURecord")->click();
    ASSERT_TRUE(FSession->Recorder().Recording());
    // While recording, the same button shows the stop text, so a second click on it ends the
    // recording.
    EXPECT_EQ(Child<QPushButton>("BURecord")->text().toStdString(), MsgTrendStopRecord.Get());
    // Records at least five rows so the file has real content before it is closed.
    ASSERT_TRUE(Pump([&] { return FSession->Recorder().Rows() >= 5; }));
    Child<QPushButton>("BURecord")->click();
    EXPECT_FALSE(FSession->Recorder().Recording());
    // Exactly one recording file named trellion- followed by anything, with a .csv extension, is
    // created by one start and stop.
    const QStringList records = QDir(folder).entryList({"trellion-*.csv"});
    ASSERT_EQ(records.size(), 1);

    const QString csv = folder + "/view.csv";
    const QString png = folder + "/view.png";
    // Stands in for the file dialog: a filter mentioning png gets the image path, any other gets
    // the CSV path.
    FTrend->AskFile = [&](const QString& AFilter) { return AFilter.contains("png") ? png : csv; };
    Child<QPushButton>("BUExportCsv")->click();
    Child<QPushButton>("BUExportPng")->click();
    std::ifstream in(csv.toStdString());
    std::string header, row;
    ASSERT_TRUE(std::getline(in, header));
    // rfind with position 0 can only match at the start, so this is a prefix test on the header.
    EXPECT_EQ(header.rfind("time,PowerL1 [W],", 0), 0u);
    ASSERT_TRUE(std::getline(in, row)) << "the visible range holds readings";
    // The same number of commas in the first row as in the header means every column has a value
    // cell.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','));
    EXPECT_FALSE(QImage(png).isNull());
}

// Runs on the whole window rather than the panel fixture, because it needs a restart that saves
// and restores the dock.
TEST_F(TGuiTest, TheTrendPanelComesBackAsTheUserLeftIt) {
    Start();
    QApplication::processEvents(); // start-up's last steps
    // The lookups are lambdas because each Start creates a new form. Pointers taken before a
    // restart would refer to the old window.
    auto dock = [&] { return FForm->findChild<QDockWidget*>("DKTrend"); };
    auto action = [&] { return FForm->findChild<QAction*>("ACTrend"); };
    auto trend = [&](const char* AName) { return FForm->Trend().findChild<QAbstractButton*>(AName); };
    EXPECT_FALSE(dock()->isVisible()) << "hidden on the first start";

    action()->trigger();
    ASSERT_TRUE(dock()->isVisible());
    // Gives the dock a chosen height of 330 px; the height actually laid out is read back after
    // processing events.
    FForm->resizeDocks({dock()}, {330}, Qt::Vertical);
    QApplication::processEvents();
    const int height = dock()->height();
    trend("BUSpan3600")->click();
    trend("CBSeriesTemp")->click();
    // Closing the form writes the settings that the next Start reads back.
    CloseForm();

    Start();
    // The dock comes back after start-up has finished, so the test waits for it rather than
    // checking at once.
    ASSERT_TRUE(WaitFor([&] { return dock()->isVisible(); }));
    QApplication::processEvents();
    // Allows 2 px of difference for the dock layout after a restart.
    EXPECT_NEAR(dock()->height(), height, 2);
    EXPECT_TRUE(action()->isChecked());
    EXPECT_EQ(FForm->Trend().SpanSeconds(), 3600);
    EXPECT_FALSE(FForm->Trend().SeriesShown("Temp"));
    EXPECT_TRUE(FForm->Trend().SeriesShown("PowerL1"));

    // Hidden at exit: hidden at the next start, and shown again at the height it had.
    action()->trigger();
    EXPECT_FALSE(dock()->isVisible());
    CloseForm();
    Start();
    // Lets queued start-up steps run before checking that the dock stayed hidden.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(dock()->isVisible());
    action()->trigger();
    ASSERT_TRUE(dock()->isVisible());
    QApplication::processEvents();
    // Shown again by the action, the dock takes the height saved before it was hidden, not a
    // default.
    EXPECT_NEAR(dock()->height(), height, 2);
}

TEST(TrendRaster, EachPixelShowsTheTopSeriesAndLinesCoverTheColumnsTheyCross) {
    TTrendRaster raster;
    // Sets up the same 6 by 10 area as the image below, with three series painted in the colours
    // passed to Paint, in that order.
    raster.Reset(6, 10, 3);
    // Column 0: series 0 under two runs of later series; column 1: series 0 under series 1.
    raster.Cover(0, 0, 0, 8.9);
    // In column 0, series 1 on rows 5 and 6 and series 2 on rows 1 and 2 sit above series 0, so a
    // higher series index wins a pixel.
    raster.Cover(1, 0, 5, 6.5);
    raster.Cover(2, 0, 1.2, 2);
    raster.Cover(0, 1, 2, 8);
    raster.Cover(1, 1, 4.5, 5.2);
    raster.Cover(1, 1, -3, -1); // outside the area: dropped
    // Three rows down per column from the middle of column 2 to the middle of column 5.
    raster.Line(2, 2.5, 0.5, 5.5, 9.5);
    QImage image(6, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One colour per series index: red for series 0, blue for 1, green for 2. Any other pixel maps
    // to a question mark and fails the row.
    raster.Paint(image, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0)});
    const char* expected[] = {
        // x 012345
        "r.g... ", "g.g... ", "grgg.. ", "rr.g.. ", "rb.g.. ",
        "bb.gg. ", "br..g. ", "rr..g. ", "rr..gg ", ".....g ",
    };
    for (int y = 0; y < 10; ++y) {
        std::string row;
        for (int x = 0; x < 6; ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            row += p == 0xff0000 ? 'r' : p == 0x0000ff ? 'b' : p == 0x008000 ? 'g' : p == 0xffffff ? '.' : '?';
        }
        // The expected strings end in a space, so a space is appended before comparing.
        EXPECT_EQ(row + " ", expected[y]) << "row " << y;
    }
}
