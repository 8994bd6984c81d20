#pragma once
// The small XML document model behind every file and settings text: a tree of elements, each
// with a name, one text value (kept in escaped form) and at most one attribute. The writer
// puts one element per line; the reader is tolerant (lower-cases tags, does not compare closing
// names) and knows no comments, self-closing tags, character references or second attributes.
//
// A document is used by one thread at a time; documents share nothing.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The reader's two errors: "XML parsing error: Open tag not found." and
// "XML parsing error: Value outside tag.".
class EXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that exists but cannot be read, or cannot be written.
class EXmlFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AsInteger / AsBoolean / AsFloat read of a text that is not such a number.
class EXmlConvertError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class TXmlNode;

class TXmlNodeAttribute {
public:
    const std::string& Name() const { return FName; }
    // Stored with surrounding white space removed.
    void SetName(const std::string& AName);
    const std::string& Value() const { return FValue; }
    // Stored with surrounding white space and then every double quote removed.
    void SetValue(const std::string& AValue);

private:
    std::string FName;
    std::string FValue;
};

// Owns its nodes; clearing or destroying the list frees them.
class TXmlNodeList {
public:
    explicit TXmlNodeList(TXmlNode* AParent);
    ~TXmlNodeList();
    TXmlNodeList(const TXmlNodeList&) = delete;
    TXmlNodeList& operator=(const TXmlNodeList&) = delete;

    // A new node named AName (see TXmlNode::SetName), appended.
    TXmlNode* Add(const std::string& AName);
    // Append an existing node; the list takes it over and becomes its parent's children.
    TXmlNode* AddNode(std::unique_ptr<TXmlNode> ANode);
    TXmlNode* PokeNode(std::unique_ptr<TXmlNode> ANode);
    // Appends deep copies of Source's nodes; the nodes already here stay.
    void Assign(const TXmlNodeList& Source);
    void Clear();
    // Frees ANode if it is in the list.
    void DeleteNode(TXmlNode* ANode);
    // Removes ANode without freeing it and hands it back (nullptr when not in the list).
    std::unique_ptr<TXmlNode> PeekNode(TXmlNode* ANode);
    // Puts ANode at AIndex and hands back the node that was there (nullptr when out of range,
    // and ANode is then freed).
    std::unique_ptr<TXmlNode> SetNode(int AIndex, std::unique_ptr<TXmlNode> ANode);

    int Count() const { return static_cast<int>(FList.size()); }
    TXmlNode* Root() const { return FList.empty() ? nullptr : FList.front().get(); }
    // nullptr when AIndex is out of range.
    TXmlNode* GetNode(int AIndex) const;
    // The first node whose name equals AName exactly, with case.
    TXmlNode* FindNode(const std::string& AName) const;
    TXmlNode* Parent() const { return FParent; }

private:
    friend class TXmlNode;
    TXmlNode* FParent;
    std::vector<std::unique_ptr<TXmlNode>> FList;
};

class TXmlNode {
public:
    using TEnumCallback = std::function<void(void* AData, TXmlNode* ANode, TXmlNode* AChild)>;

    explicit TXmlNode(TXmlNode* AParentNode = nullptr);
    virtual ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Copies attribute, name and value, and appends copies of Source's children.
    virtual void Assign(const TXmlNode& Source);

    const std::string& Name() const { return FName; }
    // Takes a name or a whole tag: one leading "<" and trailing ">" and surrounding white
    // space go; a tag with "=" also fills the attribute from the part after the first space.
    virtual void SetName(const std::string& AName);

    TXmlNodeList& Children() { return *FChildren; }
    const TXmlNodeList& Children() const { return *FChildren; }
    TXmlNode* Parent() const { return FParent; }
    TXmlNodeAttribute& Attribute() { return *FElement; }
    const TXmlNodeAttribute& Attribute() const { return *FElement; }

    int Level() const;
    bool IsLeafNode() const { return FChildren->Count() == 0; }

    // The stored (escaped) text.
    const std::string& AsString() const { return FValue; }
    // Stores AValue escaped.
    void SetAsString(const std::string& AValue);
    // The stored text with the five escapes decoded: how values are read.
    std::string AsDisplayString() const;

    int AsInteger() const;
    void SetAsInteger(int AValue);
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue);
    // Reads "." or "," as the decimal separator.
    double AsFloat() const;
    // Writes with ADecimalSeparator, "." unless the caller passes the user's separator.
    void SetAsFloat(double AValue, char ADecimalSeparator = '.');

    // ACallback(AData, this, child) for every child in order.
    void EnumerateNodes(const TEnumCallback& ACallback, void* AData);

private:
    friend class TXmlNodeList;
    friend class TXml;
    // A deep copy under AParent, built without recursion so deep trees cannot exhaust the stack.
    static std::unique_ptr<TXmlNode> CopyTree(const TXmlNode& ASource, TXmlNode* AParent);

    std::unique_ptr<TXmlNodeList> FChildren;
    std::unique_ptr<TXmlNodeAttribute> FElement;
    std::string FName;
    TXmlNode* FParent;
    std::string FValue;
};

class TXml {
public:
    TXml();
    ~TXml();
    TXml(const TXml&) = delete;
    TXml& operator=(const TXml&) = delete;

    TXmlNodeList& Nodes() { return *FNodes; }
    const TXmlNodeList& Nodes() const { return *FNodes; }

    const std::string& Encoding() const { return FEncoding; }
    void SetEncoding(const std::string& AEncoding) { FEncoding = AEncoding; }
    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool AAutoIndent) { FAutoIndent = AAutoIndent; }
    bool IncludeHeader() const { return FIncludeHeader; }
    void SetIncludeHeader(bool AIncludeHeader) { FIncludeHeader = AIncludeHeader; }

    // The document text with stored (escaped) values, every line ended by CR LF.
    std::string Text() const;
    // Parses AText and appends its elements; throws EXmlError, keeping what was parsed so far.
    void SetText(const std::string& AText);
    // Like Text() with decoded values.
    std::string DisplayText() const;

    // A missing file changes nothing; throws EXmlFileError when the file cannot be read,
    // EXmlError when it does not parse.
    void LoadFromFile(const std::string& AFileName);
    // UTF-8 with a byte-order mark, replacing the file only once the whole text is written;
    // throws EXmlFileError when it cannot be written (an existing file then stays as it was).
    void SaveToFile(const std::string& AFileName) const;

    std::string About() const;

private:
    std::string Write(bool ADecoded) const;

    bool FAutoIndent = true;
    std::string FEncoding;
    bool FIncludeHeader = true;
    std::unique_ptr<TXmlNodeList> FNodes;
};
