/*
 * Node-level behaviour of the XML model: cleaning attributes, deep copies, splitting a tag into
 * name and attribute, and typed reads and writes of the stored text. FValue holds the escaped
 * text. The typed setters write plain numbers or 1/0, which need no escaping. The typed getters
 * parse through ParseInteger and ParseFloat and throw EXmlConvertError on failure. CopyTree is the
 * one iterative copier, used both by TXmlNode::Assign and by TXmlNodeList::Assign.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

#include "Xml.h"
#include "XmlText.h"

namespace {

// Removes every double quote anywhere in the text, not only at the ends, so a"b"c becomes abc.
std::string RemoveQuotes(std::string AText) {
    AText.erase(std::remove(AText.begin(), AText.end(), '"'), AText.end());
    return AText;
}

// For example, AsInteger on "12a" throws "'12a' is not a valid integer value".
[[noreturn]] void ConvertError(const std::string& AText, const char* AKind) {
    throw EXmlConvertError("'" + AText + "' is not a valid " + AKind + " value");
}

// Decimal with an optional sign, or hexadecimal with "$" or "0x" (up to 32 bits, wrapping
// into the signed range); surrounding blanks are allowed.
bool ParseInteger(const std::string& AText, int& AResult) {
    // Traces: "-$10" reads 16 as hex and negates it in 32 bits to -16. "$FFFFFFFF" wraps to -1.
    // "-2147483648" is accepted as the int minimum.
    const std::string text = XmlTrim(AText);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int base = 10;
    // from_chars takes no "0x" or "$" prefix itself, so the prefix is skipped here; "-0x10" gives
    // -16.
    if (text.compare(pos, 1, "$") == 0) {
        base = 16;
        pos += 1;
    } else if (text.compare(pos, 2, "0x") == 0 || text.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    }
    // A bare sign or prefix such as "", "-" or "$" fails here, before from_chars sees an empty
    // range.
    if (pos >= text.size())
        return false;
    uint64_t value = 0;
    // Reading into an unsigned type makes from_chars reject a second sign ("+-5"). The end check
    // rejects trailing text ("12a").
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (base == 16) {
        // Hex is limited to 32 bits, so "$100000000" fails instead of being cut down.
        if (value > 0xFFFFFFFFu)
            return false;
        const auto bits = static_cast<uint32_t>(value);
        AResult = static_cast<int>(negative ? 0u - bits : bits);
        return true;
    }
    // The limit is one higher for negatives, because -2147483648 fits in an int and 2147483648
    // does not.
    if (value > (negative ? 2147483648u : 2147483647u))
        return false;
    AResult = negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
    return true;
}

// "." or "," as decimal separator; no infinities or NaN.
bool ParseFloat(const std::string& AText, double& AResult) {
    // Commas become dots, so "1,5" reads as 1.5. "1,000.5" becomes "1.000.5" and fails at the end
    // check.
    std::string text = XmlTrim(AText);
    std::replace(text.begin(), text.end(), ',', '.');
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // Requiring a digit or "." after the optional sign rules out "inf" and "nan", which from_chars
    // would otherwise accept.
    if (pos >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
        return false;
    // from_chars takes no "+"; the sign is applied afterwards.
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), AResult);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    // A sign can only sit at index 0, so text[0] tells whether the magnitude read after it is
    // negated: "-0.5" gives -0.5.
    if (text[0] == '-')
        AResult = -AResult;
    return true;
}

} // namespace

void TXmlNodeAttribute::SetName(const std::string& AName) { FName = XmlTrim(AName); }

// Trims first, then drops every quote: a padded value "on" in quotes becomes on.
void TXmlNodeAttribute::SetValue(const std::string& AValue) { FValue = RemoveQuotes(XmlTrim(AValue)); }

// The child list is created with this node as its parent, so nodes appended through it get this
// node as FParent. The attribute is always allocated, so Attribute() is never empty.
TXmlNode::TXmlNode(TXmlNode* AParentNode)
    : FChildren(std::make_unique<TXmlNodeList>(this)), FElement(std::make_unique<TXmlNodeAttribute>()),
      FParent(AParentNode) {}

TXmlNode::~TXmlNode() = default;

// Keeps a stack of (source, copy) pairs. Each child copy is attached through AddNode, which sets
// its parent, before its own children are copied. Children therefore stay in source order,
// whichever order the stack is worked.
std::unique_ptr<TXmlNode> TXmlNode::CopyTree(const TXmlNode& ASource, TXmlNode* AParent) {
    const auto copyFields = [](const TXmlNode& AFrom, TXmlNode& ATo) {
        *ATo.FElement = *AFrom.FElement;
        ATo.FName = AFrom.FName;
        ATo.FValue = AFrom.FValue;
    };
    auto root = std::make_unique<TXmlNode>(AParent);
    copyFields(ASource, *root);
    std::vector<std::pair<const TXmlNode*, TXmlNode*>> pending{{&ASource, root.get()}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& child : from->FChildren->FList) {
            auto copy = std::make_unique<TXmlNode>(to);
            copyFields(*child, *copy);
            pending.emplace_back(child.get(), to->FChildren->AddNode(std::move(copy)));
        }
    }
    return root;
}

void TXmlNode::Assign(const TXmlNode& Source) {
    // Copies are made before anything changes, so assigning a node to itself or to one of its
    // descendants cannot feed on its own output.
    std::vector<std::unique_ptr<TXmlNode>> copies;
    // Existing children are kept: a node with 2 children assigned from one with 3 ends with 5.
    for (const auto& child : Source.FChildren->FList)
        copies.push_back(CopyTree(*child, this));
    *FElement = *Source.FElement;
    FName = Source.FName;
    FValue = Source.FValue;
    for (auto& copy : copies)
        FChildren->AddNode(std::move(copy));
}

// Trace: <item key="a b"> loses "<" and ">", contains "=" and has a space at 4. That gives name
// "item", attribute name "key" and value a b.
void TXmlNode::SetName(const std::string& AName) {
    FName = AName;
    if (FName.empty())
        return;
    // Only one "<" and one ">" are removed, so <<a>> keeps "<a>" before trimming.
    if (FName.front() == '<')
        FName.erase(0, 1);
    if (!FName.empty() && FName.back() == '>')
        FName.pop_back();
    FName = XmlTrim(FName);
    // Without "=" the whole text stays the name, spaces included: "a b" is named "a b".
    if (FName.find('=') == std::string::npos)
        return;
    // Only the first attribute is understood; the rest of the tag ends up in its value.
    const std::string::size_type space = FName.find(' ');
    if (space == std::string::npos)
        return; // "a=b" has no attribute part: all of it stays the name
    const std::string attribute = FName.substr(space + 1);
    FName.erase(space);
    // For "a=b c" the attribute part is "c" and has no "=", so the attribute is named "c" with an
    // empty value.
    const std::string::size_type equals = attribute.find('=');
    FElement->SetName(attribute.substr(0, equals));
    const std::string::size_type quote = attribute.find('"');
    std::string value;
    if (quote != std::string::npos)
        value = attribute.substr(quote);
    else if (equals != std::string::npos)
        value = attribute.substr(equals + 1); // an unquoted value
    FElement->SetValue(XmlTrim(RemoveQuotes(value)));
}

// Counts ancestors. The document's top-level nodes have no parent, so they are at level 0 and
// their children at level 1.
int TXmlNode::Level() const {
    int level = 0;
    for (const TXmlNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// "a<b" is stored as "a&lt;b"; AsString returns that form, and AsDisplayString gives back "a<b".
void TXmlNode::SetAsString(const std::string& AValue) { FValue = XmlEscape(AValue); }

std::string TXmlNode::AsDisplayString() const { return XmlDecode(FValue); }

// Parses the stored text directly; numbers carry no escapes, so decoding is not needed.
int TXmlNode::AsInteger() const {
    int result = 0;
    if (!ParseInteger(FValue, result))
        ConvertError(FValue, "integer");
    return result;
}

void TXmlNode::SetAsInteger(int AValue) { FValue = std::to_string(AValue); }

// Matches "true"/"false" in any case and otherwise any number. "0,0" reads false, "2" true, and
// "yes" throws.
bool TXmlNode::AsBoolean() const {
    std::string text = XmlTrim(FValue);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    double number = 0;
    if (!ParseFloat(text, number))
        ConvertError(FValue, "boolean");
    // "-0" parses to negative zero, which compares equal to 0, so it reads false.
    return number != 0;
}

// Written as 1 or 0, which AsBoolean reads back through its numeric branch.
void TXmlNode::SetAsBoolean(bool AValue) { FValue = AValue ? "1" : "0"; }

double TXmlNode::AsFloat() const {
    double result = 0;
    if (!ParseFloat(FValue, result))
        ConvertError(FValue, "floating point");
    return result;
}

void TXmlNode::SetAsFloat(double AValue, char ADecimalSeparator) {
    // to_chars ignores the C locale, which a Qt program sets from the user's environment.
    char buffer[64];
    // Up to 15 significant digits in general format: 0.1 gives "0.1" and 1e20 gives "1e+20". If
    // to_chars fails, the stored value becomes empty.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::general, 15);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Only the decimal point changes, so the separator "," turns "0.1" into "0,1", which AsFloat
    // reads back.
    std::replace(text.begin(), text.end(), '.', ADecimalSeparator);
    FValue = text;
}

void TXmlNode::EnumerateNodes(const TEnumCallback& ACallback, void* AData) {
    // An empty callback means nothing is called.
    if (!ACallback)
        return;
    // By index, so a callback that adds children does not invalidate the walk.
    for (int i = 0; i < FChildren->Count(); ++i)
        ACallback(AData, this, FChildren->GetNode(i));
}
