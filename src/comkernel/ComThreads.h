#pragma once
// TComThreads: the registry of drivers, protocols and communication threads. It owns the driver
// list, the protocol list (holding the built-in protocol) and the threads, and creates threads
// bound to a driver and a protocol.
//
// Threads: user-interface thread only.

#include <memory>
#include <string>
#include <vector>

#include "Plugin.h"

class TComThread;

class TComThreads {
public:
    TComThreads();
    // Stops and frees every thread, then frees the protocols and last the drivers (unloading
    // their libraries), since threads use both.
    ~TComThreads();
    TComThreads(const TComThreads&) = delete;
    TComThreads& operator=(const TComThreads&) = delete;

    // Returns the first thread bound to the requested driver and protocol identities whose
    // property strings match (an empty argument matches any), or creates "thread N" bound to
    // them (or to the lists' current entries when an identity is not listed). Either way the
    // thread's property strings become the arguments.
    TComThread* AddThread(const std::string& ADriverID, const std::string& ANewDriverProps,
                          const std::string& AProtocolID, const std::string& ANewProtocolProps);
    // Stops (SafeTerminate) and frees the thread; nothing for a thread not in the registry.
    void DeleteThread(TComThread* AItem);
    // Stops and frees every thread.
    void Clear();

    int Count() const { return static_cast<int>(FThreads.size()); }
    TComThread* Item(int AIndex) const;
    int IndexOf(const TComThread* AItem) const;

    TPluginList& Drivers() { return FDrivers; }
    TPluginList& Protocols() { return FProtocols; }

private:
    // Declared in the reverse order of freeing.
    TPluginList FDrivers;
    TPluginList FProtocols;
    std::vector<std::unique_ptr<TComThread>> FThreads;
    int FThreadCnt = 0;
};

// The process-wide registry, created on first use.
TComThreads& ComThreads();
// Frees the process-wide registry (at the end of the program, on the user-interface thread, while
// synchronised calls can still run); the next ComThreads() creates a new one.
void FreeComThreads();
