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
#include "VariableMap.h"

namespace {

enum TAxis { axPower, axTemperature };

// What the trend draws: the measured value (by its map position), its colour and axis.
struct TSeries {
    int Item;
    QColor Colour;
    TAxis Axis;
};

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
    for (size_t c = 0; c < AColumns.size(); ++c)
        if (AColumns[c].Item == AItem)
            return static_cast<int>(c);
    return -1;
}

// A pleasant step for about ATicks divisions of ARange (1, 2 or 5 times a power of ten).
double NiceStep(double ARange, int ATicks) {
    const double raw = ARange / std::max(ATicks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

} // namespace

// The painted plot. Draws one column of minimum and maximum per pixel from the history.
class TTrendPlot : public QWidget {
public:
    TTrendPlot(TProgramSession& ASession, QWidget* AParent) : QWidget(AParent), FSession(ASession) {
        setMouseTracking(true);
        setMinimumSize(320, 160);
        setAttribute(Qt::WA_OpaquePaintEvent);
        const auto& columns = FSession.Measurements().Columns();
        for (const TSeries& s : SeriesTable())
            FShown.push_back(ColumnOfItem(columns, s.Item) >= 0);
    }

    double Span = 600 * 1000.0; // ms
    double End = 0;             // ms, the right edge while paused
    bool Following = true;
    std::vector<bool> FShown;   // by SeriesTable position
    long Paints = 0;

    double ViewEnd() const {
        if (!Following)
            return End;
        // Just past the newest reading, so that it is inside the span.
        const double last = FSession.History().LastTime();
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
        FDragX = AEvent->position().x();
        FDragEnd = ViewEnd();
    }
    void mouseMoveEvent(QMouseEvent* AEvent) override {
        FMouseX = AEvent->position().x();
        if (AEvent->buttons() & Qt::LeftButton) {
            // Dragging pans the view and stops following.
            const double perPixel = Span / std::max(1, PlotRect(rect()).width());
            Following = false;
            End = FDragEnd - (AEvent->position().x() - FDragX) * perPixel;
            if (OnViewChanged)
                OnViewChanged();
        }
        update();
    }
    void leaveEvent(QEvent*) override {
        FMouseX = -1;
        update();
    }
    void wheelEvent(QWheelEvent* AEvent) override {
        // Zooms around the time under the mouse and stops following.
        const QRect plot = PlotRect(rect());
        const double end = ViewEnd();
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
    static QRect PlotRect(const QRect& ABounds) { return ABounds.adjusted(56, 8, -48, -40); }

    TProgramSession& FSession;
    double FMouseX = -1;
    double FDragX = 0;
    double FDragEnd = 0;
    mutable std::vector<TMeasurementHistory::TColumn> FColumns;
};

void TTrendPlot::Draw(QPainter& APainter, const QRect& ABounds) const {
    APainter.fillRect(ABounds, palette().color(QPalette::Base));
    const QRect plot = PlotRect(ABounds);
    if (plot.width() < 10 || plot.height() < 10)
        return;
    const TMeasurementHistory& history = FSession.History();
    const auto& columns = FSession.Measurements().Columns();
    const double end = ViewEnd(), start = end - Span;
    const int width = plot.width();

    // Ranges of both axes over what is shown; power always includes 0.
    double lo[2] = {0, 1e300}, hi[2] = {0, -1e300};
    std::vector<std::vector<TMeasurementHistory::TColumn>> drawn(SeriesTable().size());
    for (size_t s = 0; s < SeriesTable().size(); ++s) {
        const int column = ColumnOfItem(columns, SeriesTable()[s].Item);
        if (column < 0 || !FShown[s])
            continue;
        history.Columns(column, start, end, width, drawn[s]);
        const int axis = SeriesTable()[s].Axis;
        for (const auto& c : drawn[s])
            if (c.Valid) {
                lo[axis] = std::min<double>(lo[axis], c.Min);
                hi[axis] = std::max<double>(hi[axis], c.Max);
            }
    }
    for (int a = 0; a < 2; ++a) {
        if (lo[a] > hi[a]) {
            lo[a] = 0;
            hi[a] = a == axPower ? 1000 : 50;
        }
        if (hi[a] - lo[a] < 1) {
            lo[a] -= 1;
            hi[a] += 1;
        }
        const double pad = (hi[a] - lo[a]) * 0.05;
        lo[a] -= pad;
        hi[a] += pad;
    }
    auto y = [&](int AAxis, double AValue) {
        return plot.bottom() - (AValue - lo[AAxis]) / (hi[AAxis] - lo[AAxis]) * plot.height();
    };

    // Grid and axes.
    const QColor text = palette().color(QPalette::Text);
    APainter.setPen(QColor(220, 220, 220));
    const double step = NiceStep(hi[axPower] - lo[axPower], 6);
    APainter.setFont(font());
    for (double v = std::ceil(lo[axPower] / step) * step; v <= hi[axPower]; v += step) {
        const double yy = y(axPower, v);
        APainter.setPen(v == 0 ? QColor(150, 150, 150) : QColor(225, 225, 225));
        APainter.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
        APainter.setPen(text);
        APainter.drawText(QRectF(0, yy - 8, plot.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(v) + " W");
    }
    const double tstep = NiceStep(hi[axTemperature] - lo[axTemperature], 6);
    for (double v = std::ceil(lo[axTemperature] / tstep) * tstep; v <= hi[axTemperature]; v += tstep)
        APainter.drawText(QRectF(plot.right() + 4, y(axTemperature, v) - 8, 44, 16), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(v) + " °C");
    // Time labels: local clock times at round clock steps.
    double secondsStep = 12 * 3600;
    for (const double s : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600})
        if (Span / 1000 / s <= 8) {
            secondsStep = s;
            break;
        }
    const double offsetMs = start - LocalMidnightMs(start);
    for (double t = start - offsetMs + std::ceil(offsetMs / 1000 / secondsStep) * secondsStep * 1000; t <= end;
         t += secondsStep * 1000) {
        const double x = plot.left() + (t - start) / Span * width;
        APainter.setPen(QColor(225, 225, 225));
        APainter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        APainter.setPen(text);
        const std::string iso = IsoLocalTime(t);
        APainter.drawText(QRectF(x - 40, plot.bottom() + 16, 80, 16), Qt::AlignCenter,
                          QString::fromStdString(iso.substr(11, secondsStep < 60 ? 8 : 5)));
    }

    // Bands: where each output delivers power, a strip of its colour under the plot (over the
    // time labels' margin).
    for (int n = 1; n <= MapOutputCount; ++n) {
        const size_t s = static_cast<size_t>(3 + n);
        if (drawn[s].empty())
            continue;
        const double top = plot.bottom() + 2 + (n - 1) * 3;
        const QColor band = SeriesTable()[s].Colour;
        // One rectangle per run of active columns.
        auto active = [&](int AColumn) {
            const auto& c = drawn[s][static_cast<size_t>(AColumn)];
            return c.Valid && c.Max > 0;
        };
        for (int i = 0; i < width;) {
            if (!active(i)) {
                ++i;
                continue;
            }
            int j = i;
            while (j < width && active(j))
                ++j;
            APainter.fillRect(QRectF(plot.left() + i, top, j - i, 3), band);
            i = j;
        }
    }

    // The series: a vertical stroke from minimum to maximum per column, joined to the column
    // before unless a gap lies between.
    APainter.setClipRect(plot);
    QVector<QLineF> lines;
    for (size_t s = 0; s < SeriesTable().size(); ++s) {
        if (drawn[s].empty())
            continue;
        const int axis = SeriesTable()[s].Axis;
        lines.clear();
        double previousMid = 0, previousX = 0;
        for (int i = 0; i < width; ++i) {
            const auto& c = drawn[s][static_cast<size_t>(i)];
            if (!c.Valid)
                continue;
            const double x = plot.left() + i + 0.5;
            const double top = y(axis, c.Max), bottom = y(axis, c.Min);
            if (bottom - top >= 1)
                lines.append(QLineF(x, top, x, bottom));
            const double mid = (top + bottom) / 2;
            if (c.Joined)
                lines.append(QLineF(previousX, previousMid, x, mid));
            else if (bottom - top < 1)
                lines.append(QLineF(x - 1, mid, x + 1, mid)); // a reading on its own stays visible
            previousX = x;
            previousMid = mid;
        }
        APainter.setPen(QPen(SeriesTable()[s].Colour, 0)); // cosmetic: the fast one-pixel path
        APainter.drawLines(lines);
    }
    APainter.setClipping(false);
    APainter.setPen(text);
    APainter.drawRect(plot);

    // Crosshair with the values under the mouse.
    if (FMouseX >= plot.left() && FMouseX <= plot.right() && ABounds == rect()) {
        const double t = start + (FMouseX - plot.left()) / width * Span;
        APainter.setPen(QPen(text, 1, Qt::DashLine));
        APainter.drawLine(QPointF(FMouseX, plot.top()), QPointF(FMouseX, plot.bottom()));
        QStringList rows{QString::fromStdString(IsoLocalTime(t).substr(11, 12))};
        for (size_t s = 0; s < SeriesTable().size(); ++s) {
            const int column = ColumnOfItem(columns, SeriesTable()[s].Item);
            double value = 0;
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
        if (box.right() > plot.right())
            box.moveRight(FMouseX - 8);
        APainter.fillRect(box, QColor(255, 255, 240, 230));
        APainter.setPen(text);
        APainter.drawRect(box);
        APainter.drawText(box.adjusted(5, 3, -5, -3), Qt::AlignLeft | Qt::AlignTop, rows.join('\n'));
    }
}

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
    connect(FRecord, &QPushButton::clicked, this, [this] { ToggleRecord(SaveFolder ? SaveFolder() : QString()); });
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
    FPlot->OnViewChanged = [this] { UpdateControls(); };
    layout->addWidget(FPlot, 1);

    auto* legend = new QHBoxLayout;
    const auto& columns = FSession.Measurements().Columns();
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
        connect(box, &QCheckBox::toggled, this, [this, s](bool AOn) {
            FPlot->FShown[s] = AOn;
            FPlot->update();
        });
        legend->addWidget(box);
        FLegend.push_back(box);
    }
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
    const uint64_t revision = FSession.HistoryRevision();
    if (revision != FRevision && FPlot->Following && isVisible())
        FPlot->update();
    FRevision = revision;
    const QString summary = QString::fromStdString(FSession.Summary().Text());
    if (FSummary->text() != summary)
        FSummary->setText(summary);
    UpdateControls();
}

double TTrendView::SpanSeconds() const { return FPlot->Span / 1000; }

void TTrendView::SetSpanSeconds(double ASeconds) {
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
    for (QCheckBox* box : FLegend)
        if (box->text().toStdString() == ATitle)
            box->setChecked(AShown);
}

QImage TTrendView::Render(const QSize& ASize) const {
    QImage image(ASize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    FPlot->Draw(painter, QRect(QPoint(0, 0), ASize));
    return image;
}

long TTrendView::Paints() const { return FPlot->Paints; }

bool TTrendView::ExportPng(const QString& AFileName) {
    if (Render(FPlot->size().expandedTo(QSize(640, 320))).save(AFileName, "PNG"))
        return true;
    ErrorDlg(this, FormatMsg(MsgErrExport.Get(), AFileName.toStdString()));
    return false;
}

bool TTrendView::ExportCsv(const QString& AFileName) {
    const TCsvRecorder format(FSession.Measurements().Columns());
    const double end = FPlot->ViewEnd();
    const std::string text = format.HistoryText(FSession.History(), end - FPlot->Span, end + 1);
    QFile file(AFileName);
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
        const std::string name = TCsvRecorder::DefaultFileName(PreciseToUnixMs(PreciseNow()));
        const std::string file = AFolder.isEmpty() ? name : (AFolder.toStdString() + "/" + name);
        if (const std::string error = recorder.Start(file); !error.empty())
            ErrorDlg(this, FormatMsg(MsgErrRecord.Get(), file) + "\n" + error);
    }
    UpdateControls();
}
