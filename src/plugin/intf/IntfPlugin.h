/* The general export set of every plug-in library: instance handles, identification, flags,
 * localization and persistent properties with an optional settings dialog.
 * Plain C so that plug-ins in any language can implement it. */
#ifndef TRELLION_INTF_PLUGIN_H
#define TRELLION_INTF_PLUGIN_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define PLUGIN_CALL __stdcall
#else
#define PLUGIN_CALL
#endif

#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Handles are 32-bit; 0 never names an instance. Booleans are one byte, 0 = false. */
typedef uint32_t TPluginHandle;
typedef uint8_t TPluginBool;

/* Flags word returned by GetFlags. */
#define PLUGIN_KIND_MASK 0x0000FFFFu
#define PLUGIN_KIND_DRIVER 1u
#define PLUGIN_FLAG_HAS_PROPS 0x00010000u
#define PLUGIN_FLAG_EXCLUSIVE 0x00020000u
#define PLUGIN_FLAG_RESET_REPLIES 0x00040000u
#define PLUGIN_RESET_DELAY_SHIFT 28

typedef TPluginHandle(PLUGIN_CALL* TPluginFuncOpen)(void);
typedef TPluginBool(PLUGIN_CALL* TPluginFuncClose)(TPluginHandle AHandle);
typedef TPluginBool(PLUGIN_CALL* TPluginFuncGetFlags)(TPluginHandle AHandle, uint32_t* Flags);
typedef const char16_t*(PLUGIN_CALL* TPluginFuncGetText)(TPluginHandle AHandle);
/* Property and localization documents: zero-terminated 8-bit XML in the system code page. */
typedef TPluginBool(PLUGIN_CALL* TPluginFuncPropLoad)(TPluginHandle AHandle, const char* AXmlPropsUTF8);
typedef TPluginBool(PLUGIN_CALL* TPluginFuncPropSave)(TPluginHandle AHandle, const char** AXmlPropsUTF8);
typedef TPluginBool(PLUGIN_CALL* TPluginFuncPropConfig)(TPluginHandle AHandle, uint32_t AAppHandle);

#ifdef __cplusplus
}
#endif

#endif
