/*
 * Names, saves, lists and prunes configuration backups in one folder. SaveBackup builds a name
 * from a stamp, a firmware part and a device part, adds a sequence when that name is taken, saves
 * the list, and only then calls RotateBackups. ListBackups and RotateBackups both go through
 * FindBackups. FindBackups keeps only names that ParseName accepts and sorts them newest first, so
 * rotation deletes from the oldest end and leaves other files alone.
 */
#include "Backups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AppTexts.h"
#include "Clock.h"
#include "ConfigFile.h"
#include "DataItem.h"
#include "DataItemList.h"
#include "VariableMap.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t StampLength = 15; // "YYYYMMDD-HHMMSS"
const char* const BackupExtension = ".gvz";

// Letters, digits, "." and "-" stay; "_" separates the parts of a name and is replaced too.
std::string NamePart(const std::string& AText) {
    std::string out;
    for (char c : AText) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '.' ||
                          c == '-';
        out += keep ? c : '-';
    }
    // Leading dots would hide the file; runs of "-" from spaces read badly.
    out.erase(0, std::min(out.find_first_not_of(".-"), out.size()));
    // Collapses each run of "-" to one: "a  b" gave "a--b" and becomes "a-b".
    out.erase(std::unique(out.begin(), out.end(), [](char a, char b) { return a == '-' && b == '-'; }), out.end());
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    // A text with nothing left, such as "" or "...", gives "unknown", so a name part is never
    // empty and ParseName still finds both parts.
    return out.empty() ? "unknown" : out;
}

// Byte copy of the UTF-8 form, the counterpart of the fs::u8path calls that turn names back into
// paths.
std::string Utf8(const fs::path& APath) {
    const std::u8string text = APath.u8string();
    return std::string(text.begin(), text.end());
}

// Also false when the text is too short, so callers may index the checked range without a length
// test of their own.
bool AllDigits(const std::string& AText, size_t AFrom, size_t ACount) {
    if (AText.size() < AFrom + ACount)
        return false;
    for (size_t i = AFrom; i < AFrom + ACount; ++i)
        if (AText[i] < '0' || AText[i] > '9')
            return false;
    return true;
}

// A backup's name taken apart; false for any other file.
struct TParsedName {
    std::string Stamp; // "YYYYMMDD-HHMMSS"
    int Sequence = 1;  // 2, 3, ... for later backups of the same second
    std::string Firmware;
    std::string Device;
};

bool ParseName(const std::string& AName, TParsedName& AParsed) {
    const size_t ext = std::strlen(BackupExtension);
    // The name must be longer than stamp plus extension, so AName[pos] below is in range.
    if (AName.size() <= StampLength + ext || AName.compare(AName.size() - ext, ext, BackupExtension) != 0)
        return false;
    if (!AllDigits(AName, 0, 8) || AName[8] != '-' || !AllDigits(AName, 9, 6))
        return false;
    size_t pos = StampLength;
    AParsed.Stamp = AName.substr(0, StampLength);
    AParsed.Sequence = 1;
    // An optional "-N" after the stamp is the sequence of a later backup in the same second. An
    // empty N is rejected, and at most six digits keeps std::stoi in range.
    if (AName[pos] == '-') {
        const size_t end = AName.find('_', pos);
        if (end == std::string::npos || end == pos + 1 || !AllDigits(AName, pos + 1, end - pos - 1) ||
            end - pos - 1 > 6)
            return false;
        AParsed.Sequence = std::stoi(AName.substr(pos + 1, end - pos - 1));
        pos = end;
    }
    if (AName[pos] != '_')
        return false;
    // rest lies between that "_" and the extension, "NB-1.6_FT5X1" from "STAMP_NB-1.6_FT5X1.gvz".
    const std::string rest = AName.substr(pos + 1, AName.size() - ext - pos - 1);
    const size_t split = rest.find('_');
    // Exactly one more "_" with text on both sides; NamePart replaces "_" so that saved names
    // always split this way.
    if (split == std::string::npos || split == 0 || split + 1 == rest.size() ||
        rest.find('_', split + 1) != std::string::npos)
        return false;
    AParsed.Firmware = rest.substr(0, split);
    AParsed.Device = rest.substr(split + 1);
    return true;
}

struct TFoundBackup {
    TParsedName Name;
    fs::path Path;
};

// Newest first: by time stamp, then by sequence within one second.
std::vector<TFoundBackup> FindBackups(const std::string& AFolder) {
    std::vector<TFoundBackup> found;
    std::error_code ec;
    // With the error_code overloads, a missing or unreadable folder gives an empty list instead of
    // throwing; iteration stops at the first error.
    for (fs::directory_iterator it(fs::u8path(AFolder), ec), end; !ec && it != end; it.increment(ec)) {
        TParsedName parsed;
        if (it->is_regular_file(ec) && ParseName(Utf8(it->path().filename()), parsed))
            found.push_back({parsed, it->path()});
    }
    // Fixed-width digit stamps compare as strings in time order; a name without a sequence counts
    // as 1, so its "-2" sorts as newer.
    std::sort(found.begin(), found.end(), [](const TFoundBackup& a, const TFoundBackup& b) {
        if (a.Name.Stamp != b.Name.Stamp)
            return a.Name.Stamp > b.Name.Stamp;
        return a.Name.Sequence > b.Name.Sequence;
    });
    return found;
}

} // namespace

TBackupStamp BackupStampNow() {
    // Days since 30 Dec 1899 in local time, split into the civil date (days from 1 Mar 0000).
    const double days = SystemNow();
    // Rounds to the nearest second; a day fraction of 0.75 gives second 64800 of the day,
    // 18:00:00.
    const auto seconds = static_cast<long long>(std::floor(days * 86400.0 + 0.5));
    const long long dayNumber = seconds / 86400;
    const long long secondOfDay = seconds % 86400;
    long long z = dayNumber - 25569 + 719468; // to days since 1970, then since 1 Mar 0000
    // An era is 400 years of 146097 days; the adjustment floors negative z into the era before
    // instead of era 0.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Year within the era, 0 to 399; the subtracted terms remove leap days so that the division by
    // 365 comes out exact.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0) to February (11); values 10 and 11 are January and February
    // of the next year, hence the extra year below.
    const long long mp = (5 * doy + 2) / 153;
    TBackupStamp stamp;
    stamp.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    stamp.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    stamp.Year = static_cast<int>(yoe + era * 400 + (stamp.Month <= 2 ? 1 : 0));
    stamp.Hour = static_cast<int>(secondOfDay / 3600);
    stamp.Minute = static_cast<int>(secondOfDay / 60 % 60);
    stamp.Second = static_cast<int>(secondOfDay % 60);
    return stamp;
}

std::string BackupFolder(const TSettingsPaths& APaths) { return APaths.SettingsFolder + "backups/"; }

std::string BackupDevice(const std::string& AConnectionText) {
    const size_t at = AConnectionText.find("SN:");
    if (at == std::string::npos)
        return NamePart(AConnectionText);
    const size_t start = at + 3;
    // The serial number ends at the first ",", ")" or space, or at the end of the text.
    const size_t end = AConnectionText.find_first_of(",) ", start);
    return NamePart(AConnectionText.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::string BackupFirmware(const TDataItemList& AList) {
    auto ch = [&](int AItem, int AIndex) {
        // Each character is the low byte of an item value; bytes unfit for a name are replaced
        // later when BackupFileName applies NamePart.
        return static_cast<char>(static_cast<uint8_t>(AList.Items(AItem)->GetValue(AIndex)));
    };
    return std::string{ch(FIndFWType, 0), ch(FIndFWType, 1), '-', ch(FIndFWVersion, 0), '.', ch(FIndFWVersion, 1)};
}

std::string BackupFileName(const TBackupStamp& AStamp, const std::string& AFirmware, const std::string& ADevice) {
    char stamp[32];
    // In-range fields print exactly StampLength characters, which ParseName and the sequence
    // insertion below rely on.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", AStamp.Year, AStamp.Month, AStamp.Day,
                  AStamp.Hour, AStamp.Minute, AStamp.Second);
    return std::string(stamp) + "_" + NamePart(AFirmware) + "_" + NamePart(ADevice) + BackupExtension;
}

TBackupSave SaveBackup(const TDataItemList& AList, const std::string& AFolder, const TBackupStamp& AStamp,
                       const std::string& AFirmware, const std::string& ADevice) {
    TBackupSave result;
    const std::string name = BackupFileName(AStamp, AFirmware, ADevice);
    std::error_code ec;
    fs::create_directories(fs::u8path(AFolder), ec);
    if (ec) {
        result.FileName = AFolder;
        result.Message = FormatMsg(MsgErrBackup.Get(), AFolder) + " " + ec.message();
        return result;
    }
    fs::path path = fs::u8path(AFolder) / fs::u8path(name);
    // A taken name gets "-2", "-3", ... after the stamp, "STAMP_fw_dev.gvz" becoming
    // "STAMP-2_fw_dev.gvz"; an error in fs::exists ends the search at the name just tried.
    for (int sequence = 2; fs::exists(path, ec); ++sequence)
        path = fs::u8path(AFolder) /
               fs::u8path(name.substr(0, StampLength) + "-" + std::to_string(sequence) + name.substr(StampLength));
    result.FileName = Utf8(path);
    const TConfigSave save = SaveConfiguration(AList, result.FileName);
    // A failed save returns before rotation, so no existing backup is removed.
    if (!save.Saved) {
        result.Message = FormatMsg(MsgErrBackup.Get(), result.FileName) + " " + save.Message;
        return result;
    }
    result.Saved = true;
    RotateBackups(AFolder);
    return result;
}

std::vector<TBackupInfo> ListBackups(const std::string& AFolder) {
    std::vector<TBackupInfo> list;
    for (const TFoundBackup& b : FindBackups(AFolder)) {
        const std::string& s = b.Name.Stamp;
        // Stamp positions 0-7 hold the date and 9-14 the time. The sequence is dropped, so backups
        // of one second show the same Time.
        const std::string time = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) +
                                 ":" + s.substr(11, 2) + ":" + s.substr(13, 2);
        list.push_back({Utf8(b.Path), time, b.Name.Firmware, b.Name.Device});
    }
    return list;
}

void RotateBackups(const std::string& AFolder, int AKeep) {
    const std::vector<TFoundBackup> found = FindBackups(AFolder);
    std::error_code ec;
    // A negative AKeep counts as 0 and removes every backup; removal errors are ignored and leave
    // that file in place.
    for (size_t i = static_cast<size_t>(std::max(AKeep, 0)); i < found.size(); ++i)
        fs::remove(found[i].Path, ec);
}
