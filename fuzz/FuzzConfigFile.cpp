// A configuration file loaded into the regulator variable map.

#include <cstddef>
#include <cstdint>

#include "ConfigFile.h"
#include "DataItemList.h"
#include "FuzzInputFile.h"
#include "VariableMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    TDataItemList list;
    BuildVariableMap(list);
    LoadConfiguration(list, WriteFuzzInputFile(AData, ASize, ".gvz"));
    return 0;
}
