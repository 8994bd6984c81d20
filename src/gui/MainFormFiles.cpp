// Configuration files, the program settings file, the language file and the firmware update.
#include <QFileDialog>
#include <QFileInfo>

#include "AppTexts.h"
#include "ComThread.h"
#include "ComThreads.h"
#include "ConfigFile.h"
#include "Folders.h"
#include "GuiText.h"
#include "LogForm.h"
#include "MainForm.h"
#include "MessageBox.h"
#include "ProgramSettings.h"
#include "ExpertForm.h"

namespace {
// "Description (*.ext)|*.ext|..." as a Qt filter list.
QString QtFilter(const std::string& AFilter) {
    const QStringList parts = QStr(AFilter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = QString(parts[i + 1]).replace(';', ' ');
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + pattern + ")");
    }
    if (filters.isEmpty())
        filters << parts.value(0);
    return filters.join(";;");
}

std::string WithSlash(const std::string& AFolder) {
    if (AFolder.empty() || AFolder.back() == '/' || AFolder.back() == '\\')
        return AFolder;
    return AFolder + PathDelim();
}
} // namespace

std::string TMainForm::FileDialog(bool ASave, const std::string& AFilter, const std::string& AExt) {
    const std::string& folder = ASave ? FSaveFolder : FOpenFolder;
    std::string chosen;
    if (FFileDialogHook) {
        chosen = FFileDialogHook(ASave, AFilter, folder);
    } else {
        QFileDialog dialog(this, QString(), QStr(folder), QtFilter(AFilter));
        dialog.setObjectName(ASave ? "SDMain" : "ODMain");
        dialog.setDefaultSuffix(QStr(AExt));
        dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = Str(dialog.selectedFiles().front());
    }
    if (chosen.empty())
        return {};
    // The next dialog starts where this file was chosen, and the settings remember it.
    const std::string chosenFolder = WithSlash(Str(QFileInfo(QStr(chosen)).absolutePath()));
    (ASave ? FSaveFolder : FOpenFolder) = chosenFolder;
    (ASave ? FChosenSaveFolder : FChosenOpenFolder) = chosenFolder;
    return chosen;
}

void TMainForm::ACOpenExecute() {
    const std::string name = FileDialog(false, MsgFltConfiguration.Get(), "gvz");
    if (!name.empty())
        LoadConfiguration(name);
}

void TMainForm::ACSaveExecute() {
    const std::string name = FileDialog(true, MsgFltConfiguration.Get(), "gvz");
    if (!name.empty())
        SaveConfiguration(name);
}

bool TMainForm::LoadConfiguration(const std::string& AFileName, bool ATell) {
    const TConfigLoad result = ::LoadConfiguration(DataItems(), AFileName);
    // Every field the file names takes its value, also where the item held it already and only
    // the field had been edited.
    for (size_t i = 0; i < result.Present.size(); ++i)
        if (result.Present[i])
            ItemUpdate(static_cast<int>(i));
    if (result.Result == clLoaded)
        FSession->SettleForm(foFile, FormFields());
    if (result.Result != clLoaded)
        ErrorDlg(this, result.Message);
    else if (ATell)
        MessageDlg(this, result.Message, miInformation, mbOK);
    return result.Result == clLoaded;
}

void TMainForm::SaveConfiguration(const std::string& AFileName) {
    FormToItems();
    const TConfigSave result = ::SaveConfiguration(DataItems(), AFileName);
    if (result.Saved)
        FSession->SettleForm(foFile, FormFields());
    if (result.Saved)
        MessageDlg(this, result.Message, miInformation, mbOK);
    else
        ErrorDlg(this, result.Message);
}

void TMainForm::UpdateFirmware() {
    const std::string name = FileDialog(false, MsgFltApplication.Get(), "kvz");
    if (name.empty())
        return;
    // The way back to the configuration the old firmware held.
    if (!FSession->BackupBeforeFirmware())
        return;
    FSession->UpdateFirmware(name);
}

void TMainForm::SaveProgramSettings() {
    const std::string error = FSession->SaveSettings(FChosenOpenFolder, FChosenSaveFolder, FLanguage, Paths());
    // The program still ends; the user learns that the settings were not kept.
    if (!error.empty())
        ErrorDlg(this, error);
}
