// Loading, writing and saving documents through the node object, and the
// declaration properties.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#ifndef _WIN32
#include "support/file_size_limit.h"
#endif
#include "support/temp_dir.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_writer.h"

namespace {
std::string xmlOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    EXPECT_EQ(node->GetXml(&b), S_OK);
    return take(b);
}

LONG load(IOrvalexXml* node, const char* text) {
    Bstr b(text);
    // The HRESULT is left unchecked because failed loads return E_FAIL too; -1 would show that
    // success was never written.
    LONG success = -1;
    node->LoadXml(b, &success);
    return success;
}

LONG loadFile(IOrvalexXml* node, const std::string& path) {
    Bstr b(path.c_str());
    LONG success = -1;
    // Unlike LoadXml, a file that cannot be read or parsed still returns S_OK and reports the
    // failure through success alone.
    EXPECT_EQ(node->LoadXmlFile(b, &success), S_OK);
    return success;
}

// The messages and data entries of the log, one "E:text", "I:text" or
// "D:keyword=value" each.
std::vector<std::string> entries(NodeRef& node) {
    std::vector<std::string> out;
    const ActivityLog& log = node.impl()->log().activityLog();
    for (int32_t i = 0; i < log.entryCount(); ++i) {
        // The pointer is used only within this pass; its text is copied into the result, so the
        // list outlives later changes such as ErrorLogClear.
        const LogEntry* e = log.entryAt(i);
        if (e->type == LogEntry::Message)
            out.push_back(std::string(1, static_cast<char>(e->kind)) + ":" + e->text());
        if (e->type == LogEntry::Data)
            out.push_back(std::string("D:") + e->keyword() + "=" + e->text());
    }
    return out;
}

// Compares whole entries, so it serves where the text is known but its place in the log is not.
bool hasEntry(NodeRef& node, const std::string& entry) {
    for (const std::string& e : entries(node))
        if (e == entry) return true;
    return false;
}

// A sink for ParsePercentDone that records the percents.
struct PercentSink : IDispatch {
    std::vector<LONG> percents;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed because the sink lives on the test's stack; Release must never delete
    // it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // Records only event 1 with a single 32-bit argument; anything else is answered with S_OK
        // and ignored.
        if (id == 1 && p && p->cArgs == 1 && p->rgvarg[0].vt == VT_I4)
            percents.push_back(p->rgvarg[0].lVal);
        return S_OK;
    }
};

void expectRisingTo100(const std::vector<LONG>& percents) {
    // Ends this helper when nothing was reported, so that back is not called on an empty vector;
    // the calling test goes on.
    ASSERT_FALSE(percents.empty());
    // Strictly greater, so a percent reported twice fails as well as one that falls.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
    EXPECT_EQ(percents.back(), 100);
}

// What the writer makes of the held node's subtree, built whole in memory.
std::string writtenWhole(NodeRef& node) {
    StringBuffer text;
    writeXml(node.impl()->heldNode(), text);
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string records(int n) {
    std::string text = "<?xml version=\"1.0\"?>\n<records>\n";
    for (int i = 0; i < n; ++i)
        text += "  <r n=\"" + std::to_string(i) + "\"><v>value " + std::to_string(i) + "</v></r>\n";
    return text + "</records>\n";
}

const char* const kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE shop>\n"
    "<shop name=\"A &amp; B\"><item id=\"1\">caf\xC3\xA9</item><item id=\"2\"/></shop>";
// The writer's layout differs from the source: a space before the end of the declaration, a blank
// line after the DOCTYPE, a newline after each child and the root, and item 2 spelled with a
// closing tag.
const char* const kDocumentXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE shop>\n\n"
    "<shop name=\"A &amp; B\"><item id=\"1\">caf\xC3\xA9</item>\n<item id=\"2\"></item>\n</shop>\n";
}  // namespace

TEST(DocumentMembers, LoadXmlAndGetXml) {
    NodeRef a;
    EXPECT_EQ(load(a.get(), kDocument), 1);
    EXPECT_EQ(tagOf(a.get()), "shop");
    EXPECT_EQ(xmlOf(a.get()), kDocumentXml);
    EXPECT_EQ(logText(a.get()), "");  // nothing logged on success
    LONG n = 0;
    a->get_NumChildren(&n);
    EXPECT_EQ(n, 2);
}

TEST(DocumentMembers, FailedLoadKeepsThePreviousDocument) {
    NodeRef a;
    ASSERT_EQ(load(a.get(), "<old>kept</old>"), 1);
    takeErrorInfo();
    // Each text lacks an element, so parsing fails, success becomes 0 and the old tree stays in
    // place.
    for (const char* bad : {"", "no element here", "<!-- only a comment -->"}) {
        Bstr text(bad);
        LONG success = -1;
        EXPECT_EQ(a->LoadXml(text, &success), E_FAIL) << bad;
        EXPECT_EQ(success, 0);
        EXPECT_EQ(xmlOf(a.get()), "<old>kept</old>\n");
        // The parser is given no log, so the context holds nothing and the
        // published description is empty.
        ErrorInfoText info = takeErrorInfo();
        EXPECT_TRUE(info.present);
        EXPECT_EQ(info.description, "");
        EXPECT_EQ(info.source, "OrvalexXml.OrvalexXml");
        EXPECT_EQ(logText(a.get()), "");
    }
    LONG success = -1;
    EXPECT_EQ(a->LoadXml(nullptr, &success), E_FAIL);
    // A null argument is refused before success is touched, so it keeps -1 where a parse failure
    // would set 0.
    EXPECT_EQ(success, -1);
    EXPECT_EQ(takeErrorInfo().description, "(LoadXml)\nParameter is NULL");
    Bstr fine("<x/>");
    EXPECT_EQ(a->LoadXml(fine, nullptr), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(LoadXml)\nParameter is NULL");
    EXPECT_EQ(tagOf(a.get()), "old");
}

TEST(DocumentMembers, OtherHandlesKeepTheOldTreeAlive) {
    NodeRef a;
    ASSERT_EQ(load(a.get(), "<old><keep/></old>"), 1);
    // A raw pointer that stays valid only because child, made next, holds the old tree through the
    // load.
    TreeNode* oldRoot = a.impl()->heldNode();
    NodeRef child(COrvalexXml::CreateNodeObject(oldRoot->firstChild()));
    LONG oldTree = treeIdOf(a.get());
    EXPECT_EQ(load(a.get(), "<new/>"), 1);
    EXPECT_EQ(tagOf(child.get()), "keep");
    EXPECT_EQ(treeIdOf(child.get()), oldTree);
    EXPECT_NE(treeIdOf(a.get()), oldTree);
    // The load moved a to a new tree, leaving child as the one handle on the old; each tree
    // therefore counts 1.
    EXPECT_EQ(oldRoot->treeHandleCount(), 1);
    EXPECT_EQ(a.impl()->heldNode()->treeHandleCount(), 1);

    int64_t before = TreeNode::liveNodeCount();
    child.reset();  // the old tree goes with its last handle
    // The difference is 2 because the old tree consists of the nodes old and keep.
    EXPECT_EQ(TreeNode::liveNodeCount(), before - 2);
}

TEST(DocumentMembers, AutoFixRemovesControlCharacters) {
    NodeRef a;
    const char* text = "<a>x\x01y\x1F\tz</a>";
    ASSERT_EQ(load(a.get(), text), 1);
    EXPECT_EQ(xmlOf(a.get()), "<a>x\x01y\x1F\tz</a>\n");
    // The setting acts while loading, so the text is loaded again: 01 and 1F are dropped and the
    // tab stays.
    a->put_AutoFix(1);
    ASSERT_EQ(load(a.get(), text), 1);
    EXPECT_EQ(xmlOf(a.get()), "<a>xy\tz</a>\n");

    TempDir dir;
    std::string path = dir.write("ctl.xml", std::string("<a>x\x02y\x7F</a>"));
    ASSERT_EQ(loadFile(a.get(), path), 1);
    // 02 is removed, but 7F lies above the range that AutoFix drops, so it survives.
    EXPECT_EQ(xmlOf(a.get()), "<a>xy\x7F</a>\n");
    a->put_AutoFix(0);
    ASSERT_EQ(loadFile(a.get(), path), 1);
    EXPECT_EQ(xmlOf(a.get()), "<a>x\x02y\x7F</a>\n");
}

TEST(DocumentMembers, LoadXmlFile) {
    TempDir dir;
    std::string path = dir.write("doc.xml", kDocument);
    NodeRef a;
    // Blanks, tabs and line ends around the name are trimmed, and the log shows the trimmed path.
    EXPECT_EQ(loadFile(a.get(), "  " + path + "\t\r\n"), 1);
    EXPECT_EQ(xmlOf(a.get()), kDocumentXml);
    EXPECT_EQ(entries(a), (std::vector<std::string>{"I:Loaded XML File", "D:filename=" + path}));

    // bytes are taken as they are: no conversion on the way in or out
    std::string latin1 =
        dir.write("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    NodeRef b;
    ASSERT_EQ(loadFile(b.get(), latin1), 1);
    // Still the single byte E9, though the declaration names ISO-8859-1; conversion is left to
    // ConvertToEncoding.
    EXPECT_EQ(b.impl()->heldNode()->getContent(), std::string("\xE9"));
}

TEST(DocumentMembers, LoadXmlFileFailuresAreReportedThroughSuccess) {
    TempDir dir;
    NodeRef a;
    ASSERT_EQ(load(a.get(), "<old/>"), 1);
    std::string missing = dir.file("missing.xml");
    EXPECT_EQ(loadFile(a.get(), missing), 0);
    EXPECT_EQ(tagOf(a.get()), "old");
    std::vector<std::string> log = entries(a);
    // Guards the three indexes counted back from the end. The failure to open comes earlier in the
    // log, hence the search by hasEntry.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 3], "E:Failed to initialize parse engine.");
    EXPECT_EQ(log[log.size() - 2], "E:Orvalex parser failed to parse file");
    EXPECT_EQ(log.back(), "D:filename=" + missing);
    EXPECT_TRUE(hasEntry(a, "E:Failed to open file"));
    EXPECT_NE(logText(a.get()).find("No such file or directory"), std::string::npos);

    a->ErrorLogClear();
    std::string empty = dir.write("empty.xml", "");
    // An empty file does open, so the engine messages are absent and only the parse failure is
    // logged.
    EXPECT_EQ(loadFile(a.get(), empty), 0);
    EXPECT_EQ(entries(a), (std::vector<std::string>{"E:Orvalex parser failed to parse file",
                                                    "D:filename=" + empty}));

    a->ErrorLogClear();
    std::string broken = dir.write("broken.xml", "<a><b></b<c/><!-- open");
    EXPECT_EQ(loadFile(a.get(), broken), 1);  // a tree, with the problems logged
    EXPECT_EQ(entries(a), (std::vector<std::string>{"E:Error in closing tag", "D:error_tag=b",
                                                    "E:Unclosed comment", "I:Loaded XML File",
                                                    "D:filename=" + broken}));
    // The closing tag of b ends at the next opening bracket, so c is still read and becomes b's
    // sibling; the open comment is dropped and a is closed at the end of input.
    EXPECT_EQ(xmlOf(a.get()), "<a><b></b>\n<c></c>\n</a>\n");

    LONG success = -1;
    EXPECT_EQ(a->LoadXmlFile(nullptr, &success), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(LoadXmlFile)\nParameter is NULL");
    Bstr name(broken.c_str());
    EXPECT_EQ(a->LoadXmlFile(name, nullptr), E_FAIL);
    takeErrorInfo();
}

TEST(DocumentMembers, LoadingReportsRisingPercentsEndingWith100) {
    std::string text = records(20000);
    // Declared before the node, which is given a pointer to it by advise, and so destroyed after
    // it.
    PercentSink sink;
    NodeRef a;
    a.impl()->percentDoneSinks().advise(&sink);
    EXPECT_EQ(load(a.get(), text.c_str()), 1);
    expectRisingTo100(sink.percents);
    // Strictly rising percents leave about a hundred possible values; 90 demands that nearly each
    // step is reported for a large text.
    EXPECT_GE(sink.percents.size(), 90u);

    TempDir dir;
    std::string path = dir.write("big.xml", text);
    // Emptied between loads, since percents start low again and would break the rising check.
    sink.percents.clear();
    EXPECT_EQ(loadFile(a.get(), path), 1);
    expectRisingTo100(sink.percents);

    sink.percents.clear();
    EXPECT_EQ(load(a.get(), "<tiny/>"), 1);
    EXPECT_EQ(sink.percents, (std::vector<LONG>{100}));
}

TEST(DocumentMembers, GetXmlOfAChildHasNoDeclaration) {
    NodeRef a;
    ASSERT_EQ(load(a.get(), kDocument), 1);
    NodeRef item(COrvalexXml::CreateNodeObject(a.impl()->heldNode()->firstChild()));
    // The declaration and DOCTYPE belong to the whole document, so a child's text starts at its
    // own tag.
    EXPECT_EQ(xmlOf(item.get()), "<item id=\"1\">caf\xC3\xA9</item>\n");
    EXPECT_EQ(a->GetXml(nullptr), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(GetXml)\nParameter is NULL");
    NodeRef fresh;
    EXPECT_EQ(xmlOf(fresh.get()), "<unnamed></unnamed>\n");
}

TEST(DocumentMembers, EncodingAndStandalone) {
    NodeRef a;
    BSTR out = nullptr;
    EXPECT_EQ(a->get_Encoding(&out), S_OK);
    EXPECT_EQ(take(out), "");
    // Blanks inside the value go too, giving ISO8859-1, and setting it creates the missing
    // declaration with version 1.0.
    Bstr latin(" ISO 8859-1\n");
    EXPECT_EQ(a->put_Encoding(latin), S_OK);
    EXPECT_EQ(xmlOf(a.get()),
              "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\n<unnamed></unnamed>\n");
    a->get_Encoding(&out);
    EXPECT_EQ(take(out), "ISO8859-1");

    // Whitespace, angle brackets and slashes are stripped wherever they stand, so the letters left
    // over come out as yes.
    Bstr messy("\t<y/e\rs>\t");
    EXPECT_EQ(a->put_Standalone(messy), S_OK);
    a->get_Standalone(&out);
    EXPECT_EQ(take(out), "yes");
    Bstr utf8("utf-8");
    a->put_Encoding(utf8);  // set again: moves to the end
    EXPECT_EQ(
        xmlOf(a.get()),
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"utf-8\" ?>\n<unnamed></unnamed>\n");

    // any node of the tree reads and writes the root's declaration
    ASSERT_EQ(load(a.get(), "<?xml version=\"1.0\" standalone='no'?><r><c/></r>"), 1);
    NodeRef c(COrvalexXml::CreateNodeObject(a.impl()->heldNode()->firstChild()));
    c->get_Standalone(&out);
    EXPECT_EQ(take(out), "no");
    c->get_Encoding(&out);
    EXPECT_EQ(take(out), "");
    c->put_Encoding(utf8);
    EXPECT_EQ(xmlOf(a.get()),
              "<?xml version=\"1.0\" standalone=\"no\" encoding=\"utf-8\" ?>\n<r><c></c>\n</r>\n");
    // This property getter answers E_POINTER for a null output, where GetXml answers E_FAIL.
    EXPECT_EQ(a->get_Encoding(nullptr), E_POINTER);
}

TEST(DocumentMembers, SaveXmlWritesTheBytesOfGetXml) {
    TempDir dir;
    NodeRef a;
    ASSERT_EQ(load(a.get(), kDocument), 1);
    std::string path = dir.file("out.xml");
    Bstr name((" " + path + " ").c_str());
    EXPECT_EQ(a->SaveXml(name), S_OK);
    EXPECT_EQ(TempDir::read(path), kDocumentXml);
    EXPECT_EQ(logText(a.get()), "");

    // Longer than the document, so writing over it without truncating would leave a tail of z.
    dir.write("out.xml", std::string(5000, 'z'));  // an existing file is replaced
    EXPECT_EQ(a->SaveXml(name), S_OK);
    EXPECT_EQ(TempDir::read(path), kDocumentXml);

    Bstr bad(dir.file("no/such/dir/out.xml").c_str());
    EXPECT_EQ(a->SaveXml(bad), E_FAIL);
    // The description names the method, then the failure, then the system's reason, one to a line.
    EXPECT_EQ(takeErrorInfo().description,
              "(SaveXml)\nFailed to write file\nNo such file or directory");
    EXPECT_EQ(a->SaveXml(nullptr), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(SaveXml)\nParameter is NULL");
}

// A document of megabytes goes to the file in pieces as it is written: the
// file holds exactly the bytes the writer makes in memory, whatever
// encoding the tree's bytes are in, and replaces the old file.
TEST(DocumentMembers, SaveXmlOfABigDocumentWritesTheWritersBytes) {
    TempDir dir;
    NodeRef a;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<records>\n";
    for (int i = 0; i < 60000; ++i)
        text += "<r n=\"" + std::to_string(i) + "\"><v>\xE6\x97\xA5\xE6\x9C\xAC " +
                std::to_string(i) + " &amp; more</v></r>\n";
    ASSERT_EQ(load(a.get(), (text + "</records>\n").c_str()), 1);
    const std::string path = dir.write("big.xml", "<old/>");
    Bstr name(path.c_str());
    ASSERT_EQ(a->SaveXml(name), S_OK);
    const std::string whole = writtenWhole(a);
    // Makes sure the text passes 2 MiB (2,097,152 bytes), so the save cannot be one small write:
    // 60000 records of about 48 bytes come to nearly 2.9 million.
    ASSERT_GT(whole.size(), 2u << 20);
    EXPECT_EQ(TempDir::read(path), whole);
    // The old file's name is the only one left, so any temporary file used for the save is gone.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"big.xml"});
#ifndef _WIN32
    // Other encodings: multi-byte characters and UTF-16's NULs, as held.
    for (const char* charset : {"shift_jis", "utf-16"}) {
        Bstr to(charset);
        LONG converted = 0;
        // The same tree is converted each time, UTF-8 to Shift_JIS and then to UTF-16, so the
        // expected bytes are rebuilt from it after each step.
        ASSERT_EQ(a->ConvertToEncoding(to, &converted), S_OK);
        ASSERT_EQ(converted, 1);
        ASSERT_EQ(a->SaveXml(name), S_OK);
        EXPECT_EQ(TempDir::read(path), writtenWhole(a)) << charset;
    }
#endif
}

#ifndef _WIN32
// A save that fails half-way (past the file size limit here, as on a full
// disk) fails as any failed write does, with the system's text; the old file
// stays whole and no new file is left behind. A full device likewise.
TEST(DocumentMembers, SaveXmlFailingHalfWayKeepsTheOldFile) {
    TempDir dir;
    NodeRef a;
    ASSERT_EQ(load(a.get(), records(100000).c_str()), 1);
    const std::string path = dir.write("out.xml", "<old/>");
    Bstr name(path.c_str());
    // Declared outside the block so the checks run after limit is destroyed and files can grow
    // again.
    HRESULT hr;
    {
        // 3 << 19 is 1,572,864 bytes, while 100000 records take more than 3 million.
        FileSizeLimit limit(3 << 19);  // past the first piece, short of the whole
        hr = a->SaveXml(name);
    }
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(SaveXml)\nFailed to write file\nFile too large");
    EXPECT_EQ(TempDir::read(path), "<old/>");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.xml"});
    // The failed save leaves the tree intact, so the same call works once the limit is lifted.
    ASSERT_EQ(a->SaveXml(name), S_OK);
    EXPECT_EQ(TempDir::read(path), writtenWhole(a));

    struct stat full;
    // Only some systems have this device; where it is missing the test ends here, with the checks
    // above already made.
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) return;
    Bstr device("/dev/full");
    EXPECT_EQ(a->SaveXml(device), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description,
              "(SaveXml)\nFailed to write file\nNo space left on device");
}
#endif

TEST(DocumentMembers, SaveXmlLog) {
    TempDir dir;
    NodeRef a;
    Bstr missing(dir.file("missing.xml").c_str());
    LONG success = -1;
    a->LoadXmlFile(missing, &success);
    std::string path = dir.file("log.xml");
    Bstr name(path.c_str());
    EXPECT_EQ(a->SaveXmlLog(name), S_OK);
    std::string saved = TempDir::read(path);
    EXPECT_NE(saved.find("Orvalex parser failed to parse file"), std::string::npos);
    // saved while its own context was open: the file ends with it
    size_t context = saved.find("SaveXmlLog");
    ASSERT_NE(context, std::string::npos);
    // The save's own context comes after the earlier load's, as the log runs in call order.
    EXPECT_GT(context, saved.find("LoadXmlFile"));

    Bstr unwritable(dir.file("no/dir/log.xml").c_str());
    // A log that cannot be written still returns S_OK, unlike SaveXml; only the null path fails.
    EXPECT_EQ(a->SaveXmlLog(unwritable), S_OK);
    EXPECT_EQ(a->SaveXmlLog(nullptr), E_FAIL);
    EXPECT_EQ(takeErrorInfo().description, "(SaveXmlLog)\nParameter is NULL");
}
