#pragma once
// The live instances of a plug-in behind their 32-bit handles, and the default instance that
// handle 0 addresses where an export allows it. A value that is not a live handle never reaches
// an instance.
//
// Threads: Open/Close and the instance exports run on communication threads, the handle-0
// exports on the user-interface thread; the map and the default instance have their own locks,
// an instance is used by one thread at a time (the host's rule).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

template <class T>
class TInstanceRegistry {
public:
    explicit TInstanceRegistry(std::unique_ptr<T> ADefault) : FDefault(std::move(ADefault)) {}
    ~TInstanceRegistry() {
        // Instances go before the default one they were copied from.
        FInstances.clear();
        FDefault.reset();
    }

    // Takes ownership; returns the new handle (never 0, never one in use).
    uint32_t Add(std::unique_ptr<T> AInstance) {
        std::lock_guard<std::mutex> lock(FLock);
        do
            ++FLastHandle;
        while (FLastHandle == 0 || FInstances.count(FLastHandle));
        FInstances.emplace(FLastHandle, std::move(AInstance));
        return FLastHandle;
    }

    // The instance for a live handle; nullptr otherwise (also for 0).
    T* Find(uint32_t AHandle) {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FInstances.find(AHandle);
        return it == FInstances.end() ? nullptr : it->second.get();
    }

    // Runs ABody on the default instance under its own lock: opening an instance copies it on a
    // communication thread while the host may load settings into it on another.
    template <class TBody>
    auto WithDefault(TBody&& ABody) {
        std::lock_guard<std::mutex> lock(FDefaultLock);
        return ABody(*FDefault);
    }
    // The default instance without the lock (its settings dialog, which must not hold it).
    T& Default() { return *FDefault; }

    // Detaches the instance so that the caller destroys it outside the lock; nullptr when the
    // handle is not live.
    std::unique_ptr<T> Remove(uint32_t AHandle) {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FInstances.find(AHandle);
        if (it == FInstances.end())
            return nullptr;
        std::unique_ptr<T> instance = std::move(it->second);
        FInstances.erase(it);
        return instance;
    }

private:
    std::mutex FLock;        // guards FInstances and FLastHandle
    std::mutex FDefaultLock; // guards the default instance's settings (WithDefault)
    std::map<uint32_t, std::unique_ptr<T>> FInstances;
    uint32_t FLastHandle = 0;
    std::unique_ptr<T> FDefault;
};
