// The program settings file. Driver entries are loaded by path as the program does; the seeds
// name none that exists, so the document handling is what gets exercised.

#include <cstddef>
#include <cstdint>

#include "FuzzInputFile.h"
#include "Plugin.h"
#include "ProgramSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    TProgramSettings settings;
    TPluginList drivers;
    LoadSettings(WriteFuzzInputFile(AData, ASize, ".xml"), "/tmp/trellion_fuzz_data/", settings, drivers);
    return 0;
}
