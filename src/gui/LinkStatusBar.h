#pragma once
// TLinkStatusBar: the main window's status bar with the link's figures (device, speed, median
// exchange time, map refresh time, failures of the last minute). What it says and when it changes
// is decided by TLinkStatusFeed; the bar only paints, and only the labels whose text changed.
//
// Threads: user-interface thread.

#include <QStatusBar>

#include "LinkStatus.h"

class QLabel;
class TComThread;

class TLinkStatusBar : public QStatusBar {
public:
    explicit TLinkStatusBar(QWidget* AParent = nullptr);

    // The polling tick: cheap while nothing changed.
    void Tick(const TComThread& AThread);
    // The driver, its settings or the texts changed: everything is read again at the next tick.
    void Invalidate();

private:
    void Show(const TLinkStatusLine& ALine);

    TLinkStatusFeed FFeed;
    QLabel* FDevice;
    QLabel* FSpeed;
    QLabel* FExchange;
    QLabel* FRefresh;
    QLabel* FFailures;
};
