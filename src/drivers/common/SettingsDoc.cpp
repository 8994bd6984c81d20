/*
 * Reads and writes the plug-ins' flat XML documents, one root element whose children are named
 * values. Writing builds the tree with TXml and returns Utf8ToAnsi's form of its text; reading
 * converts 8-bit text with AnsiToUtf8, finds the root through FindRoot, and collects the children
 * by name, integers through ParseInteger32.
 */
#include "SettingsDoc.h"

#include <cctype>
#include <set>

#include "CodePage.h"
#include "Xml.h"

// Accepts surrounding white space and one sign, then decimal digits only; "", "+", "1 2" and
// "0x10" fail. Example: " -2147483648 " passes because the digit loop allows INT32_MAX + 1 before
// the sign is applied, while "2147483648" fails the final range check.
bool ParseInteger32(const std::string& AText, int32_t& AValue) {
    size_t i = 0, end = AText.size();
    while (i < end && std::isspace(static_cast<unsigned char>(AText[i])))
        ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(AText[end - 1])))
        --end;
    bool negative = false;
    if (i < end && (AText[i] == '+' || AText[i] == '-'))
        negative = AText[i++] == '-';
    if (i == end)
        return false;
    int64_t value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(AText[i])))
            return false;
        value = value * 10 + (AText[i] - '0');
        // Stops as soon as the magnitude exceeds 2^31, so a long digit string cannot overflow the
        // int64.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    AValue = static_cast<int32_t>(value);
    return true;
}

std::string WriteIntegerDocument(const char* ARoot, const std::vector<TDocInteger>& AValues) {
    return WriteSettingsDocument(ARoot, {}, AValues);
}

// Under the root the text elements come first, then the integer ones, each in vector order.
std::string WriteSettingsDocument(const char* ARoot, const std::vector<TDocText>& ATexts,
                                  const std::vector<TDocInteger>& AValues) {
    TXml xml;
    xml.SetEncoding("UTF-8");
    TXmlNode* root = xml.Nodes().Add(ARoot);
    for (const TDocText& text : ATexts)
        root->Children().Add(text.Name)->SetAsString(text.Value);
    for (const TDocInteger& value : AValues)
        root->Children().Add(value.Name)->SetAsInteger(value.Value);
    return Utf8ToAnsi(xml.Text());
}

namespace {
// The first top-level ARoot element of the text; nullptr when the text does not parse or lacks it.
const TXmlNode* FindRoot(TXml& AXml, const std::string& AUtf8Text, const char* ARoot) {
    try {
        AXml.SetText(AUtf8Text);
    } catch (const EXmlError&) {
        return nullptr;
    }
    return AXml.Nodes().FindNode(ARoot);
}
} // namespace

// False only for null text, text that does not parse, or a missing root; an element whose text is
// not a number stays out of AValues but, with ATexts, is still recorded as text.
bool ReadIntegerDocument(const char* AText, const char* ARoot, std::map<std::string, int32_t>& AValues,
                         std::map<std::string, std::string>* ATexts) {
    if (!AText)
        return false;
    TXml xml;
    const TXmlNode* root = FindRoot(xml, AnsiToUtf8(AText), ARoot);
    if (!root)
        return false;
    std::set<std::string> seen;
    const TXmlNodeList& children = root->Children();
    for (int i = 0; i < children.Count(); ++i) {
        const TXmlNode* child = children.GetNode(i);
        int32_t value = 0;
        // Only the first child of a name counts, even when its text is not a number.
        if (!seen.insert(child->Name()).second)
            continue;
        const std::string text = child->AsDisplayString();
        if (ParseInteger32(text, value))
            AValues[child->Name()] = value;
        if (ATexts)
            (*ATexts)[child->Name()] = text;
    }
    return true;
}

std::map<std::string, std::string> ReadLocalization(const std::string& AAnsiText, const char* ALocalizationRoot) {
    std::map<std::string, std::string> captions;
    TXml xml;
    const TXmlNode* root = FindRoot(xml, AnsiToUtf8(AAnsiText), ALocalizationRoot);
    if (!root)
        return captions;
    const TXmlNodeList& children = root->Children();
    for (int i = 0; i < children.Count(); ++i) {
        const TXmlNode* child = children.GetNode(i);
        // emplace keeps the first caption of a repeated name.
        captions.emplace(child->Name(), child->AsDisplayString());
    }
    return captions;
}
