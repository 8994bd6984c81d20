/*
 * Tests how TXml and TXmlNode write and convert values: document layout through Text, escaping of
 * stored values, parsing of a name with one attribute, and numeric and boolean conversions. The
 * tests are table-driven: each row is built or parsed fresh and compared, and the row label or
 * input is streamed into the failure message. The expected layouts show CRLF line ends, a
 * two-space indent per level when auto-indent is on, and an optional header with an optional
 * encoding. They also show that a parent's own value is dropped once it has children, and that a
 * document with no nodes gives empty output.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Xml.h"

namespace {

TEST(XmlWrite, DocumentLayout) {
    // Each case fills a fresh TXml through Build and compares the whole Text output.
    struct {
        const char* Name;
        std::function<void(TXml&)> Build;
        std::string Expected;
    } cases[] = {
        {"root with one child",
         [](TXml& x) {
             x.SetEncoding("UTF-8");
             x.Nodes().Add("a")->Children().Add("b")->SetAsString("x");
         },
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b>x</b>\r\n</a>\r\n"},
        {"empty value, no indentation, no encoding",
         [](TXml& x) {
             x.SetAutoIndent(false);
             TXmlNode* c = x.Nodes().Add("a")->Children().Add("b");
             c->Children().Add("c");
         },
         "<?xml version=\"1.0\"?>\r\n<a>\r\n<b>\r\n<c></c>\r\n</b>\r\n</a>\r\n"},
        {"no header, attribute, parent value not written",
         [](TXml& x) {
             x.SetIncludeHeader(false);
             TXmlNode* a = x.Nodes().Add("<a id=\"7\">");
             a->SetAsString("lost");
             a->Children().Add("b")->Children().Add("c")->SetAsInteger(3);
         },
         "<a id=\"7\">\r\n  <b>\r\n    <c>3</c>\r\n  </b>\r\n</a>\r\n"},
        {"several top-level elements", [](TXml& x) { x.Nodes().Add("a"), x.Nodes().Add("b"); },
         "<?xml version=\"1.0\"?>\r\n<a></a>\r\n<b></b>\r\n"},
        {"empty document", [](TXml& x) { x.SetEncoding("UTF-8"); }, ""},
    };
    for (const auto& c : cases) {
        TXml xml;
        c.Build(xml);
        EXPECT_EQ(xml.Text(), c.Expected) << c.Name;
    }
}

TEST(XmlWrite, EscapesAndDecoding) {
    struct {
        std::string Value;
        std::string Stored;
    } cases[] = {
        {"a & b", "a &amp; b"},
        {"it's", "it&pos;s"},
        {"<\"x\">", "&lt;&quot;x&quot;&gt;"},
        {"&lt;", "&amp;lt;"},
        {"&amp;pos;", "&amp;amp;pos;"},
        {"Příliš žluťoučký", "Příliš žluťoučký"},
    };
    // SetAsString stores the escaped form, AsString returns it as stored, and AsDisplayString
    // decodes it back. Existing entity text is escaped again, so the round trip is exact.
    // Non-ASCII text passes through unchanged.
    for (const auto& c : cases) {
        TXmlNode node;
        node.SetAsString(c.Value);
        EXPECT_EQ(node.AsString(), c.Stored);
        EXPECT_EQ(node.AsDisplayString(), c.Value);
    }
    TXml xml;
    xml.Nodes().Add("v")->SetAsString("it's <x>");
    // Text writes values in stored form, while DisplayText writes them decoded.
    EXPECT_EQ(xml.Text(), "<?xml version=\"1.0\"?>\r\n<v>it&pos;s &lt;x&gt;</v>\r\n");
    EXPECT_EQ(xml.DisplayText(), "<?xml version=\"1.0\"?>\r\n<v>it's <x></v>\r\n");
}

TEST(XmlWrite, OnlyTheFiveStoredFormsDecode) {
    struct {
        const char* Stored;
        const char* Display;
    } cases[] = {
        {"&apos;", "&apos;"}, {"&#39;&#x41;", "&#39;&#x41;"}, {"&amp;amp;", "&amp;"}, {"& &pos &", "& &pos &"},
        {"&quot;&pos;&gt;", "\"'>"}, {"&", "&"}, {"x&", "x&"},
    };
    TXml xml;
    // Only the exact stored forms that escaping produces are decoded. Numeric references, unknown
    // names and a bare or unterminated & stay as they are. Decoding is a single pass, so &amp;amp;
    // yields &amp;.
    for (const auto& c : cases) {
        // The same document is reused for every row, so it is reset before each parse to keep
        // exactly one node.
        xml.Nodes().Clear();
        xml.SetText(std::string("<v>") + c.Stored + "</v>\r\n");
        ASSERT_EQ(xml.Nodes().Count(), 1);
        EXPECT_EQ(xml.Nodes().Root()->AsDisplayString(), c.Display) << c.Stored;
    }
}

TEST(XmlWrite, NameSetting) {
    struct {
        const char* Given;
        const char* Name;
        const char* AttrName;
        const char* AttrValue;
    } cases[] = {
        {"  abc  ", "abc", "", ""},
        {"<PowerL1>", "PowerL1", "", ""},
        {"<a id=\"5\">", "a", "id", "5"},
        {"a  b = \" x \" ", "a", "b", "x"},
        {"a b=\"1\" c=\"2\"", "a", "b", "1 c=2"},
        {"a b=c", "a", "b", "c"},
        {"a=b", "a=b", "", ""},
        {"a b", "a b", "", ""},
        {"<<x>>", "<x>", "", ""},
        {"", "", "", ""},
    };
    // SetName trims spaces and one outer pair of angle brackets, then splits at the first space
    // into the name and a single attribute. The value loses its quotes and padding, and anything
    // after the first attribute stays in the value, as in "1 c=2". Input with no attribute after a
    // space, such as "a b", stays whole as the name.
    for (const auto& c : cases) {
        TXmlNode node;
        node.SetName(c.Given);
        EXPECT_EQ(node.Name(), c.Name) << c.Given;
        EXPECT_EQ(node.Attribute().Name(), c.AttrName) << c.Given;
        EXPECT_EQ(node.Attribute().Value(), c.AttrValue) << c.Given;
    }
    TXmlNodeAttribute attribute;
    // The attribute setters trim spaces, and SetValue removes every double quote, so "a"b" becomes
    // ab.
    attribute.SetName("  id ");
    attribute.SetValue("  \"a\"b\" ");
    EXPECT_EQ(attribute.Name(), "id");
    EXPECT_EQ(attribute.Value(), "ab");
}

TEST(XmlWrite, NumberConversions) {
    TXmlNode node;
    node.SetAsInteger(-12);
    EXPECT_EQ(node.AsString(), "-12");
    node.SetAsBoolean(true);
    EXPECT_EQ(node.AsString(), "1");
    node.SetAsBoolean(false);
    EXPECT_EQ(node.AsString(), "0");
    node.SetAsFloat(1.5);
    EXPECT_EQ(node.AsString(), "1.5");
    // SetAsFloat takes an optional decimal separator, and AsFloat still reads the comma form back.
    node.SetAsFloat(-0.25, ',');
    EXPECT_EQ(node.AsString(), "-0,25");
    EXPECT_DOUBLE_EQ(node.AsFloat(), -0.25);

    struct {
        const char* Text;
        int Value;
    } integers[] = {{"42", 42}, {" -7 ", -7}, {"+3", 3}, {"$FF", 255}, {"0x10", 16},
                    {"-2147483648", -2147483648}, {"$FFFFFFFF", -1}};
    for (const auto& c : integers) {
        node.SetAsString(c.Text);
        EXPECT_EQ(node.AsInteger(), c.Value) << c.Text;
    }
    // Empty text, trailing characters, fractions, a lone $ and a space after the sign all throw
    // EXmlConvertError.
    for (const char* bad : {"", "abc", "1.5", "12x", "2147483648", "$", "- 1"}) {
        node.SetAsString(bad);
        EXPECT_THROW(node.AsInteger(), EXmlConvertError) << bad;
    }
    // AsFloat also rejects inf, nan, extra dots and a bare exponent.
    for (const char* bad : {"", "x", "1.2.3", "inf", "nan", "1e"}) {
        node.SetAsString(bad);
        EXPECT_THROW(node.AsFloat(), EXmlConvertError) << bad;
    }
    struct {
        const char* Text;
        bool Value;
    } booleans[] = {{"1", true}, {"0", false}, {"True", true}, {"false", false}, {"-1", true}};
    for (const auto& c : booleans) {
        node.SetAsString(c.Text);
        EXPECT_EQ(node.AsBoolean(), c.Value) << c.Text;
    }
    node.SetAsString("yes");
    EXPECT_THROW(node.AsBoolean(), EXmlConvertError);
}

} // namespace
