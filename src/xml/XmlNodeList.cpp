/*
 * The owning list of a node's children, or of the document's top-level nodes when its parent is
 * nullptr. Each node it holds has its FParent set to the list's parent. Each path that hands a
 * node out without freeing it sets that node's FParent back to nullptr. A returned raw pointer
 * stays valid until the node is removed or the list is cleared.
 */
#include <algorithm>
#include <iterator>

#include "Xml.h"

TXmlNodeList::TXmlNodeList(TXmlNode* AParent) : FParent(AParent) {}

// Frees through Clear, so destroying a deeply nested tree does not recurse through nested
// destructors.
TXmlNodeList::~TXmlNodeList() { Clear(); }

// The name goes through TXmlNode::SetName, so passing a whole tag <a x="1"> gives name "a" with
// attribute x.
TXmlNode* TXmlNodeList::Add(const std::string& AName) {
    auto node = std::make_unique<TXmlNode>(FParent);
    node->SetName(AName);
    return AddNode(std::move(node));
}

TXmlNode* TXmlNodeList::AddNode(std::unique_ptr<TXmlNode> ANode) {
    // A null node adds nothing and returns nullptr, so the list never holds empty entries.
    if (!ANode)
        return nullptr;
    // Level and indentation follow the parent, so a moved node takes its new one.
    ANode->FParent = FParent;
    FList.push_back(std::move(ANode));
    return FList.back().get();
}

// Behaves exactly like AddNode.
TXmlNode* TXmlNodeList::PokeNode(std::unique_ptr<TXmlNode> ANode) { return AddNode(std::move(ANode)); }

void TXmlNodeList::Assign(const TXmlNodeList& Source) {
    // Copy first: assigning a list to itself must double it once, not forever.
    std::vector<std::unique_ptr<TXmlNode>> copies;
    for (const auto& node : Source.FList)
        copies.push_back(TXmlNode::CopyTree(*node, FParent));
    for (auto& copy : copies)
        AddNode(std::move(copy));
}

void TXmlNodeList::Clear() {
    // Freed without recursion: a document read from hostile input may nest very deeply.
    std::vector<std::unique_ptr<TXmlNode>> pending;
    // The swap empties the list before anything is freed.
    pending.swap(FList);
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> node = std::move(pending.back());
        pending.pop_back();
        auto& children = node->FChildren->FList;
        // Each node's children are moved onto the stack before the node goes out of scope. Its own
        // list is then empty, and its destructor does not recurse.
        std::move(children.begin(), children.end(), std::back_inserter(pending));
        children.clear();
    }
}

void TXmlNodeList::DeleteNode(TXmlNode* ANode) { PeekNode(ANode).reset(); }

std::unique_ptr<TXmlNode> TXmlNodeList::PeekNode(TXmlNode* ANode) {
    const auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& n) { return n.get() == ANode; });
    // A null ANode returns nullptr. Entries are never null, so find_if cannot match it.
    if (it == FList.end() || !ANode)
        return nullptr;
    std::unique_ptr<TXmlNode> node = std::move(*it);
    FList.erase(it);
    // A detached node has no parent, so its Level is 0 until it is added somewhere.
    node->FParent = nullptr;
    return node;
}

std::unique_ptr<TXmlNode> TXmlNodeList::SetNode(int AIndex, std::unique_ptr<TXmlNode> ANode) {
    // On rejection the passed node is freed when this returns, as it is owned by value.
    if (AIndex < 0 || AIndex >= Count() || !ANode)
        return nullptr;
    ANode->FParent = FParent;
    // After the swap, ANode holds the node that was at AIndex.
    std::swap(FList[AIndex], ANode);
    ANode->FParent = nullptr;
    return ANode;
}

TXmlNode* TXmlNodeList::GetNode(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FList[AIndex].get();
}

TXmlNode* TXmlNodeList::FindNode(const std::string& AName) const {
    // The reader lower-cases tag names, so after SetText FindNode("Item") misses a node read from
    // <Item>; "item" finds it.
    for (const auto& node : FList)
        if (node->Name() == AName)
            return node.get();
    return nullptr;
}
