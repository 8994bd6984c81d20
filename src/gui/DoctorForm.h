#pragma once
// TDoctorForm: the connection doctor's progress and findings, each with its fix; the text can be
// selected and copied, or copied whole with one button. The doctor runs on its own thread
// (TDoctorRun) once the port is free; the form's timer watches it, so the program stays
// responsive while the doctor waits for the regulator. Closing the form gives up a run.
//
// Threads: user-interface thread.

#include <QDialog>
#include <functional>
#include <vector>

#include "DoctorRun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;

class TDoctorForm : public QDialog {
public:
    // APortFree: whether the program has let go of the port (it was asked to disconnect before);
    // ASetup: the drivers and settings to check, taken when the run starts.
    TDoctorForm(std::function<bool()> APortFree, std::function<TDoctorSetup()> ASetup, QWidget* AParent = nullptr);

    // Shows the form; starts a new run unless one is waiting or running (after a run that is
    // being given up, once it has ended).
    void Begin();
    // Waiting for the port or running: the program must not connect or change the driver now.
    bool Busy() const { return FWaiting || FRun.Running(); }
    // The findings as text, the same as the command line prints.
    QString Text() const;

protected:
    // Closing (the button, Escape, the window's close box) gives up a run.
    void done(int AResult) override;

private:
    void Restart();
    void Watch();
    void ShowFindings();

    std::function<bool()> FPortFree;
    std::function<TDoctorSetup()> FSetup;
    TDoctorRun FRun;
    bool FWaiting = false;
    bool FRestart = false; // Begin came while a given-up run was still ending
    uint64_t FShownRevision = ~uint64_t(0);
    std::vector<TDoctorFinding> FFindings;
    QTimer* FTimer;
    QLabel* FLBState;
    QProgressBar* FPBBusy;
    QTextEdit* FMEFindings;
    QPushButton* FBUCopy;
    QPushButton* FBUClose;
};
