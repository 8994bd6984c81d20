/*
 * Defines the firmware message texts declared in FirmwareTexts.h with their default wording. Texts
 * containing "%s" are formatted with the image file name, and the others are shown as they stand.
 */
#include "FirmwareTexts.h"

TMessageText MsgFirmwareInvalidFormat("Chyba komunikačního jádra: Neplatný formát souboru aplikace \"%s\"!");
TMessageText MsgFirmwareNotFound("Chyba komunikačního jádra: Soubor aplikace \"%s\" nebyl nalezen!");
TMessageText MsgFirmwareIntegrity("Chyba komunikačního jádra: Zjištěna chyba integrity souboru aplikace \"%s\"!");
TMessageText MsgFirmwareOpening("Chyba komunikačního jádra: Chyba při otevírání souboru aplikace \"%s\"!");
// Added to the opening error by a build without 7z support.
TMessageText MsgFirmwareNoSevenZip("(Tato verze programu neobsahuje podporu formátu 7z.)");
TMessageText MsgFirmwareChecksum(
    "Chyba komunikačního jádra: Zjištěna chyba kontrolního součtu souboru aplikace \"%s\"!");
TMessageText MsgFirmwareDownloadFailed("Chyba komunikačního jádra: Chyba při nahrávání aplikace \"%s\"!");
// This text and MsgFirmwareDownloadCaption, MsgFirmwareAborted and MsgFirmwareInBootLoader have no
// "%s", so they take no file name.
TMessageText MsgFirmwareNotReady("Chyba komunikačního jádra: Jednotka není připravena pro nahrávání firmwaru.");
TMessageText MsgFirmwareDownloading("Nahrávám aplikaci... (\"%s\").");
TMessageText MsgFirmwareDownloadCaption("Nahrávám aplikaci...");
TMessageText MsgFirmwareDownloaded("Aplikace byla úspěšně nahrána (\"%s\").");
TMessageText MsgFirmwareAborted("Funkce ukončena uživatelem.");
TMessageText MsgFirmwareInBootLoader(
    "Regulátor zůstal v zavaděči a nemá aplikaci. Spusťte nahrávání firmwaru znovu.");
