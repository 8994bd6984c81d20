/*
 * Lists a folder's backups newest first and, given the regulator's items, counts for each how many
 * shown parameters differ. Each file is loaded into its own copy of the regulator's map, and only
 * parameters present in the file are compared.
 */
#include "BackupList.h"

#include "CheckedWrite.h"
#include "ConfigComparison.h"
#include "ConfigFile.h"
#include "DataItemList.h"

std::vector<TBackupEntry> BackupEntries(const std::string& AFolder, const TDataItemList* ARegulator) {
    std::vector<TBackupEntry> entries;
    for (TBackupInfo& info : ListBackups(AFolder)) {
        TBackupEntry entry{std::move(info), {}};
        if (ARegulator) {
            // Over the regulator's configuration, as the form holds a backup after opening it.
            auto backup = CopyOfMap(*ARegulator);
            const TConfigLoad load = LoadConfiguration(*backup, entry.Info.FileName);
            // A failed load gives "?" instead of a count.
            entry.Differences = load.Result == clLoaded
                                    ? std::to_string(CompareShown(*ARegulator, *backup, &load.Present).size())
                                    : "?";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
