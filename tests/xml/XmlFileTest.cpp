/*
 * Tests how TXml saves to files and loads from them. Each test uses a folder under the system
 * temporary directory, named after the process id; SetUp creates it and TearDown removes it with
 * everything inside. The helpers read and write in binary mode, so line endings and the leading
 * mark bytes are compared exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "Xml.h"

namespace fs = std::filesystem;

namespace {

class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes from sharing a folder.
        FFolder = fs::temp_directory_path() / ("trellion-xml-" + std::to_string(::getpid()));
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }
    std::string Path(const char* AName) const { return (FFolder / AName).string(); }
    std::string Read(const char* AName) const {
        std::ifstream f(Path(AName), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void Write(const char* AName, const std::string& AContent) const {
        std::ofstream(Path(AName), std::ios::binary) << AContent;
    }
    fs::path FFolder;
};

TEST_F(XmlFileTest, SaveWritesByteOrderMarkAndText) {
    TXml empty;
    empty.SaveToFile(Path("empty.xml"));
    // Even an empty document writes the three mark bytes and nothing more.
    EXPECT_EQ(Read("empty.xml"), "\xEF\xBB\xBF");

    TXml xml;
    xml.SetEncoding("UTF-8");
    xml.Nodes().Add("a")->Children().Add("b")->SetAsString("ďábelské ódy");
    xml.SaveToFile(Path("a.xml"));
    // The file holds the mark followed by exactly what Text() returns.
    EXPECT_EQ(Read("a.xml"), "\xEF\xBB\xBF" + xml.Text());

    TXml back;
    back.SetEncoding("UTF-8");
    back.LoadFromFile(Path("a.xml"));
    EXPECT_EQ(back.Text(), xml.Text());

    // Saving again replaces the file whole and leaves nothing beside it.
    empty.SaveToFile(Path("a.xml"));
    EXPECT_EQ(Read("a.xml"), "\xEF\xBB\xBF");
    // Exactly two entries, empty.xml and a.xml, so saving leaves no temporary or backup file
    // beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 2);
}

TEST_F(XmlFileTest, LoadAcceptsLineEndingsAndEncodingsAsTheyCome) {
    struct {
        const char* Name;
        std::string Content;
        std::string Value;
    } cases[] = {
        {"no mark, LF", "<a>\n<b>x\ny</b>\n</a>", "xy"},
        {"mark, CR only", "\xEF\xBB\xBF<a>\r<b>1</b>\r</a>", "1"},
        {"text after the root on the last line", "<a><b>2</b></a>", "2"},
        {"bytes that are not UTF-8 pass through", "<a><b>\xFF\xC3\x28</b></a>\r\n", "\xFF\xC3\x28"},
    };
    for (const auto& c : cases) {
        Write("in.xml", c.Content);
        TXml xml;
        xml.LoadFromFile(Path("in.xml"));
        // Each case is named in the failure message. ASSERT stops the test at the first case whose
        // tree is wrong.
        ASSERT_EQ(xml.Nodes().Count(), 1) << c.Name;
        ASSERT_NE(xml.Nodes().Root()->Children().FindNode("b"), nullptr) << c.Name;
        EXPECT_EQ(xml.Nodes().Root()->Children().FindNode("b")->AsString(), c.Value) << c.Name;
    }
    // A file ending in stray text: the line end added on loading makes its last letter count.
    Write("tail.xml", "<a>1</a>y");
    TXml xml;
    EXPECT_THROW(xml.LoadFromFile(Path("tail.xml")), EXmlError);
}

TEST_F(XmlFileTest, MissingFileChangesNothing) {
    TXml xml;
    xml.Nodes().Add("keep");
    // A missing file is not an error: the call returns normally and the node added above stays.
    xml.LoadFromFile(Path("missing.xml"));
    // A folder is no file to read: an error naming it, the document unchanged.
    try {
        xml.LoadFromFile(FFolder.string());
        ADD_FAILURE() << "a folder was read";
    } catch (const EXmlFileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + FFolder.string() + "\" is a folder"), std::string::npos) << e.what();
    }
    // Still one node, so neither the missing file nor the folder changed the document.
    EXPECT_EQ(xml.Nodes().Count(), 1);
    // Saving into a folder that does not exist throws the file error.
    EXPECT_THROW(xml.SaveToFile(Path("no/such/folder.xml")), EXmlFileError);
}

} // namespace
