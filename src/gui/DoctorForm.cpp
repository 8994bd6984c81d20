/*
 * Runs the connection doctor from a dialog and shows its progress and findings. Begin starts a run
 * through Restart, or schedules one; Restart clears the last findings and starts a 100 ms timer.
 * On each tick Watch first waits until FPortFree reports the port free, then starts TDoctorRun
 * with FSetup's settings. After that it follows the run's revision counter to show the current
 * step or, once the run has ended, the findings. Closing through done stops a running run and lets
 * the timer observe its end; FRestart makes a Begin during that ending start a fresh run
 * afterwards.
 */
#include "DoctorForm.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "AppTexts.h"
#include "BuiltInTexts.h"
#include "GuiText.h"

namespace {
// Often enough for a step line; the doctor's steps take a second or more.
constexpr int WatchIntervalMs = 100;

// Formats a 24-bit RGB value as a CSS colour of six zero-padded lowercase hex digits, e.g.
// 0xFF0000 gives "#ff0000".
QString Colour(uint32_t ARGB) { return QStringLiteral("#%1").arg(ARGB, 6, 16, QChar('0')); }

// One block per check: the verdict in its colour, the explanation, the fix and the details, in
// the order and words of the plain text that Copy gives.
QString FindingsHtml(const std::vector<TDoctorFinding>& AFindings) {
    QString html;
    int number = 0;
    for (const TDoctorFinding& f : AFindings) {
        // Title, text, fix and details are all HTML-escaped, so characters such as < and & show
        // literally instead of being read as markup; numbering starts at 1.
        html += QStringLiteral("<p style=\"margin-bottom:6px\"><b>%1. %2:</b> <b style=\"color:%3\">%4</b> - %5")
                    .arg(++number)
                    .arg(QStr(f.Title).toHtmlEscaped(), Colour(VerdictRGB(f.Verdict)),
                         QString::fromUtf8(VerdictName(f.Verdict)), QStr(f.Text).toHtmlEscaped());
        if (!f.Fix.empty())
            html += QStringLiteral("<br>&nbsp;&nbsp;&nbsp;<b>fix:</b> %1").arg(QStr(f.Fix).toHtmlEscaped());
        for (const std::string& d : f.Details)
            html += QStringLiteral("<br>&nbsp;&nbsp;&nbsp;- %1").arg(QStr(d).toHtmlEscaped());
        html += QStringLiteral("</p>");
    }
    return html;
}
} // namespace

TDoctorForm::TDoctorForm(std::function<bool()> APortFree, std::function<TDoctorSetup()> ASetup, QWidget* AParent)
    : QDialog(AParent), FPortFree(std::move(APortFree)), FSetup(std::move(ASetup)) {
    setObjectName("DoctorForm");
    setWindowTitle(QStr(MsgDoctorTitle.Get()));
    FLBState = NamedWidget<QLabel>(this, "LBDoctorState");
    FLBState->setWordWrap(true);
    FLBState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FPBBusy = NamedWidget<QProgressBar>(this, "PBDoctor");
    FPBBusy->setRange(0, 0); // the doctor cannot say how long the regulator keeps it waiting
    FPBBusy->setTextVisible(false);
    FMEFindings = NamedWidget<QTextEdit>(this, "MEFindings");
    FMEFindings->setReadOnly(true);
    FMEFindings->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FBUCopy = NamedWidget<QPushButton>(this, "BUCopyFindings");
    FBUCopy->setText(QStr(MsgDoctorCopy.Get()));
    FBUClose = NamedWidget<QPushButton>(this, "BUCloseFindings");
    FBUClose->setText(QStr(MsgBtnClose.Get()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FBUCopy);
    buttons->addStretch();
    buttons->addWidget(FBUClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLBState);
    layout->addWidget(FPBBusy);
    layout->addWidget(FMEFindings, 1);
    layout->addLayout(buttons);
    // Room for the longest lines of the findings at any scaling.
    const QFontMetrics metrics(FMEFindings->font());
    // The size follows the findings font: with an 'x' 7 pixels wide and 16-pixel lines this gives
    // 700 by 480 pixels.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 100, metrics.lineSpacing() * 30);

    FTimer = new QTimer(this);
    connect(FTimer, &QTimer::timeout, this, [this] { Watch(); });
    connect(FBUCopy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    connect(FBUClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TDoctorForm::Begin() {
    // A run that is still going but already told to stop cannot be reused, so the new run waits
    // until Watch sees it end; a live run or a wait for the port is simply shown again.
    if (FRun.Running() && FRun.Stopped())
        FRestart = true;
    else if (!Busy())
        Restart();
    show();
    raise();
    activateWindow();
}

void TDoctorForm::Restart() {
    // FWaiting makes Watch check the port before anything runs; the direct Watch call below lets a
    // free port start the run at once instead of after the first 100 ms.
    FWaiting = true;
    FFindings.clear();
    FMEFindings->clear();
    FBUCopy->setEnabled(false);
    FPBBusy->show();
    FLBState->setStyleSheet(QString());
    FLBState->setText(QStr(MsgInfDisconnecting.Get()));
    FTimer->start(WatchIntervalMs);
    Watch();
}

void TDoctorForm::done(int AResult) {
    // Both flags are cleared first, so neither a pending wait nor a deferred restart can start a
    // run after the dialog has closed.
    FWaiting = false;
    FRestart = false;
    if (FRun.Running())
        FRun.Stop(); // the timer sees it end
    else
        FTimer->stop();
    QDialog::done(AResult);
}

QString TDoctorForm::Text() const { return QStr(DoctorText(FFindings)); }

void TDoctorForm::Watch() {
    if (FWaiting) {
        // While the port is busy, each tick returns here and nothing else is checked.
        if (!FPortFree())
            return;
        FWaiting = false;
        FRun.Start(FSetup());
        FLBState->setText(QStr(MsgProcessing.Get()));
    }
    // Nothing is repainted while the run's revision is the same as the last one shown.
    if (FRun.Revision() == FShownRevision)
        return;
    FShownRevision = FRun.Revision();
    if (FRun.Running()) {
        const std::string step = FRun.Step();
        // An empty step keeps whatever the label showed, such as the processing message set when
        // the run started.
        if (!step.empty())
            FLBState->setText(QStr(FormatMsg(MsgDoctorRunning.Get(), step)));
        return;
    }
    if (FRestart) {
        FRestart = false;
        Restart();
        return;
    }
    FTimer->stop();
    // A run given up through Stop ends without its findings being shown.
    if (!FRun.Stopped())
        ShowFindings();
}

void TDoctorForm::ShowFindings() {
    // FFindings keeps the findings for Text and for the Copy button, which is enabled only from
    // here on.
    FFindings = FRun.Findings();
    FPBBusy->hide();
    FLBState->setText(QStr(DoctorSummary(FFindings)));
    // The summary takes the colour of the worst verdict among the findings.
    FLBState->setStyleSheet(QStringLiteral("font-weight: bold; color: %1").arg(Colour(VerdictRGB(WorstVerdict(FFindings)))));
    FMEFindings->setHtml(FindingsHtml(FFindings));
    FBUCopy->setEnabled(true);
}
