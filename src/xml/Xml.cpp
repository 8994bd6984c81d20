#include <utility>

#include "FileRead.h"
#include "SafeFile.h"
#include "Xml.h"
#include "XmlText.h"

namespace {

const char Bom[] = "\xEF\xBB\xBF";

// Line breaks of any kind (CR LF, LF, CR) become CR LF, and the last line is ended too.
std::string NormaliseLines(const std::string& AText) {
    std::string out;
    out.reserve(AText.size() + AText.size() / 16 + 2);
    std::string::size_type i = 0;
    while (i < AText.size()) {
        std::string::size_type j = AText.find_first_of("\r\n", i);
        if (j == std::string::npos)
            j = AText.size();
        out.append(AText, i, j - i);
        out += "\r\n";
        if (j < AText.size())
            j += (AText[j] == '\r' && j + 1 < AText.size() && AText[j + 1] == '\n') ? 2 : 1;
        i = j;
    }
    return out;
}

} // namespace

TXml::TXml() : FNodes(std::make_unique<TXmlNodeList>(nullptr)) {}

TXml::~TXml() = default;

std::string TXml::Text() const { return Write(false); }

std::string TXml::DisplayText() const { return Write(true); }

std::string TXml::Write(bool ADecoded) const {
    if (FNodes->Count() == 0)
        return {};
    std::string out;
    if (FIncludeHeader) {
        out += "<?xml version=\"1.0\"";
        if (!FEncoding.empty())
            out += " encoding=\"" + FEncoding + "\"";
        out += "?>\r\n";
    }
    // Depth first without recursion; the depth is the node's Level.
    struct TStep {
        const TXmlNode* Node;
        int Depth;
        bool Closing;
    };
    std::vector<TStep> steps;
    for (int i = FNodes->Count() - 1; i >= 0; --i)
        steps.push_back({FNodes->GetNode(i), 0, false});
    while (!steps.empty()) {
        const TStep step = steps.back();
        steps.pop_back();
        const TXmlNode& node = *step.Node;
        if (FAutoIndent)
            out.append(2 * static_cast<std::size_t>(step.Depth), ' ');
        const std::string closing = "</" + node.Name() + ">";
        if (step.Closing) {
            out += closing + "\r\n";
            continue;
        }
        out += "<" + node.Name();
        if (!node.Attribute().Name().empty())
            out += " " + node.Attribute().Name() + "=\"" + node.Attribute().Value() + "\"";
        out += ">";
        if (node.IsLeafNode()) {
            out += (ADecoded ? node.AsDisplayString() : node.AsString()) + closing + "\r\n";
            continue;
        }
        out += "\r\n";
        steps.push_back({step.Node, step.Depth, true});
        const TXmlNodeList& children = node.Children();
        for (int i = children.Count() - 1; i >= 0; --i)
            steps.push_back({children.GetNode(i), step.Depth + 1, false});
    }
    return out;
}

void TXml::LoadFromFile(const std::string& AFileName) {
    // A missing file reads as an empty document; anything that is not a regular file of a
    // document's size is an error naming it (no waiting on a pipe, no endless device).
    TFileRead file = ReadRegularFile(AFileName);
    if (file.Status == fsMissing)
        return;
    if (file.Status != fsOk)
        throw EXmlFileError(file.Error + ".");
    std::string content = std::move(file.Content);
    if (content.compare(0, 3, Bom) == 0)
        content.erase(0, 3);
    // Bytes that are not valid UTF-8 are passed through unchanged: the reader looks only at
    // ASCII characters, and a value keeps whatever the file held.
    SetText(NormaliseLines(content));
}

void TXml::SaveToFile(const std::string& AFileName) const {
    // Through a flushed temporary file renamed over the old one, so a full disk or a crash while
    // writing never leaves the settings or configuration half written.
    const std::string error = ReplaceFileContent(AFileName, Bom + Text());
    if (!error.empty())
        throw EXmlFileError("Cannot create file \"" + AFileName + "\": " + error + ".");
}

std::string TXml::About() const { return "TXml v1.00"; }
