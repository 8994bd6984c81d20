#include <cctype>

#include "Xml.h"
#include "XmlText.h"

namespace {

std::string LowerAscii(std::string AText) {
    for (char& c : AText)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return AText;
}

std::string WithoutLineBreaks(const std::string& AText) {
    std::string out;
    out.reserve(AText.size());
    for (const char c : AText)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

} // namespace

// Tags are taken in order, each opening tag nests, each closing tag goes up one level whatever
// it names. The last character of the text is read only as the end of a tag.
void TXml::SetText(const std::string& AText) {
    TXmlNode* current = nullptr;
    const std::string::size_type last = AText.empty() ? 0 : AText.size() - 1;
    std::string::size_type i = AText.find('<');
    while (i != std::string::npos && i < last) {
        if (AText[i] == '<') {
            const std::string::size_type end = AText.find('>', i + 1);
            if (end == std::string::npos)
                break; // a tag the text never closes
            const std::string tag = "<" + LowerAscii(AText.substr(i + 1, end - i));
            i = end + 1;
            if (tag.compare(0, 2, "</") == 0) {
                if (!current)
                    throw EXmlError("XML parsing error: Open tag not found.");
                current = current->Parent();
            } else if (tag.compare(0, 2, "<?") == 0) {
                continue;
            } else {
                TXmlNodeList& list = current ? current->Children() : *FNodes;
                auto node = std::make_unique<TXmlNode>(current);
                node->SetName(tag);
                current = list.AddNode(std::move(node));
            }
        } else {
            std::string::size_type end = AText.find('<', i);
            if (end == std::string::npos)
                end = last;
            const std::string value = XmlTrim(WithoutLineBreaks(AText.substr(i, end - i)));
            i = end;
            if (value.empty())
                continue;
            if (!current)
                throw EXmlError("XML parsing error: Value outside tag.");
            current->FValue = value;
        }
    }
}
