// ConvertToEncoding through the node object: documents loaded from files,
// converted, and written back byte for byte.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "log/activity_log.h"
#include "log/log_entry.h"
#include "support/com_helpers.h"
#include "support/temp_dir.h"

namespace {

// The messages and data entries of the log, one "E:text", "I:text" or
// "D:keyword=value" each.
std::vector<std::string> entries(NodeRef& node) {
    std::vector<std::string> out;
    const ActivityLog& log = node.impl()->log().activityLog();
    for (int32_t i = 0; i < log.entryCount(); ++i) {
        const LogEntry* e = log.entryAt(i);
        if (e->type == LogEntry::Message)
            out.push_back(std::string(1, static_cast<char>(e->kind)) + ":" + e->text());
        if (e->type == LogEntry::Data)
            out.push_back(std::string("D:") + e->keyword() + "=" + e->text());
    }
    return out;
}

// Each test gets a fresh directory and node. The helpers check the HRESULT themselves and return
// the separate success value, so tests can tell a failed call from a failed conversion.
class ConvertToEncodingTest : public ::testing::Test {
  protected:
    // Loads the bytes as a file; true on success.
    bool loadBytes(const std::string& bytes) {
        Bstr name(dir.write("in.xml", bytes).c_str());
        LONG success = 0;
        EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
        return success == 1;
    }
    // The bytes SaveXml writes.
    std::string savedBytes() {
        std::string path = dir.file("out.xml");
        Bstr name(path.c_str());
        EXPECT_EQ(node->SaveXml(name), S_OK);
        return TempDir::read(path);
    }
    LONG convert(const char* charset, HRESULT expected = S_OK) {
        Bstr name(charset);
        // Neither 0 nor 1, so an output the call never wrote cannot pass for a result.
        LONG success = -1;
        EXPECT_EQ(node->ConvertToEncoding(name, &success), expected);
        return success;
    }
    std::string encoding() {
        BSTR value = nullptr;
        EXPECT_EQ(node->get_Encoding(&value), S_OK);
        return take(value);
    }

    TempDir dir;
    NodeRef node;
};

}  // namespace

TEST_F(ConvertToEncodingTest, Windows1252ToUtf8AndBackGivesTheOriginalBytes) {
    ASSERT_TRUE(
        loadBytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                  "<r a=\"\xE9t\xE9\"><c n\xE9=\"\x80\">caf\xE9 \x93quoted\x94</c></r>"));
    // The baseline is a first save, not the input, because the writer has its own layout; the
    // round trip is then compared like with like.
    const std::string original = savedBytes();
    EXPECT_EQ(convert("utf-8"), 1);
    EXPECT_EQ(encoding(), "utf-8");
    const std::string utf8 = savedBytes();
    // One byte can become two or three: E9 is U+00E9 and turns into C3 A9, 80 is the euro sign
    // U+20AC and turns into E2 82 AC, and the quotes 93 and 94 become E2 80 9C and E2 80 9D.
    EXPECT_NE(utf8.find("a=\"\xC3\xA9t\xC3\xA9\""), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("n\xC3\xA9=\"\xE2\x82\xAC\""), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("encoding=\"utf-8\""), std::string::npos) << utf8;

    EXPECT_EQ(convert("windows-1252"), 1);
    EXPECT_EQ(savedBytes(), original);
}

TEST_F(ConvertToEncodingTest, UnrecognisedTargetConvertsToLatin1AndKeepsTheName) {
    ASSERT_TRUE(loadBytes("<?xml version=\"1.0\" encoding=\"utf-8\"?><r>caf\xC3\xA9</r>"));
    // The name is trimmed before it is logged and stored. An unknown name logs errors yet still
    // reports success, since the text is converted to Latin-1: C3 A9 becomes the single byte E9.
    EXPECT_EQ(convert("  klingon-7 "), 1);
    std::vector<std::string> log = entries(node);
    std::vector<std::string> expected = {"E:TO Charset not recognized", "D:charset=klingon-7",
                                         "E:Invalid TO Charset (3)"};
    // Looks for the three entries side by side in this order, and lets others come before or after
    // them.
    EXPECT_NE(std::search(log.begin(), log.end(), expected.begin(), expected.end()), log.end());
    EXPECT_EQ(encoding(), "klingon-7");
    EXPECT_NE(savedBytes().find("<r>caf\xE9</r>"), std::string::npos);
}

TEST_F(ConvertToEncodingTest, UndeclaredTextIsTakenAsUsAscii) {
    Bstr xml("<r k=\"v\">plain</r>");
    LONG success = 0;
    ASSERT_EQ(node->LoadXml(xml, &success), S_OK);
    EXPECT_EQ(convert("utf-16"), 1);
    EXPECT_EQ(encoding(), "utf-16");
    // The declaration is expected at offset 0, so no byte order mark comes before it.
    const std::string saved = savedBytes();
    // Attribute names are converted too; tags and the declaration are not.
    EXPECT_EQ(saved.find("<?xml version=\"1.0\" encoding=\"utf-16\""), 0u) << saved;
    // The length is given because the literal holds NULs, at which a plain C string would end.
    // UTF-16 here is low byte first: k is 6B 00.
    EXPECT_NE(saved.find(std::string("<r k\0=\"v\0\">p\0l\0a\0i\0n\0</r>", 20)), std::string::npos)
        << saved;
}

TEST_F(ConvertToEncodingTest, ConvertsTheWholeTreeFromAnyHeldNode) {
    ASSERT_TRUE(loadBytes("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>\xE9<c>\xE8</c></r>"));
    IOrvalexXml* child = nullptr;
    ASSERT_EQ(node->GetChild(0, &child), S_OK);
    NodeRef held(child);
    Bstr name("utf-8");
    LONG success = 0;
    EXPECT_EQ(held->ConvertToEncoding(name, &success), S_OK);
    EXPECT_EQ(success, 1);
    // The call went to the handle on c but the save goes through the root's, so the changed E9 in
    // r's own text shows that conversion climbed above the held node.
    const std::string saved = savedBytes();
    EXPECT_NE(saved.find("<r>\xC3\xA9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<c>\xC3\xA8</c>"), std::string::npos) << saved;
}

TEST_F(ConvertToEncodingTest, NullArgumentsFail) {
    LONG success = -1;
    EXPECT_EQ(node->ConvertToEncoding(nullptr, &success), E_FAIL);
    ErrorInfoText info = takeErrorInfo();
    EXPECT_TRUE(info.present);
    EXPECT_NE(info.description.find("Parameter is NULL"), std::string::npos) << info.description;
    Bstr name("utf-8");
    EXPECT_EQ(node->ConvertToEncoding(name, nullptr), E_FAIL);
}

// Strict parsers require version, encoding, standalone in that order: the
// converted declaration keeps encoding before standalone, wherever the
// original had it or whether it had one at all.
TEST_F(ConvertToEncodingTest, ConvertedDeclarationsStayWellFormedXml) {
    // The cases replace an encoding, insert one ahead of standalone, and create a declaration from
    // nothing. expectedStart stops before the closing mark, so only order and values are pinned.
    const struct {
        const char* declaration;
        const char* expectedStart;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\""},
        {"<?xml version=\"1.0\" standalone=\"no\"?>",
         "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\""},
        {"", "<?xml version=\"1.0\" encoding=\"utf-8\""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(loadBytes(std::string(c.declaration) + "<r a=\"x\">cafe</r>"));
        EXPECT_EQ(convert("utf-8"), 1);
        const std::string saved = savedBytes();
        EXPECT_EQ(saved.find(c.expectedStart), 0u) << saved;
#ifndef _WIN32
        // libxml2, a strict parser, reads it.
        xmlDocPtr doc = xmlReadMemory(saved.data(), static_cast<int>(saved.size()), nullptr,
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
        EXPECT_NE(doc, nullptr) << "libxml2 rejects: " << saved;
        if (doc) xmlFreeDoc(doc);
#endif
    }
    // Putting standalone after a conversion still moves it to the end.
    Bstr yes("yes");
    EXPECT_EQ(node->put_Standalone(yes), S_OK);
    // The loop's last document had no standalone, so this one is new and lands after encoding.
    EXPECT_EQ(savedBytes().find("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\""), 0u);
}
