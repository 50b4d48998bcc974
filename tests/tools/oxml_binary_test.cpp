// The oxml commands put-binary, get-binary, compress and decompress: each
// acts on the first element with the tag in breadth-first order, writes the
// same document the members give in process, stores what zlib inflates, and
// gives back exactly what went in; failures write nothing and say why.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "oxml_process.h"

using namespace oxml_test;

namespace {
// Two elements tagged b: the deeper one comes first in document order, the
// shallower one (the root's second child) first in breadth-first order.
const char* kDocument =
    "<r><a><b>deep</b></a><b id=\"7\" kind=\"x\">shallow &amp; plain<i n=\"1\">one</i><i>two</i>"
    "</b><c></c></r>";
// The path holds child indexes counted from 0, so {1} is the root's second child, the shallow b.
// The deep one would be {0, 0}.
const std::vector<LONG> kTarget = {1};

// The seed is fixed and the standard defines what mt19937 yields, so a failing case sees the same
// bytes on every run. Any byte value can occur, zero included.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Each id is the length of the text so far modulo 97, so records are alike but not identical: the
// first has id 0 and is 26 characters long, the second has id 26, the third id 53.
std::string repeatedText(size_t n) {
    std::string text;
    while (text.size() < n)
        text += "<record id=\"" + std::to_string(text.size() % 97) + "\">x</record>\n";
    // The loop stops at or past n, so this cut gives exactly n bytes and may end in the middle of
    // a record. That does no harm, because the text is used as plain bytes and not parsed.
    text.resize(n);
    return text;
}

// The document after a member call on the target element, in process.
template <class Call>
std::string afterMember(const std::string& path, Call call) {
    // The document is loaded anew for every call, so a change made through one member never
    // carries over to the next comparison.
    NodeRef document(loadFile(path));
    NodeRef target(nodeAt(document.get(), kTarget));
    // EXPECT and not ASSERT, because the fatal macros return without a value and so do not compile
    // in a function that returns a string.
    EXPECT_EQ(call(target.get()), S_OK);
    // The whole document is returned, not just the target, so the comparison also catches changes
    // made to other elements.
    return serialized(document.get());
}

// The target element's content in a document the tool wrote.
std::string targetContent(const TempDir& dir, const std::string& xml) {
    NodeRef document(loadFile(dir.write("written.xml", xml)));
    NodeRef target(nodeAt(document.get(), kTarget));
    return contentOf(target.get());
}
}  // namespace

// Each payload is stored plain and zipped and is checked three ways: against the member called in
// process, by decoding the stored content independently, and by reading it back with get-binary.
TEST(OxmlBinary, PutThenGetGivesTheBytesBack) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The payloads differ in how they compress: the repeated text shrinks a lot, random bytes
    // hardly at all. The text case has markup characters and a CR LF pair that would not survive
    // as ordinary XML content without encoding.
    const Case cases[] = {
        {"one byte", "\x01"},
        {"text", "hello <binary> world\r\n"},
        {"repetitive 200 KB", repeatedText(200000)},
        {"random 70000 bytes", randomBytes(70000, 5)},
    };
    for (const Case& c : cases) {
        for (bool zip : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (zip ? " --zip" : ""));
            std::string data = dir.write("data.bin", c.bytes);
            std::vector<std::string> put = {"put-binary", file, "--tag", "b", "--in", data};
            if (zip) put.push_back("--zip");
            // No -o is given, so the new document goes to standard output and doc.xml stays as it
            // was. Every round, and the in-process call below, therefore starts from the same
            // document.
            ToolRun stored = oxml(dir, put);
            ASSERT_EQ(stored.status, 0) << stored.err;
            EXPECT_EQ(stored.err, "");
            VARIANT value;
            VariantInit(&value);
            // The bytes go in as a one-dimensional array of unsigned bytes with lower bound 0. The
            // variant owns the array, so VariantClear frees both.
            value.vt = VT_ARRAY | VT_UI1;
            value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(c.bytes.size()));
            void* raw = nullptr;
            SafeArrayAccessData(value.parray, &raw);
            std::copy(c.bytes.begin(), c.bytes.end(), static_cast<char*>(raw));
            // This ends the lock taken by SafeArrayAccessData. The raw pointer must not be used
            // after it, and an array still locked cannot be destroyed by VariantClear.
            SafeArrayUnaccessData(value.parray);
            EXPECT_TRUE(sameBytes(stored.out, afterMember(file, [&](IOrvalexXml* node) {
                                      return node->SetBinaryContent(zip ? 1 : 0, 0, nullptr, value);
                                  })));
            VariantClear(&value);

            // The oracles read what was stored.
            std::string payload = base64Decoded(targetContent(dir, stored.out));
            // Base64 is the outer layer, so it comes off first; with --zip the result is still a
            // zlib stream.
            if (zip) {
                std::string inflated;
                ASSERT_TRUE(zlibInflated(payload, inflated));
                EXPECT_TRUE(sameBytes(inflated, c.bytes));
            } else {
                EXPECT_TRUE(sameBytes(payload, c.bytes));
            }

            std::string withData = dir.write("with-data.xml", stored.out);
            std::string back = dir.file("back.bin");
            std::vector<std::string> get = {"get-binary", withData, "--tag", "b", "--out", back};
            // The flag has to match the way the data was stored: without it the zipped rounds
            // would give back the compressed stream.
            if (zip) get.push_back("--unzip");
            ToolRun restored = oxml(dir, get);
            ASSERT_EQ(restored.status, 0) << restored.err;
            // The data goes to the file named by --out, so nothing may appear on standard output.
            EXPECT_EQ(restored.out, "");
            EXPECT_TRUE(sameBytes(TempDir::read(back), c.bytes));
        }
    }
}

// Both forms are checked against the member in process, then against zlib, then by a round trip
// through decompress.
TEST(OxmlBinary, CompressAndDecompressRestoreTheElement) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    for (bool subtree : {false, true}) {
        SCOPED_TRACE(subtree ? "--subtree" : "content");
        std::vector<std::string> compress = {"compress", file, "--tag", "b"};
        if (subtree) compress.push_back("--subtree");
        ToolRun compressed = oxml(dir, compress);
        ASSERT_EQ(compressed.status, 0) << compressed.err;
        EXPECT_EQ(compressed.out, afterMember(file, [&](IOrvalexXml* node) {
                      return subtree ? node->CompressSubtree() : node->CompressNode();
                  }));

        // What was stored inflates (zlib) to the content or the element's XML.
        std::string original;
        {
            // The expected text comes from a loaded document and not from kDocument, because the
            // serializer may lay out an element differently from the source text.
            NodeRef document(loadFile(file));
            NodeRef target(nodeAt(document.get(), kTarget));
            original = subtree ? serialized(target.get()) : contentOf(target.get());
        }
        std::string inflated;
        ASSERT_TRUE(zlibInflated(base64Decoded(targetContent(dir, compressed.out)), inflated));
        EXPECT_EQ(inflated, original);

        std::vector<std::string> decompress = {"decompress", dir.write("c.xml", compressed.out),
                                               "--tag", "b"};
        if (subtree) decompress.push_back("--subtree");
        ToolRun restored = oxml(dir, decompress);
        ASSERT_EQ(restored.status, 0) << restored.err;
        // The element is back as it was; after a subtree round trip its
        // content is written as CDATA, since the flag stays set.
        NodeRef expected(loadFile(file));
        if (subtree) {
            NodeRef target(nodeAt(expected.get(), kTarget));
            // The flag is set on the expected tree before it is serialized, so both sides write
            // the content the same way.
            target.impl()->heldNode()->setCdata(true);
        }
        EXPECT_EQ(restored.out, serialized(expected.get()));
    }
}

TEST(OxmlBinary, FailuresSayWhyAndWriteNothing) {
    TempDir dir;
    std::string file = dir.write("doc.xml", kDocument);
    // The content is valid base64 but not a deflate stream, so get-binary gets past the decoding
    // and fails at the unzip step.
    std::string notDeflate = dir.write("not-deflate.xml", "<r><b>bm90IGRlZmxhdGU=</b></r>");
    std::string empty = dir.write("empty.bin", "");
    std::string out = dir.file("out.bin");
    struct Case {
        // Exit code 1 stands for a command that was understood but failed, 2 for a command line
        // that is itself wrong. The message is a fragment that may appear anywhere in the error
        // output.
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"compress", file, "--tag", "z"}, 1, ": no element is tagged z\n"},
        {{"decompress", file, "--tag", "b"}, 1, "holds no content that compress stored"},
        {{"decompress", file, "--tag", "b", "--subtree"}, 1, "holds no subtree"},
        {{"get-binary", file, "--tag", "c", "--out", out}, 1, "Failed to decode base64 data"},
        {{"get-binary", notDeflate, "--tag", "b", "--out", out, "--unzip"},
         1,
         "Failed to unzip data"},
        {{"put-binary", file, "--tag", "b", "--in", empty, "--zip"},
         1,
         "Failed to append data to Zip object"},
        {{"put-binary", file, "--tag", "b", "--in", dir.file("missing.bin")},
         1,
         "missing.bin: No such file or directory\n"},
        {{"compress", dir.file("missing.xml"), "--tag", "b"}, 1, "missing.xml"},
        {{"compress", file}, 2, "oxml: compress needs --tag T\n"},
        {{"compress", "--tag", "b"}, 2, "oxml: compress needs a FILE\n"},
        {{"compress", file, file, "--tag", "b"}, 2, "oxml: compress takes one FILE\n"},
        {{"compress", file, "--tag", " "}, 2, "oxml: compress: --tag needs a tag name\n"},
        {{"decompress", file, "--tag"}, 2, "oxml: decompress: --tag needs a value\n"},
        {{"compress", file, "--tag", "b", "--subtree", "--subtree"},
         2,
         "oxml: compress: --subtree is given twice\n"},
        {{"compress", file, "--tag", "b", "--zip"}, 2, "oxml: compress: unknown option --zip\n"},
        {{"put-binary", file, "--tag", "b"}, 2, "oxml: put-binary needs --in DATA\n"},
        {{"put-binary", "-", "--tag", "b", "--in", "-"},
         2,
         "oxml: put-binary: standard input cannot be both FILE and DATA\n"},
        {{"get-binary", file, "--tag", "b"}, 2, "oxml: get-binary needs --out DATA\n"},
        {{"get-binary", file, "--tag", "b", "--out", out, "-o", out},
         2,
         "oxml: get-binary: --out and -o name the same file\n"},
        {{"get-binary", file, "--tag", "b", "--out", out, "--out", out},
         2,
         "oxml: get-binary: --out is given twice\n"},
        {{"get-binary", file, "--tag", "b", "--out", file},
         2,
         "get-binary: --out names FILE itself"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        SCOPED_TRACE(line);
        ToolRun run = oxml(dir, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // All cases share this path, and it is checked even after those that do not name it. A
        // file left by one case would make the later ones fail too.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // The source must still hold its exact bytes after every failure, including the case where
    // --out names the source file.
    EXPECT_EQ(TempDir::read(file), kDocument);
}
