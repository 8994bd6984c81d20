#pragma once
// The main window against the simulated regulator (D2XX stand-in, instant mode): one
// QApplication for the executable, a fresh regulator, temporary settings folder and a message
// box hook that records every message per test.

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "ExpertForm.h"
#include "LogForm.h"
#include "MainForm.h"
#include "MessageBox.h"

class TSimRegulatorDevice;

class TGuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh simulated regulator with these TRELLION_SIM options on top of instant mode.
    void UseRegulator(const std::string& AOptions);
    TMainFormSetup Setup() const;
    void Start(const TMainFormSetup& ASetup);
    void Start() { Start(Setup()); }
    // Confirms the exit question and frees the window (and its thread).
    void CloseForm();

    // Pumps events and synchronised calls until ACondition holds; false after the bound.
    bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 20000);
    void Connect();

    // A control of the main window, the expert dialog or the log window by name.
    template <typename T> T* W(const char* AName) const {
        const QString name = QString::fromUtf8(AName);
        if (T* w = FForm->findChild<T*>(name))
            return w;
        if (T* w = FForm->ExpertForm().findChild<T*>(name))
            return w;
        return FForm->LogForm().findChild<T*>(name);
    }
    // The text of a field, or of a value shown in a cell of the window's value view.
    QString Text(const char* AName) const;
    void Click(const char* AName);
    // Types AText into a field and leaves it.
    void Leave(const char* AName, const QString& AText);
    // The program's own dialogs are answered as a user would, by clicking their buttons: the
    // write preview (its header and "title: regulator -> new" rows are kept) and the backups
    // dialog (its rows are kept; FBackupChoice chooses a row, -1 cancels).
    void AnswerDialogs();
    struct TPreview {
        std::string Header;
        std::vector<std::string> Lines;
    };
    std::vector<TPreview> FPreviews;
    bool FPreviewWrite = true;
    bool FVerifyStored = false;
    std::vector<std::vector<std::string>> FBackupRows;
    int FBackupChoice = 0;
    std::unique_ptr<QTimer> FDialogTimer;

    // Texts of the messages shown so far.
    std::vector<std::string> Messages() const;

    // Regulator memory at AAddress (little-endian).
    int Byte(uint32_t AAddress) const;
    int I16(uint32_t AAddress) const;

    std::unique_ptr<QTemporaryDir> FDir;
    std::shared_ptr<TSimRegulatorDevice> FDevice;
    std::unique_ptr<TMainForm> FForm;
    std::vector<TMessageRequest> FRequests;
    std::vector<std::string> FStatusAtMessage; // the status panel's text at each message
    TMsgButton FAnswer = mbYes; // answer to questions
    bool FTerminated = false;
};
