// The XML reader on arbitrary text, then the writer on whatever it read, then the reader again
// on the written text. The reader is tolerant by design (tags are taken as they come, a name
// is whatever the tag held), so odd names such as "/" or "?" may write out as text that no
// longer reads the same; what must hold is that nothing crashes, leaks or misbehaves.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const std::string text(reinterpret_cast<const char*>(AData), ASize);
    TXml xml;
    try {
        xml.SetText(text);
    } catch (const EXmlError&) {
    }
    const std::string written = xml.Text();
    (void)xml.DisplayText();
    TXml again;
    try {
        again.SetText(written);
    } catch (const EXmlError&) {
    }
    return 0;
}
