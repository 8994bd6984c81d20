/*
 * Keeps the plug-in lists and the communication threads it owns. AddThread reuses a thread that
 * matches the driver and protocol identities and property strings, or creates one bound to
 * plug-ins picked from the lists. DeleteThread and Clear stop each thread before freeing it. The
 * process-wide instance sits in a function-local unique_ptr: ComThreads() creates it on first use
 * and FreeComThreads() destroys it.
 */
#include "ComThreads.h"

#include "ComDriver.h"
#include "ComProtocol.h"
#include "ComThread.h"

namespace {
// The listed plug-in with identity AID, else the list's current one; none for an empty list.
TPlugin* Pick(const TPluginList& AList, const std::string& AID) {
    int index = AList.FindByID(AID);
    if (index < 0)
        index = AList.ItemIndex();
    return index >= 0 && index < AList.Count() ? AList.Item(index) : nullptr;
}
} // namespace

TComThreads::TComThreads() : FDrivers(PluginClass<TComDriver>()), FProtocols(PluginClass<TComProtocol>()) {
    // The built-in protocol is listed from construction on. release() hands the pointer over to
    // the list, so the unique_ptr no longer frees it.
    FProtocols.AddByRef(std::make_unique<TComProtocol>().release(), true);
}

// Threads are stopped before the members are destroyed in reverse order of declaration: threads,
// then protocols, then drivers.
TComThreads::~TComThreads() { Clear(); }

TComThread* TComThreads::Item(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FThreads[static_cast<size_t>(AIndex)].get();
}

int TComThreads::IndexOf(const TComThread* AItem) const {
    for (int i = 0; i < Count(); ++i)
        if (FThreads[static_cast<size_t>(i)].get() == AItem)
            return i;
    return -1;
}

TComThread* TComThreads::AddThread(const std::string& ADriverID, const std::string& ANewDriverProps,
                                   const std::string& AProtocolID, const std::string& ANewProtocolProps) {
    TComThread* result = nullptr;
    for (const auto& thread : FThreads) {
        const TComDriver* driver = thread->Driver();
        const TComProtocol* protocol = thread->Protocol();
        if (driver && driver->ID() == ADriverID &&
            (ANewDriverProps.empty() || thread->DriverPropString() == ANewDriverProps) && protocol &&
            protocol->ID() == AProtocolID &&
            (ANewProtocolProps.empty() || thread->ProtocolPropString() == ANewProtocolProps)) {
            result = thread.get();
            break;
        }
    }
    if (!result) {
        // FThreadCnt only grows, so names are not reused. After threads 0 and 1 exist and thread 0
        // is deleted, the next new thread is "thread 2".
        auto thread = std::make_unique<TComThread>("thread " + std::to_string(FThreadCnt++));
        // Protocol first: the thread attaches them in queue order and a driver needs a handle.
        if (TPlugin* protocol = Pick(FProtocols, AProtocolID))
            thread->SetProtocol(dynamic_cast<TComProtocol*>(protocol));
        if (TPlugin* driver = Pick(FDrivers, ADriverID))
            thread->SetDriver(dynamic_cast<TComDriver*>(driver));
        result = thread.get();
        FThreads.push_back(std::move(thread));
    }
    // Reused threads get the arguments as their property strings too, even empty ones that matched
    // any string in the search.
    result->SetDriverPropString(ANewDriverProps);
    result->SetProtocolPropString(ANewProtocolProps);
    return result;
}

void TComThreads::DeleteThread(TComThread* AItem) {
    const int index = IndexOf(AItem);
    if (index < 0)
        return;
    // The thread leaves the vector before SafeTerminate, so Item and IndexOf no longer return it
    // while it stops.
    std::unique_ptr<TComThread> thread = std::move(FThreads[static_cast<size_t>(index)]);
    FThreads.erase(FThreads.begin() + index);
    thread->SafeTerminate();
    thread.reset();
}

void TComThreads::Clear() {
    // Deleting from the back means each erase shifts no other entries.
    while (!FThreads.empty())
        DeleteThread(FThreads.back().get());
}

namespace {
std::unique_ptr<TComThreads>& Registry() {
    static std::unique_ptr<TComThreads> registry;
    return registry;
}
} // namespace

TComThreads& ComThreads() {
    if (!Registry())
        Registry() = std::make_unique<TComThreads>();
    return *Registry();
}

void FreeComThreads() { Registry().reset(); }
