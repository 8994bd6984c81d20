/* The driver export set that device driver plug-ins add to the general set: connect,
 * disconnect, status, connection text, send and receive bytes. */
#ifndef TRELLION_INTF_DRV_H
#define TRELLION_INTF_DRV_H

#include "IntfPlugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Largest count DataReceive accepts. */
#define DRV_MAX_RECEIVE 2048

typedef TPluginBool(PLUGIN_CALL* TDrvFuncConnect)(TPluginHandle AHandle);
typedef TPluginBool(PLUGIN_CALL* TDrvFuncConnectionStatus)(TPluginHandle AHandle);
typedef TPluginBool(PLUGIN_CALL* TDrvFuncDataSend)(TPluginHandle AHandle, const void* AData, int32_t ACount);
/* Sets *AData to a buffer owned by the instance, valid until its next DataSend or DataReceive. */
typedef TPluginBool(PLUGIN_CALL* TDrvFuncDataReceive)(TPluginHandle AHandle, const void** AData, int32_t ACount);
typedef TPluginBool(PLUGIN_CALL* TDrvFuncDisconnect)(TPluginHandle AHandle);
/* ConnectionID is a TPluginFuncGetText that any thread may call, also while another connects or
 * disconnects the instance. Its text belongs to the calling thread and stays valid until that
 * thread's next ConnectionID call into the same library. */

#ifdef __cplusplus
}
#endif

#endif
