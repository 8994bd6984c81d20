#pragma once
// The backups as the restore dialog lists them: each with the number of parameters in which it
// differs from the regulator's configuration as last read. User-interface thread (items).

#include <string>
#include <vector>

#include "Backups.h"

class TDataItemList;

struct TBackupEntry {
    TBackupInfo Info;
    // The number of differing parameters; empty when there is no regulator to compare with,
    // "?" when the file cannot be read.
    std::string Differences;
};

// The backups in AFolder, newest first; ARegulator null: not compared.
std::vector<TBackupEntry> BackupEntries(const std::string& AFolder, const TDataItemList* ARegulator);
