// The trend panel offscreen on a session against the simulated regulator: series get points,
// spans switch, a drag pauses and Follow resumes, repaints come only with new readings,
// legend entries hide series, export and record write their files.
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <fstream>

#include "AppTexts.h"
#include "GuiFixture.h"
#include "Synchronize.h"
#include "TrendView.h"

namespace {

class TSilentView : public ISessionView {
public:
    void ShowMessage(TMessageKind, const std::string& AText) override { Messages.push_back(AText); }
    void LogMessage(TKLogType, const std::string&) override {}
    void ProgressStart(const std::string&, int, const std::string&) override {}
    void ProgressAdvance(const std::string&, int) override {}
    void ProgressStop(const std::string&) override {}
    std::vector<std::string> Messages;
};

class TrendViewTest : public TGuiTest {
protected:
    void StartTrend() {
        UseRegulator("accel=600,start=10:00");
        FSession = std::make_unique<TProgramSession>(FView, FERROLINK_PATH);
        FTrend = std::make_unique<TTrendView>(*FSession);
        FTrend->resize(900, 420);
        FTrend->show();
        ASSERT_TRUE(FSession->Connect());
    }
    void TearDown() override {
        FTrend.reset();
        FSession.reset();
        TGuiTest::TearDown();
    }
    // The window's loop: synchronised calls, the polling step and the panel's tick.
    bool Pump(const std::function<bool()>& ADone) {
        return WaitFor([&] {
            FSession->Poll();
            FTrend->Tick();
            return ADone();
        });
    }
    // Pixels of the plot drawn in a series' colour.
    int PixelsOf(QRgb AColour) {
        const QImage image = FTrend->Render(QSize(800, 300));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xffffff) == (AColour & 0xffffff);
        return n;
    }
    template <typename T> T* Child(const char* AName) { return FTrend->findChild<T*>(AName); }

    TSilentView FView;
    std::unique_ptr<TProgramSession> FSession;
    std::unique_ptr<TTrendView> FTrend;
};

constexpr QRgb SumColour = 0x1f77b4;

} // namespace

TEST_F(TrendViewTest, DrawsTheReadingsAndSwitchesSpans) {
    StartTrend();
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= 20; }));
    FTrend->SetSpanSeconds(60);
    EXPECT_GT(PixelsOf(SumColour), 10) << "the total grid power is drawn";
    const std::vector<std::string> titles = FTrend->SeriesTitles();
    EXPECT_EQ(titles, (std::vector<std::string>{"PowerL1", "PowerL2", "PowerL3", "PowerSum", "PowerTriac1",
                                                "PowerTriac2", "PowerRelais1", "PowerRelais2", "Temp"}));
    // A legend entry hides its series.
    Child<QCheckBox>("CBSeriesPowerSum")->click();
    EXPECT_FALSE(FTrend->SeriesShown("PowerSum"));
    EXPECT_EQ(PixelsOf(SumColour), 0);
    Child<QCheckBox>("CBSeriesPowerSum")->click();
    EXPECT_GT(PixelsOf(SumColour), 10);

    // Alone, so that no other series covers it where the readings of a wide span meet in one column.
    for (const std::string& title : titles)
        FTrend->SetSeriesShown(title, title == "PowerSum");
    for (const int span : TTrendView::Spans()) {
        Child<QToolButton>(("BUSpan" + std::to_string(span)).c_str())->click();
        EXPECT_EQ(FTrend->SpanSeconds(), span);
        for (const int other : TTrendView::Spans())
            EXPECT_EQ(Child<QToolButton>(("BUSpan" + std::to_string(other)).c_str())->isChecked(), other == span);
        EXPECT_GT(PixelsOf(SumColour), 0) << span;
    }
}

TEST_F(TrendViewTest, DragPausesFollowResumesAndRepaintsFollowNewReadings) {
    StartTrend();
    ASSERT_TRUE(Pump([&] { return FSession->History().SampleCount(0) >= 10; }));
    EXPECT_TRUE(FTrend->Following());
    EXPECT_FALSE(Child<QPushButton>("BUFollow")->isEnabled());

    // While following, each tick with new readings repaints once at most.
    QWidget* plot = FTrend->findChild<QWidget*>("PBTrendPlot");
    long paints = FTrend->Paints();
    int ticks = 0;
    const size_t samples = FSession->History().SampleCount(0);
    ASSERT_TRUE(Pump([&] {
        ++ticks;
        return FSession->History().SampleCount(0) >= samples + 5 && FTrend->Paints() > paints;
    }));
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
    EXPECT_EQ(FTrend->Paints(), paints);

    Child<QPushButton>("BUFollow")->click();
    EXPECT_TRUE(FTrend->Following());
    ASSERT_TRUE(Pump([&] { return FTrend->Paints() > paints; }));
}

TEST_F(TrendViewTest, RecordsAndExportsTheVisibleRange) {
    StartTrend();
    const QString folder = FDir->path();
    FTrend->SaveFolder = [&] { return folder; };
    Child<QPushButton>("BURecord")->click();
    ASSERT_TRUE(FSession->Recorder().Recording());
    EXPECT_EQ(Child<QPushButton>("BURecord")->text().toStdString(), MsgTrendStopRecord.Get());
    ASSERT_TRUE(Pump([&] { return FSession->Recorder().Rows() >= 5; }));
    Child<QPushButton>("BURecord")->click();
    EXPECT_FALSE(FSession->Recorder().Recording());
    const QStringList records = QDir(folder).entryList({"trellion-*.csv"});
    ASSERT_EQ(records.size(), 1);

    const QString csv = folder + "/view.csv";
    const QString png = folder + "/view.png";
    FTrend->AskFile = [&](const QString& AFilter) { return AFilter.contains("png") ? png : csv; };
    Child<QPushButton>("BUExportCsv")->click();
    Child<QPushButton>("BUExportPng")->click();
    std::ifstream in(csv.toStdString());
    std::string header, row;
    ASSERT_TRUE(std::getline(in, header));
    EXPECT_EQ(header.rfind("time,PowerL1 [W],", 0), 0u);
    ASSERT_TRUE(std::getline(in, row)) << "the visible range holds readings";
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','));
    EXPECT_FALSE(QImage(png).isNull());
}
