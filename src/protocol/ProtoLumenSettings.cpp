// The protocol's settings document ("lumen_protocol_settings") and its editor hook.

#include "ProtoLumen.h"

#include "CodePage.h"
#include "Xml.h"

#include <algorithm>
#include <mutex>

namespace {

const char* const RootName = "lumen_protocol_settings";
const char* const CRCTypeName = "crc_type";
const char* const ErrorDelayName = "error_delay";
const char* const MaxMsgSizeName = "max_msg_size";
const char* const AddressRangeName = "address_range";

// Message sizes the settings accept; the driver delivers at most 2048 bytes per receive.
const int MinMsgSize = 10;
const int MaxMsgSizeLimit = 2048;

std::mutex EditorLock; // guards Editor
TProtoLumenEditor Editor;

// The child's integer value; false when the child is missing or its text is no integer.
bool ChildInteger(const TXmlNode& ARoot, const char* AName, int& AValue) {
    const TXmlNode* child = ARoot.Children().FindNode(AName);
    if (!child)
        return false;
    try {
        AValue = child->AsInteger();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void SetProtoLumenEditor(TProtoLumenEditor AEditor) {
    std::lock_guard<std::mutex> lock(EditorLock);
    Editor = std::move(AEditor);
}

bool TComProtoLumen::PropLoad(const std::string& AXmlProps) {
    TXml xml;
    try {
        xml.SetText(AnsiToUtf8(AXmlProps));
    } catch (const std::exception&) {
        // A document that does not parse is not applied at all, not even the part before the fault.
        return false;
    }
    const TXmlNode* root = xml.Nodes().FindNode(RootName);
    if (!root)
        return false;
    int value = 0;
    if (ChildInteger(*root, CRCTypeName, value))
        SetCRCType(TComProtoLumenCRCType(uint8_t(value)));
    if (ChildInteger(*root, ErrorDelayName, value))
        SetErrorDelay(value);
    if (ChildInteger(*root, MaxMsgSizeName, value))
        SetMaxMsgSize(std::clamp(value, MinMsgSize, MaxMsgSizeLimit));
    if (ChildInteger(*root, AddressRangeName, value))
        SetAddressRange(value);
    return true;
}

bool TComProtoLumen::PropSave(std::string& AXmlProps) const {
    TXml xml;
    xml.SetEncoding("UTF-8");
    TXmlNode* root = xml.Nodes().Add(RootName);
    root->Children().Add(CRCTypeName)->SetAsInteger(CRCType());
    root->Children().Add(ErrorDelayName)->SetAsInteger(ErrorDelay());
    root->Children().Add(MaxMsgSizeName)->SetAsInteger(MaxMsgSize());
    root->Children().Add(AddressRangeName)->SetAsInteger(AddressRange());
    AXmlProps = Utf8ToAnsi(xml.Text());
    return true;
}

bool TComProtoLumen::PropConfig(uint32_t AAppHandle) {
    TProtoLumenEditor editor;
    {
        std::lock_guard<std::mutex> lock(EditorLock);
        editor = Editor;
    }
    return editor && editor(*this, AAppHandle);
}
