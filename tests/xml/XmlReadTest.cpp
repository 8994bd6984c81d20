/*
 * Tests how TXml::SetText turns text into nodes by comparing a one-line outline of the tree with
 * expected strings. The cases pin the reader's behaviour as it stands: names lower-cased, values
 * left escaped, closing names not compared, and parsing added to what the document already holds.
 * Errors arrive as EXmlError with one of two messages, and the nodes read before the error stay in
 * the document.
 */
#include <gtest/gtest.h>

#include <random>

#include "Xml.h"

namespace {

// The only two messages a parse error may carry; AnyInputGivesATreeOrAnError checks for exactly
// these.
const char OpenTagNotFound[] = "XML parsing error: Open tag not found.";
const char ValueOutsideTag[] = "XML parsing error: Value outside tag.";

// The tree as one line: name[attr=value]{children} or name=value for leaves.
std::string Outline(const TXmlNodeList& AList) {
    // Recursive over the children. Example: element PowerL1 with attribute ID=Xy and value AbC,
    // once read, outlines as powerl1[id=xy]=AbC.
    std::string out;
    for (int i = 0; i < AList.Count(); ++i) {
        const TXmlNode& n = *AList.GetNode(i);
        out += (i ? " " : "") + n.Name();
        // An empty attribute name means the node has no attribute, so nothing is written for it.
        if (!n.Attribute().Name().empty())
            out += "[" + n.Attribute().Name() + "=" + n.Attribute().Value() + "]";
        if (n.IsLeafNode())
            out += "=" + n.AsString();
        else
            out += "{" + Outline(n.Children()) + "}";
    }
    return out;
}

TEST(XmlRead, TreeShapes) {
    struct {
        const char* Name;
        std::string Text;
        std::string Tree;
    } cases[] = {
        {"header skipped, values kept escaped",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b>x &amp; y</b>\r\n</a>\r\n", "a{b=x &amp; y}"},
        {"tags lower-cased, values not", "<PowerL1 ID=\"Xy\">AbC</PowerL1>\r\n", "powerl1[id=xy]=AbC"},
        {"closing names not compared", "<a><b>1</c></a>\r\n", "a{b=1}"},
        {"value over several lines", "<a>line one\r\n  line two\nend</a>\r\n", "a=line one  line twoend"},
        {"later text run replaces", "<a>x<b>1</b>y</a>\r\n", "a{b=1}"},
        {"text before the first tag ignored", "junk<a>1</a>\r\n", "a=1"},
        {"self-closing tag stays open", "<a><x/><b>1</b></a></a>\r\n", "a{x/{b=1}}"},
        {"comment becomes an element", "<a><!-- note --></a>", "a{!-- note --=}"},
        {"last character not read as text", "<a>1</a>y", "a=1"},
        {"value cut before the last character", "<a>xy", "a=x"},
        {"unterminated tag ignored", "<a>1</a><b", "a=1"},
        {"unclosed elements kept", "<a><b>2", "a{b=}"},
        {"empty text", "", ""},
        {"no tags at all", "plain text", ""},
    };
    for (const auto& c : cases) {
        TXml xml;
        // No case may throw. Each is judged only by its outline, and its name appears in any
        // failure.
        EXPECT_NO_THROW(xml.SetText(c.Text)) << c.Name;
        EXPECT_EQ(Outline(xml.Nodes()), c.Tree) << c.Name;
    }
}

TEST(XmlRead, ParseErrorsKeepWhatWasRead) {
    struct {
        std::string Text;
        const char* Message;
        std::string TreeBefore;
    } cases[] = {
        {"</a>\r\n", OpenTagNotFound, ""},
        {"<a></a></b>\r\n", OpenTagNotFound, "a="},
        {"<a>1</a>\r\ntext after root\r\n", ValueOutsideTag, "a=1"},
        {"<a>1</a>yz", ValueOutsideTag, "a=1"},
    };
    for (const auto& c : cases) {
        TXml xml;
        try {
            xml.SetText(c.Text);
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const EXmlError& e) {
            EXPECT_STREQ(e.what(), c.Message) << c.Text;
        }
        // Checked after the throw: nodes read before the error remain, for example a= for <a></a>
        // before the stray </b>.
        EXPECT_EQ(Outline(xml.Nodes()), c.TreeBefore) << c.Text;
    }
}

TEST(XmlRead, NamesAreFoundLowerCaseOnlyAfterReading) {
    TXml built;
    built.Nodes().Add("PowerL1")->SetAsInteger(5);
    // A built document finds the name as it was given; the parsed copy stores it lower-cased, so
    // only the lower-case lookup succeeds there.
    EXPECT_NE(built.Nodes().FindNode("PowerL1"), nullptr);

    TXml read;
    read.SetText(built.Text());
    EXPECT_EQ(read.Nodes().FindNode("PowerL1"), nullptr);
    ASSERT_NE(read.Nodes().FindNode("powerl1"), nullptr);
    EXPECT_EQ(read.Nodes().FindNode("powerl1")->AsInteger(), 5);
}

TEST(XmlRead, ParsingAppendsToTheDocument) {
    TXml xml;
    xml.SetText("<a>1</a>\r\n");
    // The second call adds b beside a instead of replacing the tree.
    xml.SetText("<b>2</b>\r\n");
    EXPECT_EQ(Outline(xml.Nodes()), "a=1 b=2");
}

TEST(XmlRead, WrittenDocumentReadsBack) {
    TXml xml;
    xml.SetEncoding("UTF-8");
    TXmlNode* root = xml.Nodes().Add("gravon_settings");
    // The value holds quotes, an ampersand and angle brackets, so the round trip goes through
    // escaping, and AsDisplayString must give the original text back.
    root->Children().Add("name")->SetAsString("Kůň \"č.1\" & <it's>");
    // The element name carries attribute text, which the copy has to write out again unchanged.
    TXmlNode* out = root->Children().Add("<output id=\"2\">");
    out->Children().Add("power")->SetAsInteger(2000);
    out->Children().Add("empty");
    TXml copy;
    copy.SetEncoding("UTF-8");
    copy.SetText(xml.Text());
    // Equal text shows that writing, reading and writing again gives a stable result.
    EXPECT_EQ(copy.Text(), xml.Text());
    EXPECT_EQ(copy.Nodes().Root()->Children().FindNode("name")->AsDisplayString(), "Kůň \"č.1\" & <it's>");
}

// Whatever the bytes, the reader ends with a tree or one of its two errors.
TEST(XmlRead, AnyInputGivesATreeOrAnError) {
    // Hand-picked edge cases: lone brackets, stray ampersands, embedded zero bytes (the explicit
    // length 11 keeps them), and bytes above 127.
    std::vector<std::string> inputs = {"<", ">", "<<<<", "<>", "</>", "<?", "<a", "a<", "&", "\r\n", "<a>&</a>",
                                       std::string("\0<a>\0</a>\0", 11), "<a>\xFF\xFE</a>\r\n", "<\xC3>\xC3</\xC3>"};
    // Very long runs of open brackets and very deep nesting of open tags.
    inputs.push_back(std::string(300000, '<'));
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    inputs.push_back(deep);
    // A fixed seed makes the 3000 random inputs the same on every run. Each is 0 to 39 characters
    // long; about three in four characters come from the markup alphabet and the rest are any
    // byte.
    std::mt19937 gen(12345);
    const char alphabet[] = "<>/?=\" \r\nab&;";
    for (int i = 0; i < 3000; ++i) {
        std::string text(gen() % 40, ' ');
        for (char& c : text)
            c = (gen() % 4) ? alphabet[gen() % (sizeof alphabet - 1)] : static_cast<char>(gen());
        inputs.push_back(text);
    }
    for (const std::string& input : inputs) {
        TXml xml;
        try {
            xml.SetText(input);
            // Writing back is exercised too, but only for short inputs.
            if (input.size() < 100)
                (void)xml.Text(); // a deep tree's indentation grows with the square of its depth

        } catch (const EXmlError& e) {
            const std::string message = e.what();
            // Any other message would mean the reader failed in a way these tests do not expect.
            EXPECT_TRUE(message == OpenTagNotFound || message == ValueOutsideTag) << message;
        }
    }
}

} // namespace
