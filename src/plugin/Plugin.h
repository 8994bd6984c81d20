#pragma once
// Program side of the plug-in boundary: TPlugin loads one plug-in library by path and wraps its
// general exports; TPluginList keeps the loaded plug-ins of one kind.
//
// Threads: lists are filled and read on the user-interface thread. A TPlugin keeps no per-call
// state in its wrappers, so the communication thread may call them for its instance handle while
// the user-interface thread calls them for handle 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DynLib.h"
#include "IntfPlugin.h"

class TPlugin {
public:
    // Stores the path only; loading is Load(), called by CreatePlugin so that descendants
    // bind their own exports too.
    explicit TPlugin(const std::string& APath);
    virtual ~TPlugin();
    TPlugin(const TPlugin&) = delete;
    TPlugin& operator=(const TPlugin&) = delete;

    virtual void Load();
    virtual void Unload();

    virtual bool Close(uint32_t AHandle);
    // Texts are 8-bit XML in the system code page and are passed through unchanged.
    virtual bool LocalizationLoad(uint32_t AHandle, const std::string& AXmlLocalization);
    // Fails without calling the library when AHandle is already non-zero.
    virtual bool Open(uint32_t& AHandle);
    virtual bool PropLoad(uint32_t AHandle, const std::string& AXmlProps);
    // AXmlProps is replaced by a copy of the plug-in's text only on success.
    virtual bool PropSave(uint32_t AHandle, std::string& AXmlProps);
    virtual bool PropConfig(uint32_t AHandle, uint32_t AAppHandle);

    const std::string& Description() const { return FDescription; }
    const std::string& ID() const { return FID; }
    const std::string& Path() const { return FPath; }
    bool HasProps() const { return FHasProps; }
    uint32_t Flags() const { return FFlags; }
    bool Loaded() const { return FModule != nullptr; }

protected:
    // Looks an export up in the loaded library; nullptr when absent or nothing is loaded.
    template <class TFunc>
    TFunc Bind(const char* AName) const {
        return reinterpret_cast<TFunc>(LibSymbol(FModule, AName));
    }

    std::string FDescription;
    uint32_t FFlags = 0;
    TPluginFuncClose FFuncClose = nullptr;
    TPluginFuncGetText FFuncGetDescription = nullptr;
    TPluginFuncGetFlags FFuncGetFlags = nullptr;
    TPluginFuncGetText FFuncGetID = nullptr;
    TPluginFuncPropLoad FFuncLocalizationLoad = nullptr;
    TPluginFuncOpen FFuncOpen = nullptr;
    TPluginFuncPropLoad FFuncPropLoad = nullptr;
    TPluginFuncPropSave FFuncPropSave = nullptr;
    TPluginFuncPropConfig FFuncPropConfig = nullptr;
    bool FHasProps = false;
    std::string FID;
    TLibHandle FModule = nullptr;
    std::string FPath;
};

// Creates a plug-in object of class T for APath and loads it.
template <class T>
std::unique_ptr<T> CreatePlugin(const std::string& APath) {
    auto plugin = std::make_unique<T>(APath);
    plugin->Load();
    return plugin;
}

// What a list instantiates for AddByPath: a created and loaded plug-in object.
using TPluginClass = std::function<std::unique_ptr<TPlugin>(const std::string& APath)>;

template <class T>
TPluginClass PluginClass() {
    return [](const std::string& APath) -> std::unique_ptr<TPlugin> { return CreatePlugin<T>(APath); };
}

class TPluginEntry {
public:
    // With AOwned the entry takes ownership of AItem and frees it when it goes.
    TPluginEntry(TPlugin* AItem, bool AOwned);
    ~TPluginEntry();
    TPluginEntry(const TPluginEntry&) = delete;
    TPluginEntry& operator=(const TPluginEntry&) = delete;

    TPlugin* Item() const { return FItem; }
    bool Owned() const { return FOwned; }

private:
    TPlugin* FItem;
    bool FOwned;
};

class TPluginList {
public:
    explicit TPluginList(TPluginClass AItemClass = PluginClass<TPlugin>());
    ~TPluginList();
    TPluginList(const TPluginList&) = delete;
    TPluginList& operator=(const TPluginList&) = delete;

    // -1 for a null item; with AOwned the list takes ownership.
    int AddByRef(TPlugin* AItem, bool AOwned);
    // Loads the library unless the same path (ignoring case) or the same identity (ignoring
    // case) is already listed, in which case the existing index is returned. -1 when the
    // library cannot be loaded or has no identity.
    int AddByPath(const std::string& APath);
    // Exact, case-sensitive identity match; -1 when none.
    int FindByID(const std::string& AID) const;
    void Clear();

    int Count() const { return static_cast<int>(FEntries.size()); }
    TPluginEntry& Entry(int AIndex) const { return *FEntries.at(static_cast<size_t>(AIndex)); }
    TPlugin* Item(int AIndex) const { return Entry(AIndex).Item(); }
    // The current entry, -1 while the list is empty.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AIndex) { FItemIndex = AIndex; }

private:
    int Append(TPlugin* AItem, bool AOwned);
    void SelectFirstIfUnset();

    TPluginClass FItemClass;
    int FItemIndex = -1;
    std::vector<std::unique_ptr<TPluginEntry>> FEntries;
};
