#pragma once
// The trend panel: the measured values of the session's history drawn over a chosen span
// (grid L1, L2, L3 and total; the power diverted into each output; the temperature on a second
// axis; the periods each output is active as bands), following the newest readings or paused
// where the user dragged (pan) or turned the wheel (zoom); a crosshair with the values under
// the mouse; legend entries that show and hide series; the summary line; recording and export.
// Under the plot, a lane per output marks the periods it draws power and those Tandel runs it.
//
// It paints at most once per Tick, and only when the history moved or the user changed the view.
// User-interface thread.

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MeasurementHistory.h"
#include "ProgramSettings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TProgramSession;
class TTrendPlot;

class TTrendView : public QWidget {
public:
    // The spans offered, in seconds.
    static const std::vector<int>& Spans();

    explicit TTrendView(TProgramSession& ASession, QWidget* AParent = nullptr);

    // The polling step: redraws when the history moved while following.
    void Tick();

    // View state, also for the settings and the tests.
    double SpanSeconds() const;
    void SetSpanSeconds(double ASeconds);
    bool Following() const;
    void Follow();
    // The legend's entries: titles of the measured values drawn (PowerL1, PowerTriac1, Temp ...),
    // then "Tandel" for the Tandel strips.
    std::vector<std::string> SeriesTitles() const;
    bool SeriesShown(const std::string& ATitle) const;
    void SetSeriesShown(const std::string& ATitle, bool AShown);
    // The span and the hidden series, for the program settings (shown state and height belong to
    // the window that holds the panel).
    void ApplySettings(const TTrendSettings& ASettings);
    void KeepSettings(TTrendSettings& ASettings) const;
    // Paints the plot into an image of the given size (exports, benchmarks).
    QImage Render(const QSize& ASize) const;
    // Repaints done (each one a whole plot), for the tests.
    long Paints() const;

    // Export of the plot as PNG and of the visible range as CSV; the file chosen by the user,
    // or given (tests). False with the reason shown when the file cannot be written.
    bool ExportPng(const QString& AFileName);
    bool ExportCsv(const QString& AFileName);
    // Starts a record in the save folder under the default name, or stops it.
    void ToggleRecord(const QString& AFolder);

    // The folder records go to (the program's save folder); none: the working folder.
    std::function<QString()> SaveFolder;
    // Asks for the file of an export (the filter, e.g. "PNG (*.png)"); empty: cancelled.
    // Without it a file dialog asks.
    std::function<QString(const QString& AFilter)> AskFile;

private:
    void UpdateControls();

    TProgramSession& FSession;
    uint64_t FRevision = 0;
    QElapsedTimer FSincePaint; // since the last repaint asked for new readings
    TTrendPlot* FPlot = nullptr;
    std::vector<QToolButton*> FSpanButtons;
    QPushButton* FFollow = nullptr;
    QPushButton* FRecord = nullptr;
    QPushButton* FPng = nullptr;
    QPushButton* FCsv = nullptr;
    QLabel* FSummary = nullptr;
    std::vector<QCheckBox*> FLegend;
};
