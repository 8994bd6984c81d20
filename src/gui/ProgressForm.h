#pragma once
// TProgressForm: one progress bar (TProgressFrame) per running long action, keyed by the
// action's identifier; visible exactly while at least one frame exists. The user cannot close
// it. User-interface thread only.

#include <QDialog>
#include <QFrame>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

class TProgressFrame : public QFrame {
public:
    explicit TProgressFrame(const std::string& AID, QWidget* AParent = nullptr);

    const std::string& ID() const { return FID; }
    int Level() const { return FLevel; }
    QProgressBar* Bar() const { return FPBBar; }
    QLabel* Caption() const { return FLBCaption; }

    void Start(bool APercentBar, int AMax, const std::string& AText);
    // APos 0 moves one step further.
    void Advance(int APos);
    // Fills the bar and lowers the level; true when the level has reached 0.
    bool Finish();

    static constexpr int FrameHeight = 84;

private:
    std::string FID;
    int FLevel = 0;
    bool FPercentBar = false;
    QProgressBar* FPBBar;
    QLabel* FLBCaption;
};

class TProgressForm : public QDialog {
public:
    explicit TProgressForm(QWidget* AParent = nullptr);

    void Start(const std::string& AID, bool APercentBar, int AMax, const std::string& AText);
    void Advance(const std::string& AID, int APos);
    // Removes the frame (after a short pause when its last start is matched, so the full bar is
    // seen); hides the window when none is left.
    void Stop(const std::string& AID);

    // The frame of AID; none when the action is not running.
    TProgressFrame* Frame(const std::string& AID) const;
    int FrameCount() const { return static_cast<int>(FFrames.size()); }

private:
    void FitHeight();

    QVBoxLayout* FLayout;
    std::vector<TProgressFrame*> FFrames; // children of the window, top to bottom
};
