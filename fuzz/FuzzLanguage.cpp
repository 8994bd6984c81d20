// A language file applied to the program's texts and to the window-less language target.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "Language.h"
#include "LanguageTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const std::string& file = WriteFuzzInputFile(AData, ASize, ".xml");
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    std::string language = file.substr(folder.size(), file.size() - folder.size() - 4);
    TMemoryLanguageTarget target;
    LoadLanguage(language, folder, 9, target, nullptr);
    return 0;
}
