/*
 * Holds the one table that ties language-file keys to message texts, form captions and combo
 * entries, with the built-in Czech defaults beside them, and the helpers that read it. Small
 * makers fill TLanguageKey records by kind. BuildKeys lists them in the order the loader applies
 * them, which matters for composite messages and for the selection and copy keys placed after the
 * entries they use. LanguageKeys builds the table once, while DefaultCaption and ComboDefaults
 * give the built-in texts a form starts with.
 */
#include "LanguageKeys.h"

#include <cstring>
#include <sstream>

#include "AppTexts.h"
#include "ComKernelTexts.h"
#include "FirmwareTexts.h"
#include "ProtoLumenTexts.h"

namespace {

// The table keeps AText by address, and the file's text goes straight into it, so the message
// object must outlive the table.
TLanguageKey Msg(const char* AKey, TMessageText& AText) {
    // Kind lkMessage on lfMain with no controls and entry 0; only the text pointer is used when
    // the key is applied.
    return {AKey, lkMessage, lfMain, "", 0, &AText, nullptr};
}
// AControls is a space-separated list of control names on AForm, each set to the same text.
// ADefault is the built-in text that DefaultCaption returns for any of them.
TLanguageKey Cap(const char* AKey, const char* AControls, const char* ADefault, TLangForm AForm = lfMain) {
    return {AKey, lkCaption, AForm, AControls, 0, nullptr, ADefault};
}
// ACombo names the combos on AForm, and AEntry is the position the text takes in each. ADefault
// may be null where the built-in list has no such entry.
TLanguageKey Entry(const char* AKey, const char* ACombo, int AEntry, const char* ADefault,
                   TLangForm AForm = lfMain) {
    // One key name may feed several records: "triac1" is both a main-form caption and entry 1 of
    // the expert CoBInvertedOutput list.
    return {AKey, lkComboEntry, AForm, ACombo, AEntry, nullptr, ADefault};
}
// Carries the name of the key it follows rather than a key of its own. The loader selects entry 0
// of ACombo once the entries before it in the table are set, even when the file lacks that key.
TLanguageKey Select(const char* AAfterKey, const char* ACombo, TLangForm AForm = lfMain) {
    return {AAfterKey, lkSelectFirst, AForm, ACombo, 0, nullptr, nullptr};
}
// Like Select, it follows the preceding key. The first combo named is the source whose entries go
// to the rest.
TLanguageKey Copy(const char* AAfterKey, const char* ACombos) {
    // Copy keys are fixed to lfMain, and every group copied this way in the table lives on the
    // main window.
    return {AAfterKey, lkCopyEntries, lfMain, ACombos, 0, nullptr, nullptr};
}
// One piece of a composite message: AKind says whether the piece starts, continues or ends the
// text held in AText.
TLanguageKey Part(const char* AKey, TLangKind AKind, TMessageText& AText) {
    return {AKey, AKind, lfMain, "", 0, &AText, nullptr};
}

// Returns the records by value once; LanguageKeys keeps the only copy the program reads.
std::vector<TLanguageKey> BuildKeys() {
    // Order is part of the meaning: the parts of one composite message stay together from First to
    // Last, and each Select or Copy record comes after the Entry records of the combo it reads. A
    // key may appear more than once to reach several targets: "exp_firmwareversion" sets a label
    // on both forms, "prio_unused" fills entry 0 of two combos, and "cominf_bootmodeentering" and
    // "cominf_resetting" each fill two message objects. A caption with an empty control list, such
    // as "exp_caption", sets the form's own caption.
    return {
        // Message box buttons.
        Msg("btn_yes", MsgBtnYes),
        Msg("btn_no", MsgBtnNo),
        Msg("btn_cancel", MsgBtnCancel),
        Msg("btn_close", MsgBtnClose),
        Msg("btn_abort", MsgBtnAbort),
        Msg("btn_retry", MsgBtnRetry),
        Msg("btn_ignore", MsgBtnIgnore),
        Msg("btn_all", MsgBtnAll),
        Msg("btn_notoall", MsgBtnNoToAll),
        Msg("btn_yestoall", MsgBtnYesToAll),
        Msg("btn_help", MsgBtnHelp),

        // Main window.
        Cap("connect", "ACConnect", "&Připojit"),
        Cap("disconnect", "ACDisconnect", "O&dpojit"),
        Cap("config", "ACConfig", "&Konfigurovat připojení"),
        Cap("log", "BuLog", "&Log..."),
        Cap("expert", "BUExpert", "E&xpertní nastavení..."),
        Cap("diagnose", "BUDiagnose", "D&iagnostika..."),
        Cap("setdefaults", "BUSetDefaults", "&Výchozí nastavení..."),
        Cap("open", "ACOpen", "&Otevřít..."),
        Cap("save", "ACSave", "&Uložit..."),
        Cap("read", "ACRead", "&Načíst"),
        Cap("write", "ACWrite", "&Zapsat..."),
        Cap("restorebackup", "ACRestore", "O&bnovit zálohu..."),
        Msg("writing", MsgWriting),
        Cap("close", "BUClose", "Kon&ec..."),
        Cap("meas", "LBMeas", "Měřené veličiny:"),
        Cap("power_l1", "LBPowerL1", "Výkon L1:"),
        Cap("power_l2", "LBPowerL2", "Výkon L2:"),
        Cap("power_l3", "LBPowerL3", "Výkon L3:"),
        Cap("power_sum", "LBPowerSum", "Součet fází:"),
        Cap("temperature", "LBTemp", "Teplota:"),
        Cap("timereg", "LBTime", "Čas regulátoru:"),
        Cap("inputsettings", "LBInputSettings", "Nastavení vstupů:"),
        Cap("regsetup", "LBRegSetup", "Nastavení regulace:"),
        Entry("reg_eachphase", "CoBRegSetup", 0, "každá fáze samostatně"),
        Entry("reg_phasesum", "CoBRegSetup", 1, "součet všech fází"),
        Select("reg_phasesum", "CoBRegSetup"),
        Cap("i_dir1", "LBIDir1", "Směr proudu fáze L1:"),
        Cap("i_dir2", "LBIDir2", "Směr proudu fáze L2:"),
        Cap("i_dir3", "LBIDir3", "Směr proudu fáze L3:"),
        Entry("i_dir_normal", "CoBIDir1", 0, "výchozí"),
        Entry("i_dir_opposite", "CoBIDir1", 1, "obrácený"),
        Copy("i_dir_opposite", "CoBIDir1 CoBIDir2 CoBIDir3"),
        Cap("errors", "LBErrors", "Chybové a informační stavy:"),
        Cap("err_l1", "LBErrL1", "Chybí napětí L1"),
        Cap("err_l2", "LBErrL2", "Chybí napětí L2"),
        Cap("err_l3", "LBErrL3", "Chybí napětí L3"),
        Cap("err_sensor", "LBErrSensor", "Chyba čidla teploty"),
        Cap("err_temp", "LBErrTemp", "Překročena max. teplota"),
        Cap("inf_lowtariff", "LBInfLowTarif", "Nízký tarif (\"noční proud\")"),
        Cap("inf_td", "LBInfTandel", "Tandel je aktivní"),
        Cap("inf_test", "LBInfTestOutputs", "Test výstupů je aktivní"),
        Cap("meas_ssr", "LBMeasSSR", "Měřené veličiny SSR:"),
        Cap("power_triac1", "LBActPower1", "Příkon Triak 1:"),
        Cap("power_triac2", "LBActPower2", "Příkon Triak 2:"),
        Cap("power_relay1", "LBActPower3", "Příkon Relé 1:"),
        Cap("power_relay2", "LBActPower4", "Příkon Relé 2:"),
        Cap("power_ssr1", "LBActPower5", "Příkon SSR 1:"),
        Cap("power_ssr2", "LBActPower6", "Příkon SSR 2:"),
        Cap("energy_triac1", "LBActEnergy1", "Energie Triak 1:"),
        Cap("energy_triac2", "LBActEnergy2", "Energie Triak 2:"),
        Cap("energy_relay1", "LBActEnergy3", "Energie Relé 1:"),
        Cap("energy_relay2", "LBActEnergy4", "Energie Relé 2:"),
        Cap("energy_ssr1", "LBActEnergy5", "Energie SSR 1:"),
        Cap("energy_ssr2", "LBActEnergy6", "Energie SSR 2:"),
        Cap("outputs", "LBOutputs", "Nastavení výstupů:"),
        Cap("triac1", "LBOutput1", "Triak 1"),
        Entry("triac1", "CoBInvertedOutput", 1, "Triak 1", lfExpert),
        Cap("triac2", "LBOutput2", "Triak 2"),
        Entry("triac2", "CoBInvertedOutput", 2, "Triak 2", lfExpert),
        Cap("relay1", "LBOutput3", "Relé 1"),
        Entry("relay1", "CoBInvertedOutput", 3, "Relé 1", lfExpert),
        Cap("relay2", "LBOutput4", "Relé 2"),
        Entry("relay2", "CoBInvertedOutput", 4, "Relé 2", lfExpert),
        Cap("function", "LBFunc1 LBFunc2 LBFunc3 LBFunc4 LBFunc5 LBFunc6", "Funkce:"),
        Entry("func_relay", "CoBFunc1", 0, "relé"),
        Entry("func_prop", "CoBFunc1", 1, "plynulá reg."),
        Copy("func_prop", "CoBFunc1 CoBFunc2 CoBFunc3 CoBFunc4 CoBFunc5 CoBFunc6"),
        Cap("label", "LBName1 LBName2 LBName3 LBName4 LBName5 LBName6", "Jmenovka:"),
        Cap("priority", "LBPrio1 LBPrio2 LBPrio3 LBPrio4 LBPrio5 LBPrio6", "Priorita:"),
        Entry("prio_unused", "CoBPrio1", 0, "nepoužito"),
        Entry("prio_unused", "CoBInvertedOutput", 0, "žádný", lfExpert),
        Entry("prio_1", "CoBPrio1", 1, "první"),
        Entry("prio_2", "CoBPrio1", 2, "druhá"),
        Entry("prio_3", "CoBPrio1", 3, "třetí"),
        Entry("prio_4", "CoBPrio1", 4, "čtvrtá"),
        Entry("prio_5", "CoBPrio1", 5, nullptr),
        Entry("prio_6", "CoBPrio1", 6, nullptr),
        Select("prio_6", "CoBInvertedOutput", lfExpert),
        Copy("prio_6", "CoBPrio1 CoBPrio2 CoBPrio3 CoBPrio4 CoBPrio5 CoBPrio6"),
        Cap("phase", "LBPhase1 LBPhase2 LBPhase3 LBPhase4 LBPhase5 LBPhase6", "Fáze:"),
        Cap("power", "LBPower1 LBPower2 LBPower3 LBPower4 LBPower5 LBPower6", "Připojený příkon:"),
        Cap("ondelay", "LBTimeOn1 LBTimeOn2 LBTimeOn3 LBTimeOn4 LBTimeOn5 LBTimeOn6", "Zpoždění sepnutí:"),
        Cap("offdelay", "LBTimeOff1 LBTimeOff2 LBTimeOff3 LBTimeOff4 LBTimeOff5 LBTimeOff6", "Zpoždění vypnutí:"),
        Cap("maxpower", "LBMaxPower1 LBMaxPower2 LBMaxPower5 LBMaxPower6", "Maximální příkon:"),
        Cap("fullpower", "CBFullPower1 CBFullPower2 CBFullPower5 CBFullPower6", "plný výkon"),
        Cap("td_time", "CBTDTime1 CBTDTime2 CBTDTime3 CBTDTime4 CBTDTime5 CBTDTime6", "NT Od - Do:"),

        // Expert dialog.
        Cap("exp_caption", "", "Expertní nastavení", lfExpert),
        Cap("exp_calib", "LBCalib", "Kalibrace výkonové odchylky:", lfExpert),
        Cap("exp_offset", "LBPowerOffset", "Výkonový ofset:", lfExpert),
        Cap("exp_tempfan", "LBTempFAN", "Teplota spínání ventilátoru:", lfExpert),
        Cap("exp_tempmax", "LBTempMax", "Maximální teplota regulátoru:", lfExpert),
        Cap("exp_misc", "LBMisc", "Různá nastavení:", lfExpert),
        Cap("exp_switchover", "CBRelaySwitchover", "Okamžité přepínání relé", lfExpert),
        Cap("exp_irs_priocount", "LBIRSPrioCount", "Počet priorit:", lfExpert),
        Cap("exp_cooling", "LBCooling", "Chlazení:", lfExpert),
        Cap("exp_coolstandby", "CBStandbyCooling", "Chladit v režimu stand-by", lfExpert),
        Cap("exp_fanmode", "LBFANMode", "Režim ventilátoru:", lfExpert),
        Entry("exp_fanmode1", "CoBFANMode", 0, "nepřetržitě", lfExpert),
        Entry("exp_fanmode2", "CoBFANMode", 1, "podle teploty", lfExpert),
        Select("exp_fanmode2", "CoBFANMode", lfExpert),
        Cap("exp_tddelay", "LBDelayTimeTD", "Zpoždění Tandel:", lfExpert),
        Cap("exp_tdtime", "LBTimeTD", "Čas do aktivace Tandel:", lfExpert),
        Cap("exp_tdlimit", "LBTDProductionLimit", "Limit výroby pro Tandel:", lfExpert),
        Cap("exp_td_resettype", "LBTDResetType", "Tandel - Reset počítadel energií:", lfExpert),
        Entry("exp_tdr_productionstart", "CoBTDResetType", 0, "zahájení výroby", lfExpert),
        Entry("exp_tdr_fixedtime", "CoBTDResetType", 1, "fixní čas", lfExpert),
        Select("exp_tdr_fixedtime", "CoBTDResetType", lfExpert),
        Cap("exp_td_resettime", "LBTDResetTime", "Pevný čas resetu energií:", lfExpert),
        Cap("exp_tdtimer", "LBTDTimer", "Další reset čítačů energií Tandel za:", lfExpert),
        Cap("exp_invertedoutput", "LBInvertedOutput", "Invertovaný výstup:", lfExpert),
        Cap("exp_synctime", "CBTimeSync", "Nastavit čas podle klienta", lfExpert),
        Cap("exp_reset_on_write", "CBReset", "Resetovat regulátor po zápisu nastavení", lfExpert),
        Cap("exp_firmwareversion", "LBFWVersion", "Verze firmwaru:"),
        Cap("exp_firmwareversion", "LBFWVersion", "Verze firmwaru:", lfExpert),
        Cap("exp_firmwareupdate", "BUUpdate", "Aktualizovat firmware...", lfExpert),
        Cap("exp_programsettings", "LBProgramSettings", "Nastavení programu:", lfExpert),
        Cap("exp_language", "LBLanguage", "Jazyk:", lfExpert),
        Cap("exp_langnote", "LBLangNote", "Změna jazyka se projeví po restartu programu.", lfExpert),
        Entry("exp_lang1", "CoBLanguage", 0, "Čeština", lfExpert),
        Entry("exp_lang2", "CoBLanguage", 1, "Angličtina", lfExpert),
        Entry("exp_lang3", "CoBLanguage", 2, "Němčina", lfExpert),
        Entry("exp_langcustom", "CoBLanguage", 3, "Jiný", lfExpert),
        Select("exp_langcustom", "CoBLanguage", lfExpert),

        // Log window.
        Cap("log_save", "BUSave", "Uložit...", lfLog),
        Cap("log_clear", "BUClear", "Vymazat", lfLog),
        Msg("log_error", MsgLogError),
        Msg("log_warning", MsgLogWarning),
        Msg("log_note", MsgLogNote),
        Msg("log_hint", MsgLogHint),
        Msg("log_info", MsgLogInfo),
        Msg("log_inputerror", MsgLogInputError),
        Msg("log_ioerror", MsgLogIOError),

        // Message texts.
        Msg("app_version", MsgAppVersion),
        Msg("app_verunknown", MsgAppVersionUnknown),
        Msg("query_exit", MsgQueryExit),
        Msg("query_setdefaults", MsgQuerySetDefaults),
        Msg("err_driver", MsgErrDriver),
        Part("err_priorities1", lkCompositeFirst, MsgErrPriorities),
        Part("err_priorities2", lkCompositeNext, MsgErrPriorities),
        Part("err_priorities3", lkCompositeNext, MsgErrPriorities),
        Part("err_priorities4", lkCompositeNext, MsgErrPriorities),
        Part("err_priorities5", lkCompositeNext, MsgErrPriorities),
        Part("err_priorities6", lkCompositeLast, MsgErrPriorities),
        Msg("err_configwrite", MsgErrConfigWrite),
        Msg("err_datainvalid", MsgErrDataInvalid),
        Msg("err_record", MsgErrRecord),
        Msg("trend_title", MsgTrendTitle),
        Msg("trend_follow", MsgTrendFollow),
        Msg("trend_record", MsgTrendRecord),
        Msg("trend_stoprecord", MsgTrendStopRecord),
        Msg("trend_exportpng", MsgTrendExportPng),
        Msg("trend_exportcsv", MsgTrendExportCsv),
        Msg("trend_sinceconnect", MsgTrendSinceConnect),
        Msg("trend_today", MsgTrendToday),
        Msg("trend_total", MsgTrendTotal),
        Msg("trend_exported", MsgTrendExported),
        Msg("trend_temperature", MsgTrendTemperature),
        Msg("err_export", MsgErrExport),
        Msg("err_incompatibledevice", MsgErrIncompatibleDevice),
        Part("err_incompatiblefirmware1", lkCompositeFirst, MsgErrIncompatibleFirmware),
        Part("err_incompatiblefirmware2", lkCompositeLast, MsgErrIncompatibleFirmware),
        Msg("inf_loaddata", MsgInfLoadData),
        Msg("inf_savedata", MsgInfSaveData),
        Msg("inf_configwrite", MsgInfConfigWrite),
        Msg("inf_connecting", MsgInfConnecting),
        Msg("inf_connected", MsgInfConnected),
        Msg("inf_disconnecting", MsgInfDisconnecting),
        Msg("inf_disconnected", MsgInfDisconnected),
        Msg("inf_noresponse", MsgInfNoResponse),
        Msg("flt_configuration", MsgFltConfiguration),
        Msg("flt_application", MsgFltApplication),
        Msg("inf_timesync_no", MsgInfTimeSyncNo),
        Msg("inf_timesync_yes", MsgInfTimeSyncYes),
        Msg("inf_td_active", MsgInfTDActive),
        Msg("inf_td_inactive", MsgInfTDInactive),
        Msg("err_backup", MsgErrBackup),
        Msg("inf_writeverified", MsgInfWriteVerified),
        Msg("qst_writepreview", MsgQstWritePreview),
        Msg("inf_nothingtowrite", MsgInfNothingToWrite),
        Msg("inf_writestored", MsgInfWriteStored),
        Msg("err_writediffers", MsgErrWriteDiffers),
        Msg("err_storeddiffers", MsgErrStoredDiffers),
        Msg("inf_writestate_unchanged", MsgWriteStateUnchanged),
        Msg("err_writestate_working", MsgWriteStateWorking),
        Msg("err_writestate_unconfirmed", MsgWriteStateUnconfirmed),
        Msg("err_writestate_unknown", MsgWriteStateUnknown),
        Msg("err_restartfailed", MsgErrRestartFailed),
        Msg("wrn_nofirmwarebackup", MsgWrnNoFirmwareBackup),
        Msg("preview_caption", MsgPreviewCaption),
        Msg("preview_parameter", MsgPreviewParameter),
        Msg("preview_regulator", MsgPreviewRegulator),
        Msg("preview_new", MsgPreviewNew),
        Msg("preview_verifystored", MsgPreviewVerifyStored),
        Msg("btn_write", MsgBtnWrite),
        Msg("qst_keepform", MsgQstKeepForm),
        Msg("btn_keepform", MsgBtnKeepForm),
        Msg("btn_showregulator", MsgBtnShowRegulator),
        Msg("query_discardchanges", MsgQueryDiscardChanges),
        Msg("backups_caption", MsgBackupsCaption),
        Msg("backups_time", MsgBackupsTime),
        Msg("backups_firmware", MsgBackupsFirmware),
        Msg("backups_device", MsgBackupsDevice),
        Msg("backups_differences", MsgBackupsDifferences),
        Msg("backups_none", MsgBackupsNone),
        Msg("btn_restore", MsgBtnRestore),
        Msg("comerr_terminated", MsgFirmwareAborted),
        Msg("comerr_nodriver", MsgProtoNoDriver),
        Msg("comerr_noprotocol", MsgKernelNoProtocol),
        Msg("comerr_connect", MsgKernelConnectFailed),
        Msg("comerr_disconnect", MsgKernelDisconnectFailed),
        Msg("comerr_writetodriver", MsgProtoWriteToDriver),
        Msg("comerr_readfromdriver", MsgProtoReadFromDriver),
        Msg("comerr_badcrc", MsgProtoBadCRC),
        Msg("comerr_badresponse", MsgProtoBadResponse),
        Msg("comerr_bootmode", MsgKernelBootModeFailed),
        Msg("comerr_reset", MsgKernelResetFailed),
        Msg("comerr_queuefull", MsgKernelQueueFull),
        Msg("comerr_download", MsgFirmwareDownloadFailed),
        Msg("comerr_download_bootloader", MsgFirmwareInBootLoader),
        Msg("comerr_download_openfile", MsgFirmwareOpening),
        Msg("comerr_download_no7z", MsgFirmwareNoSevenZip),
        Msg("comerr_download_integrity", MsgFirmwareIntegrity),
        Msg("comerr_download_checksum", MsgFirmwareChecksum),
        Msg("comerr_download_unsupported", MsgFirmwareInvalidFormat),
        Msg("comerr_download_filenotfound", MsgFirmwareNotFound),
        Msg("cominf_datawrite", MsgKernelWriteDone),
        Msg("cominf_collectionwrite", MsgKernelCollectionWritten),
        Msg("cominf_processing", MsgProcessing),
        Msg("status_exchange", MsgStatusExchange),
        Msg("status_refresh", MsgStatusRefresh),
        Msg("status_failures", MsgStatusFailures),
        Msg("status_speed_hint", MsgStatusSpeedHint),
        Msg("status_exchange_hint", MsgStatusExchangeHint),
        Msg("status_refresh_hint", MsgStatusRefreshHint),
        Msg("status_failures_hint", MsgStatusFailuresHint),
        Msg("doctor_hint", MsgDoctorHint),
        Msg("doctor_title", MsgDoctorTitle),
        Msg("doctor_running", MsgDoctorRunning),
        Msg("doctor_copy", MsgDoctorCopy),
        Msg("doctor_ok", MsgDoctorOk),
        Msg("doctor_warnings", MsgDoctorWarnings),
        Msg("doctor_failures", MsgDoctorFailures),
        Msg("cominf_filedownloading", MsgFirmwareDownloading),
        Msg("cominf_filedownloadingcaption", MsgFirmwareDownloadCaption),
        Msg("cominf_filedownload", MsgFirmwareDownloaded),
        Msg("cominf_bootmodeentering", MsgKernelBootModeStart),
        Msg("cominf_bootmodeentering", MsgProtoBootModeEntering),
        Msg("cominf_bootmodeentered", MsgKernelBootModeDone),
        Msg("cominf_resetting", MsgKernelResetStart),
        Msg("cominf_resetting", MsgProtoResetting),
        Msg("cominf_reset", MsgKernelResetDone),
    };
}

} // namespace

// Built on the first call and kept for the program's life, so references to the table and the
// message addresses in it stay valid. A function-local static is built only once, even when
// several threads call at the same time.
const std::vector<TLanguageKey>& LanguageKeys() {
    static const std::vector<TLanguageKey> keys = BuildKeys();
    return keys;
}

// Splits on whitespace, so any run of blanks separates names, and leading or trailing blanks give
// no empty names. Null and "" both give an empty list.
std::vector<std::string> SplitControls(const char* AControls) {
    std::vector<std::string> names;
    std::istringstream in(AControls ? AControls : "");
    std::string name;
    // Extraction stops at the end of the input; since blanks separate names, a control name cannot
    // hold a space.
    while (in >> name)
        names.push_back(name);
    return names;
}

// The built-in item lists each combo starts with, one record per combo and form, built once.
// Numbered combos share one list each: CoBPrio1 to CoBPrio6 all start with the five priority
// texts.
const std::vector<TComboDefault>& ComboDefaults() {
    // For the combos both name, these texts are the same Czech built-ins that the table's Entry
    // defaults hold, so a change to one should be made in the other.
    static const std::vector<TComboDefault> combos = [] {
        // Five priority texts, entries 0 to 4. Entries 5 and 6 come only from a language file,
        // because their Entry keys have no default and SetComboEntry appends them at positions 5
        // and 6.
        const std::vector<const char*> prio{"nepoužito", "první", "druhá", "třetí", "čtvrtá"};
        // The phase lists, like the priority-count list below, have no Entry keys in the table, so
        // no language file changes them.
        const std::vector<const char*> phase{"L1", "L2", "L3"};
        const std::vector<const char*> func{"relé", "plynulá reg."};
        const std::vector<const char*> dir{"výchozí", "obrácený"};
        std::vector<TComboDefault> c{{lfMain, "CoBRegSetup", {"každá fáze samostatně", "součet všech fází"}}};
        for (const char* n : {"CoBIDir1", "CoBIDir2", "CoBIDir3"})
            c.push_back({lfMain, n, dir});
        for (const char* n : {"CoBFunc1", "CoBFunc2", "CoBFunc3", "CoBFunc4", "CoBFunc5", "CoBFunc6"})
            c.push_back({lfMain, n, func});
        for (const char* n : {"CoBPrio1", "CoBPrio2", "CoBPrio3", "CoBPrio4", "CoBPrio5", "CoBPrio6"})
            c.push_back({lfMain, n, prio});
        for (const char* n : {"CoBPhase1", "CoBPhase2", "CoBPhase3", "CoBPhase4", "CoBPhase5", "CoBPhase6"})
            c.push_back({lfMain, n, phase});
        // Each list's order is the position that the table's Entry keys refer to: "nepřetržitě" is
        // entry 0 of CoBFANMode, matching "exp_fanmode1".
        c.push_back({lfExpert, "CoBFANMode", {"nepřetržitě", "podle teploty"}});
        c.push_back({lfExpert, "CoBTDResetType", {"zahájení výroby", "fixní čas"}});
        c.push_back({lfExpert, "CoBIRSPrioCount", {"0", "1", "2", "3", "4"}});
        // Entry 0 is filled by the "prio_unused" key on the expert form, and entries 1 to 4 by the
        // output keys "triac1" to "relay2".
        c.push_back({lfExpert, "CoBInvertedOutput", {"žádný", "Triak 1", "Triak 2", "Relé 1", "Relé 2"}});
        // The four positions match the entry keys "exp_lang1" to "exp_langcustom", so a file's
        // entry 3 replaces the last one.
        c.push_back({lfExpert, "CoBLanguage", {"Čeština", "Angličtina", "Němčina", "Jiný"}});
        return c;
    }();
    return combos;
}

// The first caption key on AForm whose control list names AControl wins. The search is linear over
// the whole table and splits every list on each call. A form caption, whose control list is empty,
// is never found here, even for an empty AControl.
const char* DefaultCaption(TLangForm AForm, const std::string& AControl) {
    for (const TLanguageKey& k : LanguageKeys()) {
        // Combo-entry, message, selection and copy keys are skipped, so an entry text never
        // answers for a caption.
        if (k.Kind != lkCaption || k.Form != AForm)
            continue;
        // "exp_firmwareversion" appears once per form, and the form test keeps the main and expert
        // labels apart.
        for (const std::string& name : SplitControls(k.Controls))
            if (name == AControl)
                return k.Default;
    }
    // Null when no caption key on AForm names AControl.
    return nullptr;
}
