/*
 * Defines the protocol's reported message texts from their Czech defaults. The write and read
 * failures each take one "%s" argument, and the boot-mode and reset texts are progress captions.
 */
#include "ProtoLumenTexts.h"

TMessageText MsgProtoNoDriver("Ke komunikačnímu vláknu není přiřazen žádný ovladač zařízení!");
TMessageText MsgProtoWriteToDriver("Chyba ovladače zařízení: Nelze zapsat data do zařízení %s!");
TMessageText MsgProtoReadFromDriver("Chyba ovladače zařízení: Nelze číst data ze zařízení %s!");
TMessageText MsgProtoBadCRC("Chyba protokolu: Zjištěno nesprávné CRC!");
TMessageText MsgProtoBadResponse("Chyba protokolu: Chybná odpověď zařízení!");
TMessageText MsgProtoBootModeEntering("Nastavuji bootovací režim...");
TMessageText MsgProtoResetting("Resetuji jednotku...");
