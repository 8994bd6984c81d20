/*
 * Tests the tree structure of node lists: deep copying with Assign, node-level Assign, ownership
 * transfer with PeekNode, AddNode, SetNode and DeleteNode, and child enumeration. Each test builds
 * the same small tree with Fill and then checks names, counts, parents and levels. Outline renders
 * a subtree as a single string so a whole structure can be compared at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Xml.h"

namespace {

// a{b{c}, d}
void Fill(TXmlNodeList& AList) {
    TXmlNode* a = AList.Add("a");
    TXmlNode* b = a->Children().Add("<b id=\"1\">");
    b->Children().Add("c")->SetAsString("x & y");
    a->Children().Add("d");
}

// Leaf nodes print only their name, so Fill's tree renders as "a{b{c} d}".
std::string Outline(const TXmlNode& ANode) {
    std::string out = ANode.Name();
    if (!ANode.IsLeafNode()) {
        out += "{";
        for (int i = 0; i < ANode.Children().Count(); ++i)
            out += (i ? " " : "") + Outline(*ANode.Children().GetNode(i));
        out += "}";
    }
    return out;
}

TEST(XmlTree, AssignAppendsDeepCopies) {
    TXml source;
    Fill(source.Nodes());
    TXml target;
    // Assigning twice appends rather than replaces, which leaves two top-level copies.
    target.Nodes().Assign(source.Nodes());
    target.Nodes().Assign(source.Nodes());
    ASSERT_EQ(target.Nodes().Count(), 2);
    // Changing and then clearing the source after copying shows that the copies share no nodes
    // with it.
    source.Nodes().Root()->Children().Root()->Children().Root()->SetAsString("changed");
    source.Nodes().Clear();
    TXml expected;
    Fill(expected.Nodes());
    Fill(expected.Nodes());
    EXPECT_EQ(target.Text(), expected.Text());

    // Assigning a list to itself doubles it once.
    target.Nodes().Assign(target.Nodes());
    EXPECT_EQ(target.Nodes().Count(), 4);
    // Level counts from 0 at the top, so a child of a copied top-level node has level 1.
    EXPECT_EQ(target.Nodes().GetNode(3)->Children().Root()->Level(), 1);
}

TEST(XmlTree, NodeAssignCopiesFieldsAndAppendsChildren) {
    TXml xml;
    Fill(xml.Nodes());
    TXmlNode* a = xml.Nodes().Root();
    TXmlNode* d = a->Children().FindNode("d");
    d->Children().Add("old");
    // A node takes a copy of its own parent: no endless copying of what it is adding.
    d->Assign(*a);
    EXPECT_EQ(d->Name(), "a");
    ASSERT_EQ(d->Children().Count(), 3);
    EXPECT_EQ(d->Children().GetNode(0)->Name(), "old");
    EXPECT_EQ(d->Children().GetNode(1)->Attribute().Value(), "1");
    EXPECT_EQ(d->Children().GetNode(2)->Name(), "d");
    // the copy of d is d as it was before: holding "old" only
    EXPECT_EQ(Outline(*d->Children().GetNode(2)), "d{old}");
    // c under the copied b sits at depth a 0, d 1, b 2, c 3.
    EXPECT_EQ(d->Children().GetNode(1)->Children().Root()->Level(), 3);
}

TEST(XmlTree, ListOperationsKeepOwnershipAndParents) {
    TXml xml;
    Fill(xml.Nodes());
    TXmlNode* a = xml.Nodes().Root();
    TXmlNodeList& children = a->Children();
    TXmlNode* b = children.GetNode(0);

    // PeekNode detaches the node and hands ownership to the caller. The detached node has no
    // parent and level 0, and peeking it again returns null.
    std::unique_ptr<TXmlNode> taken = children.PeekNode(b);
    ASSERT_EQ(taken.get(), b);
    EXPECT_EQ(children.Count(), 1);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Level(), 0);
    EXPECT_EQ(children.PeekNode(b), nullptr);

    TXmlNode* d = children.Root();
    d->Children().AddNode(std::move(taken));
    EXPECT_EQ(b->Parent(), d);
    // Re-attaching the node under d recomputes levels down the subtree: d 1, b 2, c 3.
    EXPECT_EQ(b->Children().Root()->Level(), 3);

    auto replacement = std::make_unique<TXmlNode>();
    replacement->SetName("e");
    // SetNode returns ownership of the replaced node and sets the new node's parent. An index past
    // the end returns null.
    std::unique_ptr<TXmlNode> old = children.SetNode(0, std::move(replacement));
    EXPECT_EQ(old.get(), d);
    EXPECT_EQ(children.Root()->Name(), "e");
    EXPECT_EQ(children.Root()->Parent(), a);
    EXPECT_EQ(children.SetNode(5, std::make_unique<TXmlNode>()), nullptr);

    children.DeleteNode(children.Root());
    EXPECT_EQ(children.Count(), 0);
    EXPECT_EQ(children.Root(), nullptr);
    // A negative index and a missing name both return null instead of throwing.
    EXPECT_EQ(children.GetNode(-1), nullptr);
    EXPECT_EQ(children.FindNode("e"), nullptr);
}

TEST(XmlTree, EnumerateNodesVisitsChildrenInOrder) {
    TXml xml;
    Fill(xml.Nodes());
    TXmlNode* a = xml.Nodes().Root();
    std::vector<std::string> seen;
    int data = 0;
    // The callback receives the user data pointer, the enumerated node and each direct child in
    // order. The grandchild c is not visited.
    a->EnumerateNodes(
        [&](void* AData, TXmlNode* ANode, TXmlNode* AChild) {
            EXPECT_EQ(AData, &data);
            EXPECT_EQ(ANode, a);
            seen.push_back(AChild->Name());
        },
        &data);
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "d"}));
}

} // namespace
