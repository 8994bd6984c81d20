/*
 * Defines the message texts with their Czech defaults and turns log severities into labels. A text
 * holding "%s" is a pattern: SaveBackup fills MsgErrBackup through FormatMsg, so a replacement
 * must keep its "%s". "\r\n" inside a text breaks it into lines.
 */
#include "AppTexts.h"

// "&" precedes one letter in most captions; MsgBtnCancel, MsgBtnYesToAll and MsgBtnHelp have none.
TMessageText MsgBtnYes("&Ano");
TMessageText MsgBtnNo("&Ne");
TMessageText MsgBtnCancel("Storno");
TMessageText MsgBtnClose("Za&vřít");
TMessageText MsgBtnAbort("&Přerušit");
TMessageText MsgBtnRetry("&Znovu");
TMessageText MsgBtnIgnore("&Ignorovat");
TMessageText MsgBtnAll("Vš&e");
TMessageText MsgBtnNoToAll("Ni&c");
TMessageText MsgBtnYesToAll("Ano pro vše");
TMessageText MsgBtnHelp("Nápověda");
TMessageText MsgBtnOk("&OK");

TMessageText MsgWriting("Zapisuji konfiguraci...");
TMessageText MsgAppVersion("Verze");
TMessageText MsgAppVersionUnknown("(neznámá verze)");
TMessageText MsgQueryExit("Ukončit Trellion?");
TMessageText MsgQuerySetDefaults("Chcete obnovit výchozí nastavení?");
// The "%s" stands where the text names the driver.
TMessageText MsgErrDriver("Nelze najít ovladač zařízení FTDI (%s).");
// Adjacent literals join into one text of six lines separated by "\r\n"; each \" puts a quotation
// mark into the text.
TMessageText MsgErrPriorities(
    "Priority výstupů nejsou nastaveny správně. Zkontrolujte nastavení.\r\n"
    "Vyjma stavu nepoužito nesmí být priority pro výstupy na dané fázi nastaveny\r\n"
    "shodně. V nastavení priorit také nesmí být \"díry\", tj. nesmí být nastavena např.\r\n"
    "\"první\",\"druhá\" a \"čtvrtá\" priorita.\"\r\n"
    "V případě, že regulujete na součet fází, nehraje rozložení fází při kontrole\r\n"
    "nastavení priorit žádnou roli.");
TMessageText MsgErrConfigWrite("Zápis konfigurace se nezdařil.");
TMessageText MsgErrDataInvalid("Soubor neobsahuje platnou konfiguraci dat.");
// The "%s" stands where the text names the recording file.
TMessageText MsgErrRecord("Záznam do souboru %s byl zastaven.");
TMessageText MsgTrendTitle("Průběh hodnot");
TMessageText MsgTrendFollow("Sledovat");
TMessageText MsgTrendRecord("Záznam");
TMessageText MsgTrendStopRecord("Zastavit záznam");
TMessageText MsgTrendExportPng("Uložit obrázek");
TMessageText MsgTrendExportCsv("Uložit data");
TMessageText MsgTrendSinceConnect("Od připojení");
TMessageText MsgTrendToday("Dnes");
TMessageText MsgTrendTotal("celkem");
TMessageText MsgTrendExported("přetoky do sítě");
TMessageText MsgTrendTemperature("Teplota");
TMessageText MsgErrExport("Soubor %s nelze uložit.");
TMessageText MsgErrIncompatibleDevice("Nekompatibilní zařízení! Odpojuji.");
TMessageText MsgErrIncompatibleFirmware(
    "Nekompatibilní verze firmwaru - funkce čtení a zápisu nebudou dostupné!\r\n"
    "Proveďte aktualizaci firmwaru nebo použijte kompatibilní verzi SW Trellion!");
TMessageText MsgInfLoadData("Konfigurace byla načtena.");
TMessageText MsgInfSaveData("Konfigurace byla uložena.");
TMessageText MsgInfConfigWrite("Zápis konfigurace proběhl úspěšně.");
TMessageText MsgInfConnecting("Zkouším připojit...");
TMessageText MsgInfConnected("Připojeno.");
TMessageText MsgInfDisconnecting("Odpojuji...");
TMessageText MsgInfDisconnected("Odpojeno.");
TMessageText MsgInfNoResponse("Není odpověď...");
// Each filter is written as "description|pattern"; *.gvz is also the extension SaveBackup gives
// backup files.
TMessageText MsgFltConfiguration("Konfigurace Gravon (*.gvz)|*.gvz");
TMessageText MsgFltApplication("Soubory aplikace (*.kvz)|*.kvz");
TMessageText MsgInfTimeSyncNo("Čas nebyl synchronizován");
TMessageText MsgInfTimeSyncYes("Čas byl synchronizován");
TMessageText MsgInfTDActive("Výstup aktivován Tandelem");
TMessageText MsgInfTDInactive("Výstup není aktivován Tandelem");
TMessageText MsgProcessing("Průběh akce...");

TMessageText MsgLogError("Chyba");
TMessageText MsgLogWarning("Varování");
TMessageText MsgLogNote("Poznámka");
TMessageText MsgLogHint("Nápověda");
TMessageText MsgLogInfo("Informace");
TMessageText MsgLogInputError("Chyba zadání");
TMessageText MsgLogIOError("Chyba IO operace");

// Each call reads the text anew, so a replacement loaded later shows in every label made
// afterwards.
std::string LogTypeLabel(TKLogType AType) {
    switch (AType) {
    case lgError: return MsgLogError.Get();
    case lgWarning: return MsgLogWarning.Get();
    case lgNote: return MsgLogNote.Get();
    case lgHint: return MsgLogHint.Get();
    case lgInfo: return MsgLogInfo.Get();
    case lgInputError: return MsgLogInputError.Get();
    case lgIOError: return MsgLogIOError.Get();
    default: return {};
    }
}

// SaveBackup fills the "%s" with the folder or the backup's path and appends the system's or the
// save's own message after a space.
TMessageText MsgErrBackup("Zálohu konfigurace regulátoru nelze uložit (%s), nic nebylo zapsáno.");
// Here, in MsgInfWriteVerified and in MsgInfWriteStored, the number of parameters stands at "%s".
TMessageText MsgQstWritePreview("Zapsat do regulátoru tyto změny (parametrů: %s)?");
TMessageText MsgInfNothingToWrite("Regulátor už tuto konfiguraci má, není co zapsat.");
TMessageText MsgInfWriteVerified("Konfigurace byla zapsána a ověřena (parametrů: %s).");
TMessageText MsgInfWriteStored("Konfigurace byla zapsána, ověřena a zůstala zachována i po restartu regulátoru (parametrů: %s).");
// Both end with a colon and give the order of each pair of values: the regulator's value first,
// then the value written.
TMessageText MsgErrWriteDiffers("Regulátor má jiné hodnoty, než byly zapsány (regulátor / zapsáno):");
TMessageText MsgErrStoredDiffers("Po restartu má regulátor jiné hodnoty, než byly zapsány (regulátor / zapsáno):");
// Four states after an unconfirmed write: nothing changed; new values only in working memory and
// lost at the next restart; values that match but whose storing was not confirmed; values that
// cannot be read back.
TMessageText MsgWriteStateUnchanged("Regulátor má dál svou předchozí konfiguraci, nic se nezměnilo.");
TMessageText MsgWriteStateWorking("Regulátor má nové hodnoty v pracovní paměti, ale jejich uložení nebylo potvrzeno a při příštím restartu se ztratí: zapište konfiguraci znovu nebo obnovte zálohu.");
TMessageText MsgWriteStateUnconfirmed("Konfigurace regulátoru odpovídá nové konfiguraci, ale regulátor nepotvrdil její uložení: pro jistotu ji zapište znovu.");
TMessageText MsgWriteStateUnknown("Konfiguraci regulátoru nelze přečíst zpět, její stav není znám: zapište konfiguraci znovu nebo obnovte zálohu.");
TMessageText MsgErrRestartFailed("Regulátor se po zápisu nepodařilo restartovat, uložená konfigurace nebyla ověřena.");
TMessageText MsgWrnNoFirmwareBackup("Konfigurace regulátoru nebyla v tomto připojení načtena, firmware se aktualizuje bez zálohy.");
TMessageText MsgPreviewCaption("Zápis konfigurace");
TMessageText MsgPreviewParameter("Parametr");
TMessageText MsgPreviewRegulator("Regulátor");
TMessageText MsgPreviewNew("Nová hodnota");
TMessageText MsgPreviewVerifyStored("Po zápisu regulátor &restartovat a ověřit uloženou konfiguraci");
TMessageText MsgBtnWrite("&Zapsat");
// Its two answers, keeping the form or showing the regulator's configuration, are the captions of
// the next two texts.
TMessageText MsgQstKeepForm("Formulář obsahuje konfiguraci ze souboru nebo změny, které ještě nebyly zapsány. Ponechat formulář k zápisu do regulátoru, nebo zobrazit konfiguraci regulátoru? Hodnoty regulátoru se v obou případech načtou pro měřené veličiny a náhled zápisu.");
TMessageText MsgBtnKeepForm("&Ponechat formulář");
TMessageText MsgBtnShowRegulator("Zobrazit konfiguraci &regulátoru");
TMessageText MsgQueryDiscardChanges("Formulář obsahuje změny, které nebyly uloženy ani zapsány. Zahodit je a ukončit Trellion?");
TMessageText MsgBackupsCaption("Obnovit zálohu");
TMessageText MsgBackupsTime("Čas");
TMessageText MsgBackupsFirmware("Firmware");
TMessageText MsgBackupsDevice("Zařízení");
TMessageText MsgBackupsDifferences("Rozdílů proti regulátoru");
// The "%s" stands where the text names the folder.
TMessageText MsgBackupsNone("Ve složce %s nejsou žádné zálohy.");
TMessageText MsgBtnRestore("&Obnovit");
TMessageText MsgStatusExchange("Odezva: %s ms");
TMessageText MsgStatusRefresh("Obnovení mapy: %s ms");
TMessageText MsgStatusFailures("Chyby za minutu: %s");
TMessageText MsgStatusSpeedHint("Rychlost linky podle nastavení připojení");
// The exchange figure is a median over the last 300 exchanges. The refresh figure is one pass over
// all read blocks, so a shown value can be that old.
TMessageText MsgStatusExchangeHint("Medián doby jedné výměny (dotaz a odpověď) za posledních 300 výměn");
TMessageText MsgStatusRefreshHint("Doba jednoho průchodu všemi čtenými bloky: tak stará může být zobrazená hodnota");
// Counts as failures: no answer, a failed check, a wrong answer code and a short answer.
TMessageText MsgStatusFailuresHint(
    "Neúspěšné výměny za poslední minutu (bez odpovědi, chybná kontrola, chybný kód odpovědi, krátká odpověď)");
TMessageText MsgDoctorHint("Zjistí, proč se nedaří připojit, a změří spojení. Dostupné, dokud regulátor neodpovídá; jinak nejprve odpojte.");
TMessageText MsgDoctorTitle("Diagnostika připojení");
TMessageText MsgDoctorRunning("Probíhá kontrola: %s...");
TMessageText MsgDoctorCopy("&Kopírovat");
// The three outcomes of a check: all well, working with warnings, or failures with suggested
// fixes.
TMessageText MsgDoctorOk("Vše v pořádku.");
TMessageText MsgDoctorWarnings("Připojení funguje, ale něco je třeba opravit: viz varování níže.");
TMessageText MsgDoctorFailures("Nalezeny chyby: viz navržené opravy níže.");
