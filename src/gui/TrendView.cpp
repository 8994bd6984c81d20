/*
 * Holds the trend panel: TTrendPlot paints measured power and temperature from the session's
 * history, and TTrendView places span buttons, follow, record and export buttons, a legend and a
 * summary around it. Each paint asks the history for one column of minimum and maximum per device
 * pixel. It scales two axes from what is visible, draws grid and series into an off-screen image
 * through TTrendRaster, then adds a strip per output, the labels and a crosshair. Dragging and the
 * wheel change the plot's Span and End and stop following; OnViewChanged lets the panel update its
 * buttons. The panel's Tick repaints a following plot when the history's revision changes, at a
 * limited rate.
 */
#include "TrendView.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AppTexts.h"
#include "Clock.h"
#include "MessageBox.h"
#include "ProgramSession.h"
#include "TimeText.h"
#include "TrendBands.h"
#include "TrendRaster.h"
#include "VariableMap.h"

namespace {

// Also the index into the per-axis range arrays in Draw.
enum TAxis { axPower, axTemperature };

// What the trend draws: the measured value (by its map position), its colour and axis.
struct TSeries {
    // A map position; a series appears only when the session's measurement columns contain it.
    int Item;
    QColor Colour;
    TAxis Axis;
};

// The table's positions index FShown, FDrawn and FColours, and Draw takes position 3 + n as output
// n's power series, so the four output rows must stay at positions 4 to 7 in output order. Later
// rows are drawn over earlier ones.
const std::vector<TSeries>& SeriesTable() {
    static const std::vector<TSeries> table = {
        {FIndPowerL1, QColor(0x8c, 0x56, 0x4b), axPower},
        {FIndPowerL2, QColor(0x30, 0x30, 0x30), axPower},
        {FIndPowerL3, QColor(0x7f, 0x7f, 0x7f), axPower},
        {FIndPowerSum, QColor(0x1f, 0x77, 0xb4), axPower},
        {OutputItemIndex(okActPower, 1), QColor(0xd6, 0x27, 0x28), axPower},
        {OutputItemIndex(okActPower, 2), QColor(0xff, 0x7f, 0x0e), axPower},
        {OutputItemIndex(okActPower, 3), QColor(0x2c, 0xa0, 0x2c), axPower},
        {OutputItemIndex(okActPower, 4), QColor(0x94, 0x67, 0xbd), axPower},
        {FIndTemp, QColor(0xe3, 0x77, 0xc2), axTemperature},
    };
    return table;
}

// Column of a measured value; -1 when it is not one.
int ColumnOfItem(const std::vector<TMeasurementColumn>& AColumns, int AItem) {
    // The first column with the item wins.
    for (size_t c = 0; c < AColumns.size(); ++c)
        if (AColumns[c].Item == AItem)
            return static_cast<int>(c);
    return -1;
}

// A pleasant step for about ATicks divisions of ARange (1, 2 or 5 times a power of ten).
double NiceStep(double ARange, int ATicks) {
    // With a range of 1000 and 6 ticks, raw is 166.7 and the power is 100; 1 × 100 is too small
    // and 2 × 100 fits, giving 200. A tick count below 1 counts as 1, and a zero range falls back
    // to a step of 1e-9.
    const double raw = ARange / std::max(ATicks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

// The Tandel strips and their legend entry, the same for every output (the lane tells which).
const QColor TandelColour(0x10, 0x8d, 0x9a);
// A lane of strips per output: power (3 px), Tandel (3 px), a pixel between lanes.
constexpr int LaneHeight = 7;
// The legend entry of the Tandel strips: a name, the same in every language.
constexpr const char* TandelEntry = "Tandel";

} // namespace

// The painted plot. Draws one column of minimum and maximum per pixel from the history.
class TTrendPlot : public QWidget {
public:
    TTrendPlot(TProgramSession& ASession, QWidget* AParent) : QWidget(AParent), FSession(ASession) {
        // Mouse tracking delivers moves without a button pressed, which the crosshair needs. The
        // paint is opaque because Draw fills the whole rect first.
        setMouseTracking(true);
        setMinimumSize(320, 160);
        setAttribute(Qt::WA_OpaquePaintEvent);
        const auto& columns = FSession.Measurements().Columns();
        // Series missing from the columns start hidden and never get a legend box.
        for (const TSeries& s : SeriesTable())
            FShown.push_back(ColumnOfItem(columns, s.Item) >= 0);
    }

    // Ten minutes by default; the wheel and SetSpanSeconds keep it between 10 s and the history's
    // span.
    double Span = 600 * 1000.0; // ms
    // Read only while Following is false; while following, the right edge comes from ViewEnd.
    double End = 0;             // ms, the right edge while paused
    bool Following = true;
    std::vector<bool> FShown;   // by SeriesTable position
    bool TandelShown = true;
    long Paints = 0;

    double ViewEnd() const {
        if (!Following)
            return End;
        // Just past the newest reading, so that it is inside the span.
        const double last = FSession.History().LastTime();
        // Before any reading exists, the right edge is the current clock in Unix milliseconds.
        return last > 0 ? last + 1 : PreciseToUnixMs(PreciseNow());
    }

    void Draw(QPainter& APainter, const QRect& ABounds) const;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Draw(painter, rect());
        ++Paints;
    }
    void mousePressEvent(QMouseEvent* AEvent) override {
        // A drag pans relative to the press: the start point and the view end at that moment are
        // the anchors.
        FDragX = AEvent->position().x();
        FDragEnd = ViewEnd();
    }
    void mouseMoveEvent(QMouseEvent* AEvent) override {
        FMouseX = AEvent->position().x();
        if (AEvent->buttons() & Qt::LeftButton) {
            // Dragging pans the view and stops following.
            const double perPixel = Span / std::max(1, PlotRect(rect()).width());
            Following = false;
            // With Span 600 s over a 600-pixel plot (1000 ms per pixel), dragging 50 pixels to the
            // right moves the end 50 s earlier.
            End = FDragEnd - (AEvent->position().x() - FDragX) * perPixel;
            if (OnViewChanged)
                OnViewChanged();
        }
        update();
    }
    void leaveEvent(QEvent*) override {
        // -1 lies left of any plot, so the crosshair disappears.
        FMouseX = -1;
        update();
    }
    void wheelEvent(QWheelEvent* AEvent) override {
        // Zooms around the time under the mouse and stops following.
        const QRect plot = PlotRect(rect());
        const double end = ViewEnd();
        // x is the fraction of the plot under the cursor and at is the time there. The new End
        // keeps that time at the same fraction: with Span 600 s, end T and x 0.5, at is T − 300 s,
        // and a step up gives Span 480 s and End T − 60 s. A delta of 0 or less zooms out.
        const double x = std::clamp((AEvent->position().x() - plot.left()) / std::max(1, plot.width()), 0.0, 1.0);
        const double at = end - Span + x * Span;
        const double factor = AEvent->angleDelta().y() > 0 ? 0.8 : 1.25;
        Span = std::clamp(Span * factor, 10 * 1000.0, TMeasurementHistory::Span);
        Following = false;
        End = at + (1 - x) * Span;
        if (OnViewChanged)
            OnViewChanged();
        update();
    }

public:
    std::function<void()> OnViewChanged;

private:
    // Under the plot: the strips' lanes, then the time labels.
    static QRect PlotRect(const QRect& ABounds) {
        // 56 pixels on the left for power labels, 48 on the right for temperature labels, 8 on
        // top. The bottom holds one 7-pixel lane per output plus 22 pixels for time labels.
        return ABounds.adjusted(56, 8, -48, -(MapOutputCount * LaneHeight + 22));
    }

    TProgramSession& FSession;
    double FMouseX = -1;
    double FDragX = 0;
    double FDragEnd = 0;
    // Kept between paints so that a repaint allocates nothing.
    mutable std::vector<std::vector<TMeasurementHistory::TColumn>> FDrawn; // by SeriesTable position
    mutable std::vector<std::vector<TMeasurementHistory::TColumn>> FBandDrawn; // by TrendBands position
    // Recreated only when the pixel size or the device pixel ratio changes.
    mutable QImage FCanvas;
    mutable TTrendRaster FRaster;
    // Filled from the table on the first paint and kept afterwards.
    mutable std::vector<QRgb> FColours;
};

// Also used by Render for exports, where ABounds need not be the widget's rect.
void TTrendPlot::Draw(QPainter& APainter, const QRect& ABounds) const {
    const QColor base = palette().color(QPalette::Base);
    APainter.fillRect(ABounds, base);
    const QRect plot = PlotRect(ABounds);
    // A plot under 10 pixels either way shows only the background.
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const TMeasurementHistory& history = FSession.History();
    const auto& columns = FSession.Measurements().Columns();
    const double end = ViewEnd(), start = end - Span;
    const int width = plot.width();
    // The series are drawn in device pixels, one column each.
    const double ratio = APainter.device() ? APainter.device()->devicePixelRatio() : 1.0;
    const int pixels = std::max(1, static_cast<int>(std::lround(width * ratio)));
    const int rows = std::max(1, static_cast<int>(std::lround(plot.height() * ratio)));

    // Ranges of both axes over what is shown; power always includes 0.
    double lo[2] = {0, 1e300}, hi[2] = {0, -1e300};
    FDrawn.resize(SeriesTable().size());
    for (size_t s = 0; s < SeriesTable().size(); ++s) {
        const int column = ColumnOfItem(columns, SeriesTable()[s].Item);
        FDrawn[s].clear();
        // Hidden or missing series keep an empty FDrawn, which leaves them out of the ranges and
        // the raster.
        if (column < 0 || !FShown[s])
            continue;
        history.Columns(column, start, end, pixels, FDrawn[s]);
        const int axis = SeriesTable()[s].Axis;
        for (const auto& c : FDrawn[s])
            if (c.Valid) {
                lo[axis] = std::min<double>(lo[axis], c.Min);
                hi[axis] = std::max<double>(hi[axis], c.Max);
            }
    }
    for (int a = 0; a < 2; ++a) {
        // An axis left inverted, with no valid reading, gets a fixed default range.
        if (lo[a] > hi[a]) {
            lo[a] = 0;
            hi[a] = a == axPower ? 1000 : 50;
        }
        // A flat range widens by 1 each way before the 5% padding: power without readings goes
        // from 0..0 to -1..1, then to -1.1..1.1.
        if (hi[a] - lo[a] < 1) {
            lo[a] -= 1;
            hi[a] += 1;
        }
        const double pad = (hi[a] - lo[a]) * 0.05;
        lo[a] -= pad;
        hi[a] += pad;
    }
    // Maps a value to a widget y, with hi at the plot's top and lo at its bottom.
    auto y = [&](int AAxis, double AValue) {
        return plot.top() + (hi[AAxis] - AValue) / (hi[AAxis] - lo[AAxis]) * plot.height();
    };

    // The plot's own image: background and grid, then the series written into its pixels.
    if (FCanvas.size() != QSize(pixels, rows) || FCanvas.devicePixelRatio() != ratio) {
        FCanvas = QImage(pixels, rows, QImage::Format_RGB32);
        FCanvas.setDevicePixelRatio(ratio);
    }
    FCanvas.fill(base);
    QPainter grid(&FCanvas);
    // The canvas carries the device pixel ratio, so after the translation the grid painter takes
    // the same logical widget coordinates as APainter.
    grid.translate(-plot.topLeft());

    // Grid and axes.
    const QColor text = palette().color(QPalette::Text);
    const double step = NiceStep(hi[axPower] - lo[axPower], 6);
    APainter.setFont(font());
    APainter.setPen(text);
    // Grid lines and watt labels at multiples of the power step; the zero line is darker.
    // Temperature gets labels on the right only.
    for (double v = std::ceil(lo[axPower] / step) * step; v <= hi[axPower]; v += step) {
        const double yy = y(axPower, v);
        grid.setPen(v == 0 ? QColor(150, 150, 150) : QColor(225, 225, 225));
        grid.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
        APainter.drawText(QRectF(0, yy - 8, plot.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(v) + " W");
    }
    const double tstep = NiceStep(hi[axTemperature] - lo[axTemperature], 6);
    for (double v = std::ceil(lo[axTemperature] / tstep) * tstep; v <= hi[axTemperature]; v += tstep)
        APainter.drawText(QRectF(plot.right() + 4, y(axTemperature, v) - 8, 44, 16), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(v) + " °C");
    // Time labels: local clock times at round clock steps.
    double secondsStep = 12 * 3600;
    // Takes the smallest step giving at most 8 intervals in the span: 600 s gives 120 s, 24 h
    // gives 3 h, and anything over 48 h keeps 12 h.
    for (const double s : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600})
        if (Span / 1000 / s <= 8) {
            secondsStep = s;
            break;
        }
    // Ticks are aligned to local midnight: for a start at 10:03:20 with a 120 s step, the offset
    // of 36200 s rounds up to 36240 s, giving a first tick at 10:04:00.
    const double offsetMs = start - LocalMidnightMs(start);
    grid.setPen(QColor(225, 225, 225));
    for (double t = start - offsetMs + std::ceil(offsetMs / 1000 / secondsStep) * secondsStep * 1000; t <= end;
         t += secondsStep * 1000) {
        const double x = plot.left() + (t - start) / Span * width;
        grid.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const std::string iso = IsoLocalTime(t);
        APainter.drawText(QRectF(x - 40, plot.bottom() + 4 + MapOutputCount * LaneHeight, 80, 16), Qt::AlignCenter,
                          QString::fromStdString(iso.substr(11, secondsStep < 60 ? 8 : 5)));
    }
    // Painting on the canvas must end before TTrendRaster writes its pixels directly and before
    // the canvas is drawn.
    grid.end();

    // Strips under the plot, a lane per output: while it draws power (in its colour), and while
    // Tandel has switched it on.
    FBandDrawn.resize(TrendBands().size());
    for (size_t b = 0; b < TrendBands().size(); ++b) {
        const TTrendBand& band = TrendBands()[b];
        // Output n's power strip follows the legend box of series 3 + n; the Tandel strips follow
        // the Tandel box.
        const size_t series = static_cast<size_t>(3 + band.Output);
        const int column = ColumnOfItem(columns, band.Item);
        if (column < 0 || !(band.Kind == bkTandel ? TandelShown : FShown[series]))
            continue;
        history.Columns(column, start, end, pixels, FBandDrawn[b]);
        // Lanes are stacked 7 pixels apart, with the Tandel strip 3 pixels lower: output 2's
        // Tandel strip starts 12 pixels below the plot.
        const double top = plot.bottom() + 2 + (band.Output - 1) * LaneHeight + (band.Kind == bkTandel ? 3 : 0);
        const QColor colour = band.Kind == bkTandel ? TandelColour : SeriesTable()[series].Colour;
        // A state holds from its reading to the next one (a line joins them): columns without a
        // reading between take the one before. One rectangle per run of active columns.
        const auto& drawn = FBandDrawn[b];
        int from = -1, previous = -1;
        // Closes the current run of active columns at ATo (exclusive) as one rectangle, converting
        // device columns back to logical pixels.
        auto flush = [&](int ATo) {
            if (from >= 0)
                APainter.fillRect(QRectF(plot.left() + from / ratio, top, (ATo - from) / ratio, 3), colour);
            from = -1;
        };
        for (int i = 0; i < pixels; ++i) {
            const auto& c = drawn[static_cast<size_t>(i)];
            // Columns without a valid reading are skipped, so the state carries over them.
            if (!c.Valid)
                continue;
            const bool on = BandActive(band.Kind, c.Min, c.Max);
            // A column not joined to the one before marks a gap: a run ends one column past the
            // last valid one. Columns 0..4 on, 5..9 invalid and 10 unjoined give a rectangle over
            // columns 0 to 4.
            if (!c.Joined)
                flush(previous + 1);
            if (on && from < 0)
                from = i;
            else if (!on && from >= 0)
                flush(i);
            previous = i;
        }
        flush(previous + 1);
    }

    // The series: per column a stroke from minimum to maximum, joined to the column before
    // unless a gap lies between; in canvas pixels.
    FRaster.Reset(pixels, rows, static_cast<int>(SeriesTable().size()));
    for (size_t s = 0; s < SeriesTable().size(); ++s) {
        if (FDrawn[s].empty())
            continue;
        const int series = static_cast<int>(s);
        const int axis = SeriesTable()[s].Axis;
        // Rows are counted from the canvas's top, in device pixels.
        const double scale = rows / (hi[axis] - lo[axis]);
        double previousMid = 0, previousX = 0;
        for (int i = 0; i < pixels; ++i) {
            const auto& c = FDrawn[s][static_cast<size_t>(i)];
            if (!c.Valid)
                continue;
            // The column's centre, from which the joining lines start and end.
            const double x = i + 0.5;
            const double top = (hi[axis] - c.Max) * scale, bottom = (hi[axis] - c.Min) * scale;
            FRaster.Cover(series, i, top, bottom);
            const double mid = (top + bottom) / 2;
            // A joined column gets a line from the previous column's centre, so a steep change is
            // drawn without a gap. An isolated reading less than a pixel tall gets a horizontal
            // stroke reaching into the neighbouring columns.
            if (c.Joined)
                FRaster.Line(series, previousX, previousMid, x, mid);
            else if (bottom - top < 1)
                FRaster.Line(series, x - ratio, mid, x + ratio, mid); // a reading on its own stays visible
            previousX = x;
            previousMid = mid;
        }
    }
    if (FColours.empty())
        for (const TSeries& s : SeriesTable())
            FColours.push_back(s.Colour.rgb());
    FRaster.Paint(FCanvas, FColours);
    APainter.drawImage(plot.topLeft(), FCanvas);
    APainter.setPen(text);
    APainter.drawRect(plot);

    // Crosshair with the values under the mouse.
    if (FMouseX >= plot.left() && FMouseX <= plot.right() && ABounds == rect()) {
        // The time under the mouse, at the same scale as the time labels.
        const double t = start + (FMouseX - plot.left()) / width * Span;
        APainter.setPen(QPen(text, 1, Qt::DashLine));
        APainter.drawLine(QPointF(FMouseX, plot.top()), QPointF(FMouseX, plot.bottom()));
        QStringList rows{QString::fromStdString(IsoLocalTime(t).substr(11, 12))};
        for (size_t s = 0; s < SeriesTable().size(); ++s) {
            const int column = ColumnOfItem(columns, SeriesTable()[s].Item);
            double value = 0;
            // Readings count if they lie within two columns' time of the cursor: 2000 ms for 600 s
            // over 600 pixels.
            if (column >= 0 && FShown[s] && history.ValueAt(column, t, Span / width * 2, value))
                rows << QString::fromStdString(columns[static_cast<size_t>(column)].Title + " " +
                                               PlainNumber(value, columns[static_cast<size_t>(column)].Decimals) + " " +
                                               columns[static_cast<size_t>(column)].Units);
        }
        const QFontMetrics metrics(font());
        int w = 0;
        for (const QString& r : rows)
            w = std::max(w, metrics.horizontalAdvance(r));
        const int h = metrics.height() * static_cast<int>(rows.size()) + 6;
        QRectF box(FMouseX + 8, plot.top() + 4, w + 10, h);
        // A box that would pass the plot's right edge moves to the left of the cursor.
        if (box.right() > plot.right())
            box.moveRight(FMouseX - 8);
        APainter.fillRect(box, QColor(255, 255, 240, 230));
        APainter.setPen(text);
        APainter.drawRect(box);
        APainter.drawText(box.adjusted(5, 3, -5, -3), Qt::AlignLeft | Qt::AlignTop, rows.join('\n'));
    }
}

// Seconds, in the same order as the button names in the constructor.
const std::vector<int>& TTrendView::Spans() {
    static const std::vector<int> spans = {60, 600, 3600, 6 * 3600, 24 * 3600};
    return spans;
}

TTrendView::TTrendView(TProgramSession& ASession, QWidget* AParent) : QWidget(AParent), FSession(ASession) {
    setObjectName("PNTrend");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    const char* spanNames[] = {"1 min", "10 min", "1 h", "6 h", "24 h"};
    for (size_t i = 0; i < Spans().size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("BUSpan%1").arg(Spans()[i]));
        button->setText(spanNames[i]);
        button->setCheckable(true);
        const int seconds = Spans()[i];
        // The span is captured by value, one per button.
        connect(button, &QToolButton::clicked, this, [this, seconds] { SetSpanSeconds(seconds); });
        bar->addWidget(button);
        FSpanButtons.push_back(button);
    }
    FFollow = new QPushButton(QString::fromStdString(MsgTrendFollow.Get()), this);
    FFollow->setObjectName("BUFollow");
    connect(FFollow, &QPushButton::clicked, this, [this] { Follow(); });
    bar->addWidget(FFollow);
    bar->addStretch();
    FRecord = new QPushButton(this);
    FRecord->setObjectName("BURecord");
    bar->addWidget(FRecord);
    auto* png = FPng = new QPushButton(QString::fromStdString(MsgTrendExportPng.Get()), this);
    png->setObjectName("BUExportPng");
    bar->addWidget(png);
    auto* csv = FCsv = new QPushButton(QString::fromStdString(MsgTrendExportCsv.Get()), this);
    csv->setObjectName("BUExportCsv");
    bar->addWidget(csv);
    layout->addLayout(bar);
    // With no SaveFolder, recording uses the bare file name, relative to the working folder.
    connect(FRecord, &QPushButton::clicked, this, [this] { ToggleRecord(SaveFolder ? SaveFolder() : QString()); });
    // AskFile, when set, replaces the save dialog; an empty answer means nothing is exported.
    auto ask = [this](const QString& AFilter) {
        return AskFile ? AskFile(AFilter)
                       : QFileDialog::getSaveFileName(this, QString(), SaveFolder ? SaveFolder() : QString(), AFilter);
    };
    connect(png, &QPushButton::clicked, this, [this, ask] {
        if (const QString file = ask("PNG (*.png)"); !file.isEmpty())
            ExportPng(file);
    });
    connect(csv, &QPushButton::clicked, this, [this, ask] {
        if (const QString file = ask("CSV (*.csv)"); !file.isEmpty())
            ExportCsv(file);
    });

    FPlot = new TTrendPlot(ASession, this);
    FPlot->setObjectName("PBTrendPlot");
    // Dragging and zooming update the span buttons and enable Follow.
    FPlot->OnViewChanged = [this] { UpdateControls(); };
    layout->addWidget(FPlot, 1);

    auto* legend = new QHBoxLayout;
    const auto& columns = FSession.Measurements().Columns();
    // The legend holds only series present in the columns, followed by the Tandel box;
    // SeriesTitles and the settings use its order and texts.
    for (size_t s = 0; s < SeriesTable().size(); ++s) {
        const int column = ColumnOfItem(columns, SeriesTable()[s].Item);
        if (column < 0)
            continue;
        auto* box = new QCheckBox(QString::fromStdString(columns[static_cast<size_t>(column)].Title), this);
        box->setObjectName("CBSeries" + box->text());
        box->setChecked(true);
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, SeriesTable()[s].Colour);
        box->setPalette(p);
        // s is the series' table position, the index into FShown.
        connect(box, &QCheckBox::toggled, this, [this, s](bool AOn) {
            FPlot->FShown[s] = AOn;
            FPlot->update();
        });
        legend->addWidget(box);
        FLegend.push_back(box);
    }
    // Not translated: the same name in every language.
    auto* tandel = new QCheckBox(TandelEntry, this);
    tandel->setObjectName(QString("CBSeries") + TandelEntry);
    tandel->setChecked(true);
    QPalette p = tandel->palette();
    p.setColor(QPalette::WindowText, TandelColour);
    tandel->setPalette(p);
    connect(tandel, &QCheckBox::toggled, this, [this](bool AOn) {
        FPlot->TandelShown = AOn;
        FPlot->update();
    });
    legend->addWidget(tandel);
    FLegend.push_back(tandel);
    legend->addStretch();
    layout->addLayout(legend);
    FSummary = new QLabel(this);
    FSummary->setObjectName("LBTrendSummary");
    FSummary->setWordWrap(true);
    FSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FSummary);
    UpdateControls();
}

void TTrendView::UpdateControls() {
    for (size_t i = 0; i < FSpanButtons.size(); ++i)
        FSpanButtons[i]->setChecked(std::abs(FPlot->Span - Spans()[i] * 1000.0) < 1);
    FFollow->setEnabled(!FPlot->Following);
    // Texts follow the language, which may be loaded after the panel was built.
    auto setText = [](QAbstractButton* AButton, const std::string& AText) {
        // Tick calls this often, so a text is set only when it differs.
        if (AButton->text() != QString::fromStdString(AText))
            AButton->setText(QString::fromStdString(AText));
    };
    setText(FFollow, MsgTrendFollow.Get());
    setText(FPng, MsgTrendExportPng.Get());
    setText(FCsv, MsgTrendExportCsv.Get());
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget()); dock && dock->windowTitle().toStdString() != MsgTrendTitle.Get())
        dock->setWindowTitle(QString::fromStdString(MsgTrendTitle.Get()));
    const QString record = QString::fromStdString(
        FSession.Recorder().Recording() ? MsgTrendStopRecord.Get() : MsgTrendRecord.Get());
    if (FRecord->text() != record)
        FRecord->setText(record);
}

void TTrendView::Tick() {
    // New readings shift a following plot by less than a pixel column in most ticks: repaint once
    // the span has moved by a column, and at least once a second so the newest reading shows.
    const uint64_t revision = FSession.HistoryRevision();
    // While following, a new revision repaints once the view has moved by a column, and at least
    // every second. 600 s over 600 pixels means at most once a second; 60 s over 600 pixels means
    // every 100 ms. If it is too early, FRevision is not updated, so the next tick tries again.
    if (revision != FRevision && FPlot->Following && isVisible()) {
        const double column = FPlot->Span / std::max(1, FPlot->width());
        if (!FSincePaint.isValid() || FSincePaint.elapsed() >= std::min(column, 1000.0)) {
            FPlot->update();
            FSincePaint.start();
            FRevision = revision;
        }
    } else {
        // A paused or hidden plot takes the revision without repainting; Follow repaints on its
        // own.
        FRevision = revision;
    }
    const QString summary = QString::fromStdString(FSession.Summary().Text());
    if (FSummary->text() != summary)
        FSummary->setText(summary);
    UpdateControls();
}

double TTrendView::SpanSeconds() const { return FPlot->Span / 1000; }

void TTrendView::SetSpanSeconds(double ASeconds) {
    // A paused view's end is pulled back to the newest reading, so it does not stay past the data.
    FPlot->Span = std::clamp(ASeconds * 1000, 10 * 1000.0, TMeasurementHistory::Span);
    if (!FPlot->Following)
        FPlot->End = std::min(FPlot->End, FSession.History().LastTime());
    UpdateControls();
    FPlot->update();
}

bool TTrendView::Following() const { return FPlot->Following; }

void TTrendView::Follow() {
    FPlot->Following = true;
    UpdateControls();
    FPlot->update();
}

std::vector<std::string> TTrendView::SeriesTitles() const {
    std::vector<std::string> titles;
    for (const QCheckBox* box : FLegend)
        titles.push_back(box->text().toStdString());
    return titles;
}

bool TTrendView::SeriesShown(const std::string& ATitle) const {
    for (const QCheckBox* box : FLegend)
        if (box->text().toStdString() == ATitle)
            return box->isChecked();
    return false;
}

void TTrendView::SetSeriesShown(const std::string& ATitle, bool AShown) {
    // Each legend box with this title is set; an unknown title changes nothing.
    for (QCheckBox* box : FLegend)
        if (box->text().toStdString() == ATitle)
            box->setChecked(AShown);
}

void TTrendView::ApplySettings(const TTrendSettings& ASettings) {
    SetSpanSeconds(ASettings.SpanSeconds);
    // Titles not in HiddenSeries are shown; hidden titles absent from the legend are ignored.
    for (const std::string& title : SeriesTitles())
        SetSeriesShown(title, std::find(ASettings.HiddenSeries.begin(), ASettings.HiddenSeries.end(), title) ==
                                  ASettings.HiddenSeries.end());
}

void TTrendView::KeepSettings(TTrendSettings& ASettings) const {
    // The span is rounded to whole seconds.
    ASettings.SpanSeconds = static_cast<int>(std::lround(SpanSeconds()));
    ASettings.HiddenSeries.clear();
    for (const std::string& title : SeriesTitles())
        if (!SeriesShown(title))
            ASettings.HiddenSeries.push_back(title);
}

QImage TTrendView::Render(const QSize& ASize) const {
    // Draw fills the whole area first, so the image's initial content never shows.
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    FPlot->Draw(painter, QRect(QPoint(0, 0), ASize));
    return image;
}

long TTrendView::Paints() const { return FPlot->Paints; }

bool TTrendView::ExportPng(const QString& AFileName) {
    // Exports are at least 640 × 320 pixels, larger when the plot is.
    if (Render(FPlot->size().expandedTo(QSize(640, 320))).save(AFileName, "PNG"))
        return true;
    ErrorDlg(this, FormatMsg(MsgErrExport.Get(), AFileName.toStdString()));
    return false;
}

bool TTrendView::ExportCsv(const QString& AFileName) {
    const TCsvRecorder format(FSession.Measurements().Columns());
    const double end = FPlot->ViewEnd();
    // The visible span, from its start to one millisecond past its end.
    const std::string text = format.HistoryText(FSession.History(), end - FPlot->Span, end + 1);
    QFile file(AFileName);
    // It succeeds only when the whole text has been written.
    if (file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size()))
        return true;
    ErrorDlg(this, FormatMsg(MsgErrExport.Get(), AFileName.toStdString()));
    return false;
}

void TTrendView::ToggleRecord(const QString& AFolder) {
    TCsvRecorder& recorder = FSession.Recorder();
    if (recorder.Recording()) {
        recorder.Stop();
    } else {
        // The file name is made from the current time.
        const std::string name = TCsvRecorder::DefaultFileName(PreciseToUnixMs(PreciseNow()));
        const std::string file = AFolder.isEmpty() ? name : (AFolder.toStdString() + "/" + name);
        // The recorder's error text goes on a line of its own below the message.
        if (const std::string error = recorder.Start(file); !error.empty())
            ErrorDlg(this, FormatMsg(MsgErrRecord.Get(), file) + "\n" + error);
    }
    // The record button switches between its record and stop texts.
    UpdateControls();
}
