/*
 * Shows one progress frame per action identifier in a tool window. The window grows by a fixed
 * height for each frame and hides once the last frame is gone. Start on a known identifier reuses
 * its frame and raises that frame's level, while Start on a new identifier appends a frame at the
 * bottom. Advance looks the frame up by identifier and ignores unknown ones. Stop always removes
 * the frame; it pauses briefly only when Finish reports that the level has reached 0.
 */
#include "ProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "AppTexts.h"

TProgressFrame::TProgressFrame(const std::string& AID, QWidget* AParent) : QFrame(AParent), FID(AID) {
    setObjectName(QString::fromStdString("ProgressFrame_" + AID));
    setFixedHeight(FrameHeight);
    setMinimumWidth(545);
    FLBCaption = new QLabel(this);
    FLBCaption->setObjectName("LBCaption");
    FPBBar = new QProgressBar(this);
    FPBBar->setObjectName("PBBar");
    FPBBar->setFormat("%p%");
    FPBBar->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLBCaption);
    layout->addWidget(FPBBar);
}

void TProgressFrame::Start(bool APercentBar, int AMax, const std::string& AText) {
    FPercentBar = APercentBar;
    FPBBar->setVisible(true);
    // A negative maximum becomes 0; a range of 0 to 0 makes the progress bar show a busy indicator
    // instead of a percentage.
    FPBBar->setRange(0, std::max(AMax, 0));
    FPBBar->setValue(0);
    FLBCaption->setText(QString::fromStdString(AText));
    ++FLevel;
}

void TProgressFrame::Advance(int APos) {
    // Stepping is capped at the maximum: with value 9 and maximum 10, two steps give 10 and then
    // 10 again.
    FPBBar->setValue(APos == 0 ? std::min(FPBBar->value() + 1, FPBBar->maximum()) : APos);
}

bool TProgressFrame::Finish() {
    FPBBar->setValue(FPBBar->maximum());
    // The level is clamped at 0, so a Finish without a matching Start still returns true and never
    // leaves the level negative.
    if (--FLevel <= 0) {
        FLevel = 0;
        return true;
    }
    return false;
}

TProgressForm::TProgressForm(QWidget* AParent)
    : QDialog(AParent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("ProgressForm");
    setWindowTitle(QString::fromStdString(MsgProcessing.Get()));
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    resize(545, 73);
}

TProgressFrame* TProgressForm::Frame(const std::string& AID) const {
    for (TProgressFrame* frame : FFrames)
        if (frame->ID() == AID)
            return frame;
    return nullptr;
}

void TProgressForm::FitHeight() {
    // The height is exactly the frames' total: two frames give 2 × 84 = 168 pixels.
    setFixedHeight(static_cast<int>(FFrames.size()) * TProgressFrame::FrameHeight);
}

void TProgressForm::Start(const std::string& AID, bool APercentBar, int AMax, const std::string& AText) {
    TProgressFrame* frame = Frame(AID);
    if (!frame) {
        frame = new TProgressFrame(AID, this);
        FLayout->addWidget(frame);
        FFrames.push_back(frame);
        FitHeight();
    }
    frame->Start(APercentBar, AMax, AText);
    // The caption follows the language file, which is read after the window was made.
    setWindowTitle(QString::fromStdString(MsgProcessing.Get()));
    show();
}

void TProgressForm::Advance(const std::string& AID, int APos) {
    if (TProgressFrame* frame = Frame(AID))
        frame->Advance(APos);
}

void TProgressForm::Stop(const std::string& AID) {
    TProgressFrame* frame = Frame(AID);
    if (!frame)
        return;
    // The repaint paints the full bar right away, because the sleep that follows blocks the event
    // loop for 100 ms.
    if (frame->Finish()) {
        frame->repaint();
        QThread::msleep(100);
    }
    // The frame came from Frame, so find always locates it; it leaves the list before deletion so
    // that later lookups cannot return it.
    FFrames.erase(std::find(FFrames.begin(), FFrames.end(), frame));
    FLayout->removeWidget(frame);
    delete frame;
    if (FFrames.empty()) {
        hide();
        repaint();
    } else {
        FitHeight();
    }
}
