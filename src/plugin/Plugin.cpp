/*
 * Loads a plug-in library, binds its general exports by name and reads the handle-0 description,
 * flags and ID once at load. Each wrapper returns false when its export is missing. TPluginList
 * holds entries that record whether the list owns each plug-in. It creates plug-ins through its
 * factory in AddByPath and turns away a second copy found by path or by ID. It keeps a selected
 * index that becomes 0 as soon as entries exist while it is unset.
 */
#include "Plugin.h"

#include <algorithm>
#include <cctype>

#include "CodePage.h"

namespace {
// Compares byte by byte through std::tolower, so "Drv.SO" matches "drv.so"; different lengths
// never match.
bool SameIgnoringCase(const std::string& A, const std::string& B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
} // namespace

TPlugin::TPlugin(const std::string& APath) : FPath(APath) {}

TPlugin::~TPlugin() { TPlugin::Unload(); }

void TPlugin::Load() {
    // A second Load keeps the module already loaded and binds the exports and handle-0 values
    // again.
    if (!FModule)
        FModule = LoadLib(FPath);
    // On failure every binding is cleared, so each wrapper then returns false.
    if (!FModule) {
        Unload();
        return;
    }
    FFuncOpen = Bind<TPluginFuncOpen>("Open");
    FFuncClose = Bind<TPluginFuncClose>("Close");
    FFuncGetDescription = Bind<TPluginFuncGetText>("GetDescription");
    FFuncGetFlags = Bind<TPluginFuncGetFlags>("GetFlags");
    FFuncGetID = Bind<TPluginFuncGetText>("GetID");
    FFuncLocalizationLoad = Bind<TPluginFuncPropLoad>("LocalizationLoad");
    FFuncPropLoad = Bind<TPluginFuncPropLoad>("PropLoad");
    FFuncPropSave = Bind<TPluginFuncPropSave>("PropSave");
    FFuncPropConfig = Bind<TPluginFuncPropConfig>("PropConfig");

    if (FFuncGetDescription)
        FDescription = Utf16ToUtf8(FFuncGetDescription(0));
    uint32_t flags = 0;
    // Flags and FHasProps change only on a successful handle-0 GetFlags; properties need both the
    // flag and a PropConfig export.
    if (FFuncGetFlags && FFuncGetFlags(0, &flags)) {
        FFlags = flags;
        FHasProps = FFuncPropConfig && (flags & PLUGIN_FLAG_HAS_PROPS);
    }
    if (FFuncGetID)
        FID = Utf16ToUtf8(FFuncGetID(0));
}

void TPlugin::Unload() {
    if (FModule) {
        FreeLib(FModule);
        FModule = nullptr;
    }
    FFuncClose = nullptr;
    FFuncGetDescription = nullptr;
    FFuncGetFlags = nullptr;
    FFuncGetID = nullptr;
    FFuncLocalizationLoad = nullptr;
    FFuncOpen = nullptr;
    FFuncPropLoad = nullptr;
    FFuncPropSave = nullptr;
    FFuncPropConfig = nullptr;
}

bool TPlugin::Close(uint32_t AHandle) { return AHandle != 0 && FFuncClose && FFuncClose(AHandle); }

bool TPlugin::LocalizationLoad(uint32_t AHandle, const std::string& AXmlLocalization) {
    return FFuncLocalizationLoad && FFuncLocalizationLoad(AHandle, AXmlLocalization.c_str());
}

bool TPlugin::Open(uint32_t& AHandle) {
    // Only a handle still 0 is filled, so an open instance is never overwritten; a plug-in
    // returning 0 means the open failed.
    if (AHandle != 0 || !FFuncOpen)
        return false;
    AHandle = FFuncOpen();
    return AHandle != 0;
}

bool TPlugin::PropLoad(uint32_t AHandle, const std::string& AXmlProps) {
    return FFuncPropLoad && FFuncPropLoad(AHandle, AXmlProps.c_str());
}

bool TPlugin::PropSave(uint32_t AHandle, std::string& AXmlProps) {
    if (!FFuncPropSave)
        return false;
    const char* text = nullptr;
    if (!FFuncPropSave(AHandle, &text))
        return false;
    // The plug-in's text lives only until its next PropSave on this handle.
    AXmlProps = text ? text : "";
    return true;
}

bool TPlugin::PropConfig(uint32_t AHandle, uint32_t AAppHandle) {
    return FFuncPropConfig && FFuncPropConfig(AHandle, AAppHandle);
}

TPluginEntry::TPluginEntry(TPlugin* AItem, bool AOwned) : FItem(AItem), FOwned(AOwned) {}

TPluginEntry::~TPluginEntry() {
    // The temporary unique_ptr deletes the plug-in at once, but only when the list owns it.
    if (FOwned)
        std::unique_ptr<TPlugin> release(FItem);
}

TPluginList::TPluginList(TPluginClass AItemClass) : FItemClass(std::move(AItemClass)) {}

TPluginList::~TPluginList() { Clear(); }

int TPluginList::Append(TPlugin* AItem, bool AOwned) {
    FEntries.push_back(std::make_unique<TPluginEntry>(AItem, AOwned));
    return Count() - 1;
}

void TPluginList::SelectFirstIfUnset() {
    if (!FEntries.empty() && FItemIndex == -1)
        FItemIndex = 0;
}

int TPluginList::AddByRef(TPlugin* AItem, bool AOwned) {
    if (!AItem)
        return -1;
    const int index = Append(AItem, AOwned);
    SelectFirstIfUnset();
    return index;
}

// A path already listed, compared ignoring case, returns its index without creating anything.
// Otherwise the factory creates the plug-in, and one with an empty ID gives -1. If the ID matches
// an entry, again ignoring case, that entry's index is returned and the new copy destroyed: a list
// holding "/a/drv.so" with ID "X" returns 0 for "/b/drv.so" with ID "x".
int TPluginList::AddByPath(const std::string& APath) {
    int index = -1;
    for (int i = 0; i < Count() && index < 0; ++i)
        if (SameIgnoringCase(Item(i)->Path(), APath))
            index = i;
    if (index < 0) {
        std::unique_ptr<TPlugin> item = FItemClass ? FItemClass(APath) : nullptr;
        if (item && !item->ID().empty()) {
            for (int i = 0; i < Count() && index < 0; ++i)
                if (SameIgnoringCase(Item(i)->ID(), item->ID()))
                    index = i;
            // A second copy of a known plug-in is unloaded again when item goes.
            if (index < 0)
                index = Append(item.release(), true);
        }
    }
    SelectFirstIfUnset();
    return index;
}

int TPluginList::FindByID(const std::string& AID) const {
    // Exact comparison, unlike AddByPath's case-blind ID match.
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->ID() == AID)
            return i;
    return -1;
}

void TPluginList::Clear() {
    // Last first, so plug-ins added later (which may depend on earlier ones) go first.
    while (!FEntries.empty())
        FEntries.pop_back();
    // Back to -1, so the next added plug-in becomes the selected one.
    FItemIndex = -1;
}
