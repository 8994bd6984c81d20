/*
 * Defines the kernel's message texts as TMessageText globals holding their Czech defaults. Texts
 * with %s expect one argument from the caller.
 */
#include "ComKernelTexts.h"

TMessageText MsgKernelQueueFull("Chyba komunikačního jádra: Fronta příkazů je zaplněna!");
TMessageText MsgKernelNoProtocol("Ke komunikačnímu vláknu není přiřazen žádný komunikační protokol!");
// ComProtocol fills the %s of the connect and disconnect texts with the protocol object's
// ConnectionID through FormatMsg.
TMessageText MsgKernelConnectFailed("Chyba ovladače zařízení: Nelze se připojit k zařízení %s!");
TMessageText MsgKernelDisconnectFailed("Chyba ovladače zařízení: Nelze se odpojit od zařízení %s!");
TMessageText MsgKernelBootModeStart("Nastavuji bootovací režim...");
TMessageText MsgKernelBootModeDone("Bootovací režim byl nastaven.");
TMessageText MsgKernelBootModeFailed("Chyba komunikačního jádra: Nelze nastavit bootovací režim!");
TMessageText MsgKernelResetStart("Resetuji jednotku...");
TMessageText MsgKernelResetDone("Reset jednotky byl úspěšný.");
TMessageText MsgKernelResetFailed("Chyba komunikačního jádra: Jednotku nelze resetovat!");
TMessageText MsgKernelWriteDone("Data byla úspěšně zapsána na adresu %s.");
TMessageText MsgKernelWriteFailed("Chyba komunikačního jádra: Nelze zapsat data na adresu %s.");
TMessageText MsgKernelCollectionWritten("Kolekce dat byla úspěšně zapsána.");
TMessageText MsgKernelCollectionFailed("Chyba komunikačního jádra: Nelze zapsat datovou kolekci.");
// Shown while the firmware download procedure is not linked into this build.
