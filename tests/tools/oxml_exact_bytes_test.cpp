// Every oxml command reads the document's bytes as they are (from a file or
// from standard input) and writes exactly what SaveXml writes (select: the
// stored bytes of the values and texts it prints too): documents in
// 8-bit and multi-byte charsets, with bytes 0x80-0xFF in content,
// attributes, tags and the document type, come out as the members in
// process make them. Also the real XML files Debian installs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/http_request_data.h"
#include "net/loopback_http_server.h"
#include "oxml_process.h"

using namespace oxml_test;

namespace {

struct Sample {
    const char* charset;
    std::string high;  // text in that charset using bytes 0x80-0xFF
};

// Every byte from 0x80 to 0xFF that the charset gives a character, or for
// Shift_JIS every lead byte with a few trail bytes.
std::vector<Sample> samples() {
    std::string all, latin;
    for (int b = 0x80; b <= 0xFF; ++b) {
        all += static_cast<char>(b);
        if (b >= 0xA0) latin += static_cast<char>(b);
    }
    std::string cp1252;
    for (int b = 0x80; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            cp1252 += static_cast<char>(b);
    std::string sjis = "\xB1\xB2\xDF";  // half-width katakana
    for (int lead : {0x81, 0x82, 0x88, 0x89, 0x93, 0x9F, 0xE0, 0xEA})
        for (int trail : {0x40, 0x5C, 0x7E, 0x80, 0x9F, 0xA0, 0xFC}) {
            if (lead == 0xEA && trail > 0xA4) continue;
            sjis += static_cast<char>(lead);
            sjis += static_cast<char>(trail);
        }
    return {{"windows-1252", cp1252},
            {"iso-8859-1", latin},
            {"shift_jis", sjis},
            {"utf-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5\xE6\x9C\xAC"}};
}

// A document whose tags, attribute names and values, content and document
// type all hold the sample's bytes.
std::string documentOf(const Sample& s) {
    const std::string name = "n" + s.high.substr(0, 2);
    return std::string("<?xml version=\"1.0\" encoding=\"") + s.charset + "\"?>\n" +
           "<!DOCTYPE root SYSTEM \"" + s.high.substr(0, 4) + ".dtd\">\n" + "<root " + name +
           "=\"" + s.high + "\">\n" + "  <item n=\"2\" " + name + "=\"b" + s.high + "\">two " +
           s.high + "</item>\n" + "  <t" + s.high.substr(0, 2) + ">" + s.high + "</t" +
           s.high.substr(0, 2) + ">\n" + "  <item n=\"1\">one " + s.high + "</item>\n" +
           "  <secret>" + s.high + " in clear</secret>\n" + "</root>\n";
}

// What a member call gives in process: load the file, act, SaveXml's bytes.
template <class Act>
std::string inProcess(const std::string& path, Act act) {
    NodeRef document(loadFile(path));
    act(document.get());
    return serialized(document.get());
}

std::string noAct(IOrvalexXml*) {
    return "";
}

class OxmlExactBytes : public ::testing::TestWithParam<Sample> {
  protected:
    void SetUp() override {
        file = dir.write("doc.xml", documentOf(GetParam()));
        shown = inProcess(file, noAct);
        ASSERT_NE(shown.find(GetParam().high), std::string::npos) << "the sample did not load";
    }
    // oxml with FILE and with "-" (the FILE operand replaced): both must give expected.
    void expectBoth(const std::vector<std::string>& args, const std::string& expected) {
        for (bool fromStdin : {false, true}) {
            std::vector<std::string> line = args;
            for (std::string& arg : line)
                if (arg == "FILE") arg = fromStdin ? "-" : file;
            ToolRun run = oxml(dir, line, fromStdin ? file : "/dev/null");
            SCOPED_TRACE(line[0] + (fromStdin ? " from standard input" : " from a file"));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(sameBytes(run.out, expected));
        }
    }
    TempDir dir;
    std::string file, shown;
};

}  // namespace

TEST_P(OxmlExactBytes, ShowSortFindAndConvertWriteWhatTheMembersWrite) {
    expectBoth({"show", "FILE"}, shown);
    expectBoth({"sort", "FILE", "--by", "attr:n"},
               inProcess(file, [](IOrvalexXml* d) { d->SortByAttribute(Bstr("n"), 1); }));
    NodeRef document(loadFile(file));
    std::string items;
    for (LONG index : {0, 2}) {
        NodeRef item(nodeAt(document.get(), {index}));
        items += serialized(item.get());
    }
    expectBoth({"find", "FILE", "--tag", "item"}, items);
    expectBoth({"convert", "FILE", "--to", "utf-8"}, inProcess(file, [](IOrvalexXml* d) {
                   LONG success = 0;
                   d->ConvertToEncoding(Bstr("utf-8"), &success);
               }));
}

// select prints elements, attribute values and texts as the document's own
// bytes, never converted through a COM string.
TEST_P(OxmlExactBytes, SelectPrintsTheDocumentsOwnBytes) {
    const std::string& high = GetParam().high;
    const std::string name = "n" + high.substr(0, 2);
    NodeRef document(loadFile(file));
    std::string items;
    for (LONG index : {0, 2}) {
        NodeRef item(nodeAt(document.get(), {index}));
        items += serialized(item.get());
    }
    expectBoth({"select", "FILE", "//item"}, items);
    expectBoth({"select", "FILE", "/"}, shown);
    expectBoth({"select", "FILE", "//@*"},
               name + "=\"" + high + "\"\nn=\"2\"\n" + name + "=\"b" + high + "\"\nn=\"1\"\n");
    expectBoth({"select", "FILE", "--first", "/*/@*"}, name + "=\"" + high + "\"\n");
    expectBoth({"select", "FILE", "/*/*/text()"},
               "two " + high + "\n" + high + "\none " + high + "\n" + high + " in clear\n");
}

TEST_P(OxmlExactBytes, ElementCommandsKeepTheRestOfTheDocument) {
    expectBoth({"compress", "FILE", "--tag", "secret"}, inProcess(file, [](IOrvalexXml* d) {
                   NodeRef secret(nodeAt(d, {3}));
                   secret->CompressNode();
               }));
    std::string compressed = oxml(dir, {"compress", file, "--tag", "secret"}).out;
    dir.write("compressed.xml", compressed);
    ToolRun back = oxml(dir, {"decompress", dir.file("compressed.xml"), "--tag", "secret"});
    EXPECT_TRUE(sameBytes(back.out, shown));
    std::string password = dir.write("password", "pw\n");
    ToolRun sealed =
        oxml(dir, {"encrypt", "-", "--tag", "secret", "--password-file", password}, file);
    ASSERT_EQ(sealed.status, 0) << sealed.err;
    dir.write("sealed.xml", sealed.out);
    ToolRun opened = oxml(dir, {"decrypt", "-", "--tag", "secret", "--password-file", password},
                          dir.file("sealed.xml"));
    EXPECT_TRUE(sameBytes(opened.out, shown));
}

// Binary content goes in and out as bytes: DATA from standard input and to
// standard output, every byte value, the rest of the document unchanged.
TEST_P(OxmlExactBytes, BinaryContentInAndOutKeepsEveryByte) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string data = dir.write("data.bin", bytes);
    expectBoth({"put-binary", "FILE", "--tag", "secret", "--in", data, "--zip"},
               inProcess(file, [&](IOrvalexXml* d) {
                   NodeRef secret(nodeAt(d, {3}));
                   VARIANT value;
                   VariantInit(&value);
                   value.vt = VT_ARRAY | VT_UI1;
                   value.parray = SafeArrayCreateVector(VT_UI1, 0, 256);
                   void* raw = nullptr;
                   SafeArrayAccessData(value.parray, &raw);
                   std::memcpy(raw, bytes.data(), 256);
                   SafeArrayUnaccessData(value.parray);
                   secret->SetBinaryContent(1, 0, Bstr(""), value);
                   VariantClear(&value);
               }));
    ToolRun stored = oxml(dir, {"put-binary", file, "--tag", "secret", "--in", "-"}, data);
    ASSERT_EQ(stored.status, 0) << stored.err;
    const std::string withData = dir.write("with_data.xml", stored.out);
    ToolRun back = oxml(dir, {"get-binary", "-", "--tag", "secret", "--out", "-"}, withData);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(sameBytes(back.out, bytes));
}

TEST_P(OxmlExactBytes, PostSendsAndPrintsTheDocumentsOwnBytes) {
    LoopbackHttpServer server({LoopbackHttpServer::Answer::Whole, 200, documentOf(GetParam())});
    if (!server.started()) GTEST_SKIP() << server.reason();
    Launch launch;
    launch.environment = {"no_proxy=*"};
    for (bool fromStdin : {false, true}) {
        ToolRun run = oxml(dir, {"post", server.url("/"), fromStdin ? "-" : file},
                           fromStdin ? file : "/dev/null", launch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(sameBytes(run.out, shown));
    }
    ASSERT_EQ(server.requests().size(), 2u);
    StringBuffer expected;
    appendFormEncoded(shown.data(), static_cast<int32_t>(shown.size()), expected);
    for (const RecordedRequest& request : server.requests())
        EXPECT_TRUE(sameBytes(request.body, "xml=" + std::string(expected.getString())));
}

INSTANTIATE_TEST_SUITE_P(Charsets, OxmlExactBytes, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             std::string name;
                             for (const char* c = info.param.charset; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The XML files of shared-mime-info, iso-codes and xml-core, as Debian
// installs them: "oxml show F" and "oxml show - < F" give SaveXml's bytes.
TEST(OxmlRealDocuments, ShowWritesWhatSaveXmlWritesForEveryInstalledFile) {
    std::vector<std::string> files;
    for (const char* root : {"/usr/share/mime/packages", "/usr/share/xml"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".xml")
                files.push_back(it->path().string());
        }
    }
    if (files.empty()) GTEST_SKIP() << "shared-mime-info, iso-codes and xml-core are not installed";
    TempDir dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        NodeRef loaded(COrvalexXml::create());
        LONG success = 0;
        loaded->LoadXmlFile(Bstr(path.c_str()), &success);
        if (!success) {
            // Not a document (an empty file): the tool says so in one line.
            ToolRun refused = oxml(dir, {"show", path});
            EXPECT_EQ(refused.status, 1);
            EXPECT_EQ(refused.out, "");
            EXPECT_EQ(refused.err, "oxml: " + path + ": the document is empty\n");
            continue;
        }
        const std::string expected = serialized(loaded.get());
        ToolRun byName = oxml(dir, {"show", path});
        EXPECT_EQ(byName.status, 0) << byName.err;
        EXPECT_TRUE(sameBytes(byName.out, expected));
        ToolRun piped = oxml(dir, {"show", "-"}, path);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_TRUE(sameBytes(piped.out, expected));
    }
}
