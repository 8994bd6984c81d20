#include "LinkStatusBar.h"

#include <QLabel>
#include <algorithm>

#include "AppTexts.h"
#include "BuiltInTexts.h"
#include "Clock.h"
#include "FormatSettings.h"
#include "GuiText.h"

namespace {
void SetText(QLabel* ALabel, const std::string& AText) {
    const QString text = QStr(AText);
    if (ALabel->text() == text)
        return;
    ALabel->setText(text);
    // A panel only grows, so the figures do not jump about as their digits change.
    ALabel->setMinimumWidth(std::max(ALabel->minimumWidth(), ALabel->sizeHint().width()));
}
} // namespace

TLinkStatusBar::TLinkStatusBar(QWidget* AParent) : QStatusBar(AParent) {
    setObjectName("SBLink");
    FDevice = NamedWidget<QLabel>(this, "LBStatusDevice");
    FSpeed = NamedWidget<QLabel>(this, "LBStatusSpeed");
    FExchange = NamedWidget<QLabel>(this, "LBStatusExchange");
    FRefresh = NamedWidget<QLabel>(this, "LBStatusRefresh");
    FFailures = NamedWidget<QLabel>(this, "LBStatusFailures");
    // The device name takes what is left; the figures keep their place on the right, each in a
    // panel of its own so they read as separate figures.
    addWidget(FDevice, 1);
    for (QLabel* figure : {FSpeed, FExchange, FRefresh, FFailures}) {
        figure->setFrameShape(QFrame::StyledPanel);
        figure->setContentsMargins(4, 0, 4, 0);
        addPermanentWidget(figure);
    }
    Invalidate();
}

void TLinkStatusBar::Invalidate() {
    FFeed.Invalidate();
    FSpeed->setToolTip(QStr(MsgStatusSpeedHint.Get()));
    FExchange->setToolTip(QStr(MsgStatusExchangeHint.Get()));
    FRefresh->setToolTip(QStr(MsgStatusRefreshHint.Get()));
    FFailures->setToolTip(QStr(MsgStatusFailuresHint.Get()));
}

void TLinkStatusBar::Tick(const TComThread& AThread) {
    if (FFeed.Update(AThread, MonotonicMs(), DefaultFormatSettings().DecimalSeparator))
        Show(FFeed.Line());
}

void TLinkStatusBar::Show(const TLinkStatusLine& ALine) {
    SetText(FDevice, ALine.Device);
    SetText(FSpeed, ALine.Speed);
    SetText(FExchange, ALine.ExchangeTime);
    SetText(FRefresh, ALine.RefreshTime);
    SetText(FFailures, ALine.Failures);
    const QString style =
        ALine.FailuresAlert ? QStringLiteral("color: #%1").arg(ALine.FailuresRGB, 6, 16, QChar('0')) : QString();
    if (FFailures->styleSheet() != style)
        FFailures->setStyleSheet(style);
}
