#pragma once
// The restore dialog: the automatic backups, newest first, with their time, firmware, device and
// the number of parameters in which each differs from the regulator; Restore chooses one.
// User-interface thread.

#include <QDialog>
#include <string>
#include <vector>

#include "BackupList.h"

class QTreeWidget;

class TBackupForm : public QDialog {
public:
    TBackupForm(const std::vector<TBackupEntry>& ABackups, QWidget* AParent);
    // The chosen backup's path; empty when none is chosen.
    std::string FileName() const;

private:
    std::vector<TBackupEntry> FBackups;
    QTreeWidget* FList = nullptr;
};
