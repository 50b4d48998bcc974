// The commands of the documentation's page on stored formats, run as written:
// each reading command on text the component stored, and the component reads
// back what each writing command produced. A command that drifts from the
// format fails here.
#include <gtest/gtest.h>
#include <oleauto.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#include "support/temp_dir.h"

namespace {
using Bytes = std::vector<unsigned char>;

// The page is read once, on the first call, and kept for the rest of the process. It is located
// relative to this source file. If it cannot be opened the text is empty, and runBlock then
// reports the block as missing.
const std::string& formatsPage() {
    static const std::string text = [] {
        std::filesystem::path page =
            std::filesystem::path(__FILE__).parent_path() / "../../docs/formats.md";
        std::ifstream in(page, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}

// The shell block that follows <!-- check: name --> on the page.
std::string command(const std::string& name) {
    const std::string& page = formatsPage();
    // The fence has to follow the marker on the very next line; a blank line between them makes
    // the block count as missing.
    const std::string mark = "<!-- check: " + name + " -->\n```sh\n";
    size_t start = page.find(mark);
    if (start == std::string::npos) return "";
    start += mark.size();
    // The newline before the closing fence is left out of the result. Without a closing fence, end
    // is npos and substr returns the rest of the page.
    size_t end = page.find("\n```", start);
    return page.substr(start, end - start);
}

// Runs the page's block `name` in dir with the password in $PASSWORD.
void runBlock(const TempDir& dir, const std::string& name, const std::string& password) {
    const std::string block = command(name);
    // The ASSERT macros return from this helper only, not from the calling test, which goes on to
    // its own checks.
    ASSERT_FALSE(block.empty()) << "formats.md has no block " << name;
    // With these options a failing command ends the script, and a failure anywhere in a pipe
    // counts. Otherwise the exit status would be that of the last command alone.
    std::string script = dir.write("block.sh", "set -e -o pipefail\n" + block + "\n");
    // Set in the test process, from which the shell inherits it; each run overwrites the value of
    // the run before.
    setenv("PASSWORD", password.c_str(), 1);
    // The block runs inside dir, so the plain names content.txt and data.bin refer to the files of
    // this test. Error output goes to block.err, which the failure message quotes.
    std::string shell = "cd '" + dir.path() + "' && bash '" + script + "' 2>block.err";
    ASSERT_EQ(std::system(shell.c_str()), 0) << name << " failed:\n"
                                             << block << "\n"
                                             << TempDir::read(dir.file("block.err"));
}

// Owns a VARIANT holding a one-dimensional byte array, for passing binary input to the component.
// Pass it by reference: a member-wise copy would share the array, and both destructors would clear
// it.
class ByteArray {
  public:
    explicit ByteArray(const Bytes& b) {
        VariantInit(&m_v);
        m_v.vt = VT_ARRAY | VT_UI1;
        m_v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(b.size()));
        void* p = nullptr;
        SafeArrayAccessData(m_v.parray, &p);
        // For an empty vector data() may be null, which memcpy must not be given.
        if (!b.empty()) std::memcpy(p, b.data(), b.size());
        SafeArrayUnaccessData(m_v.parray);
    }
    ~ByteArray() { VariantClear(&m_v); }
    const VARIANT& get() const { return m_v; }

  private:
    VARIANT m_v;
};

// Takes the bytes out of v and clears it, so the caller has nothing left to free and can read the
// result only once. The copy comes before VariantClear, which destroys the array. A variant of
// another type gives an empty result.
Bytes bytesOf(VARIANT& v) {
    Bytes b;
    if (v.vt == (VT_ARRAY | VT_UI1) && v.parray) {
        void* p = nullptr;
        SafeArrayAccessData(v.parray, &p);
        auto* first = static_cast<unsigned char*>(p);
        b.assign(first, first + v.parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(v.parray);
    }
    VariantClear(&v);
    return b;
}

Bytes asBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string asString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}

// Every byte value, then a run that compresses well.
Bytes sampleBytes() {
    // 256 + 80 * 5 = 656 bytes. The zero byte at the front would cut the data short wherever it
    // was handled as a C string.
    Bytes b;
    for (int i = 0; i < 256; ++i) b.push_back(static_cast<unsigned char>(i));
    for (int i = 0; i < 400; ++i) b.push_back(static_cast<unsigned char>("feed "[i % 5]));
    return b;
}

// The blank catches a block that uses $PASSWORD without quotes, and the two-byte letters catch a
// different text encoding on either side.
const char* const kPassword =
    "p\xC3\xA4ss w\xC3\xB6rd";  // UTF-8, as the ANSI code page is on Linux

// One case: the flags and password for the component, and the block to run with the same password.
// In the test of the writing commands, reader holds the name of a writing block.
struct Stored {
    long zip, encrypt;
    const char* password;
    const char* reader;
};

// The component stores the sample, the block decodes content.txt into data.bin, and the result
// must equal the sample in each combination of the two flags.
TEST(StoredFormats, ReadingCommandsReadWhatSetBinaryContentStored) {
    const Stored cases[] = {{0, 0, "", "binary-read"},
                            {1, 0, "", "zip-read"},
                            {0, 1, kPassword, "aes-read"},
                            {1, 1, kPassword, "zip-aes-read"}};
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.reader);
        TempDir dir;
        NodeRef node;
        ByteArray in(sampleBytes());
        ASSERT_EQ(node->SetBinaryContent(c.zip, c.encrypt, Bstr(c.password), in.get()), S_OK);
        dir.write("content.txt", contentOf(node.get()));
        runBlock(dir, c.reader, c.password);
        EXPECT_EQ(TempDir::read(dir.file("data.bin")), asString(sampleBytes()));
    }
}

// The opposite direction: the block turns data.bin into content.txt and the component decodes it.
// Both encrypting blocks are read with the same arguments, so the component has to tell their
// formats apart from the content itself.
TEST(StoredFormats, ComponentReadsWhatTheWritingCommandsWrote) {
    const Stored cases[] = {{0, 0, "", "binary-write"},
                            {0, 0, "", "binary-write-exact"},
                            {1, 0, "", "zip-write"},
                            {0, 1, kPassword, "aes-write"},
                            {0, 1, kPassword, "headered-aes256-write"}};
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.reader);
        TempDir dir;
        dir.write("data.bin", asString(sampleBytes()));
        runBlock(dir, c.reader, c.password);
        NodeRef node;
        ASSERT_EQ(node->put_Content(Bstr(TempDir::read(dir.file("content.txt")).c_str())), S_OK);
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(node->GetBinaryContent(c.zip, c.encrypt, Bstr(c.password), &out), S_OK);
        EXPECT_EQ(bytesOf(out), sampleBytes());
    }
}

TEST(StoredFormats, ExactWriterMatchesTheComponentByteForByte) {
    // 108 bytes fill exactly two lines: the case where an empty line follows.
    Bytes full(108, 'x');
    // At 54 bytes a line, the three inputs cover two full lines, 656 = 12 * 54 + 8 with a short
    // last line, and a single short line.
    for (const Bytes& data : {full, sampleBytes(), Bytes{'a'}}) {
        TempDir dir;
        dir.write("data.bin", asString(data));
        runBlock(dir, "binary-write-exact", "");
        NodeRef node;
        ByteArray in(data);
        ASSERT_EQ(node->SetBinaryContent(0, 0, nullptr, in.get()), S_OK);
        EXPECT_EQ(TempDir::read(dir.file("content.txt")), contentOf(node.get()));
    }
}

// These node methods have no blocks of their own on the page: their output has to be readable by
// the blocks used for SetBinaryContent, and DecompressNode has to read what zip-write made.
TEST(StoredFormats, CompressNodeCompressSubtreeAndEncryptNodeUseTheSameFormats) {
    const std::string text = "a content to shrink, shrink, shrink and hide";
    {
        TempDir dir;
        NodeRef node;
        node->put_Content(Bstr(text.c_str()));
        ASSERT_EQ(node->CompressNode(), S_OK);
        dir.write("content.txt", contentOf(node.get()));
        runBlock(dir, "zip-read", "");
        EXPECT_EQ(TempDir::read(dir.file("data.bin")), text);
    }
    {
        TempDir dir;
        NodeRef node;
        LONG ok = 0;
        node->LoadXml(
            Bstr("<?xml version=\"1.0\"?><archive when=\"2026\"><a>1</a><b>2</b></archive>"), &ok);
        BSTR xml = nullptr;
        // Serialized before CompressSubtree, because that call changes the node and the
        // decompressed text is compared with the XML as it was.
        node->GetXml(&xml);
        const std::string serialized = take(xml);
        ASSERT_EQ(node->CompressSubtree(), S_OK);
        dir.write("content.txt", contentOf(node.get()));
        runBlock(dir, "zip-read", "");
        EXPECT_EQ(TempDir::read(dir.file("data.bin")), serialized);
    }
    {
        TempDir dir;
        NodeRef node;
        node->put_Content(Bstr(text.c_str()));
        ASSERT_EQ(node->EncryptNode(Bstr(kPassword)), S_OK);
        dir.write("content.txt", contentOf(node.get()));
        runBlock(dir, "aes-read", kPassword);
        EXPECT_EQ(TempDir::read(dir.file("data.bin")), text);
    }
    {
        TempDir dir;
        dir.write("data.bin", text);
        runBlock(dir, "zip-write", "");
        NodeRef node;
        node->put_Content(Bstr(TempDir::read(dir.file("content.txt")).c_str()));
        ASSERT_EQ(node->DecompressNode(), S_OK);
        EXPECT_EQ(contentOf(node.get()), text);
    }
}

TEST(StoredFormats, EncodedWordReader) {
    TempDir dir;
    NodeRef node;
    // '=' and '?' are also the delimiters of a MIME encoded word, so the sample carries both as
    // data, next to a two-byte UTF-8 letter.
    ByteArray in(asBytes("caf\xC3\xA9 = ?"));
    ASSERT_EQ(node->BEncodeContent(Bstr("utf-8"), in.get()), S_OK);
    dir.write("content.txt", contentOf(node.get()));
    runBlock(dir, "bword-read", "");
    EXPECT_EQ(TempDir::read(dir.file("data.bin")), "caf\xC3\xA9 = ?");
}
}  // namespace
