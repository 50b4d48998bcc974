// The header against the raw interface on real documents: every element's
// tag, content and attributes, searches, sorts, structure edits, binary
// content, bytes() against what SaveXml writes, and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cpp_api/raw_calls.h"
#include "orvalex.hpp"
#include "platform_com/registry_scope.h"
#include "support/temp_dir.h"

namespace {

// The real documents the suite walks: every XML file of shared-mime-info and
// iso-codes that is present and not empty.
std::vector<std::string> realDocuments() {
    std::vector<std::string> files;
    const char* dirs[] = {"/usr/share/mime/packages", "/usr/share/xml/iso-codes"};
    for (const char* dir : dirs) {
        // Only the iterator's constructor gets the error_code: a directory that is absent yields
        // an end iterator, so its loop runs zero times and the other directory still counts.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
            if (entry.path().extension() == ".xml" && !entry.is_symlink() && entry.file_size() > 0)
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Flattens a tree in document order, parent before children, one line per element. Depth stands
// first because the list is otherwise flat: without it, a child and a sibling could give the same
// line. The format has to stay equal to that of raw::describe, whose lines are compared with these
// as strings.
void describe(const orvalex::Node& n, int depth, std::vector<std::string>& out) {
    std::string line = std::to_string(depth) + " <" + n.tag() + "> [" + n.content() + "]";
    for (const auto& [name, value] : n.attrs()) line += " " + name + "=" + value;
    out.push_back(line);
    for (const orvalex::Node& child : n.children()) describe(child, depth + 1, out);
}

class RawComparison : public ::testing::Test {
  protected:
    RegistryScope registry;  // nothing registered: the library's own factory serves
};

TEST_F(RawComparison, EveryElementOfRealDocumentsReadsAsTheRawInterfaceGivesIt) {
    const std::vector<std::string> files = realDocuments();
    // With an empty list the loop below would pass without comparing anything, so missing packages
    // have to fail here.
    ASSERT_GE(files.size(), 5u) << "shared-mime-info and iso-codes are missing";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        orvalex::Node doc = orvalex::load(file);
        orvalex::Node rawDoc = orvalex::Node::create();
        LONG ok = 0;
        rawDoc.get()->LoadXmlFile(raw::Arg(file), &ok);
        ASSERT_EQ(ok, 1);

        std::vector<std::string> viaHeader, viaRaw;
        describe(doc, 0, viaHeader);
        raw::describe(rawDoc.get(), 0, viaRaw);
        // Two nearly empty lists would also compare equal; more than 10 lines shows that the
        // document was really read.
        EXPECT_GT(viaHeader.size(), 10u);
        EXPECT_EQ(viaHeader, viaRaw);

        // bytes() is what SaveXml writes, and xml() what GetXml gives.
        TempDir dir;
        ASSERT_EQ(rawDoc.get()->SaveXml(raw::Arg(dir.file("saved.xml"))), S_OK);
        const std::string saved = TempDir::read(dir.file("saved.xml"));
        const std::vector<std::uint8_t> bytes = doc.bytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), saved);
        EXPECT_EQ(doc.xml(), raw::str(rawDoc.get(), &IOrvalexXml::GetXml));
    }
}

TEST_F(RawComparison, EightBitDocumentsComeBackByteExactThroughBytes) {
    TempDir dir;
    // ISO-8859-1 and windows-1252 text: bytes that are not UTF-8 on their own.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<r a=\"\xE9t\xE9\"><p>caf\xE9 \xFC\xDF \xA9</p><q>\x80\x99</q></r>";
    const std::string path = dir.write("latin1.xml", latin1);
    orvalex::Node doc = orvalex::load(path);
    const std::vector<std::uint8_t> bytes = doc.bytes();

    orvalex::Node rawDoc = orvalex::Node::create();
    LONG ok = 0;
    rawDoc.get()->LoadXmlFile(raw::Arg(path), &ok);
    ASSERT_EQ(rawDoc.get()->SaveXml(raw::Arg(dir.file("saved.xml"))), S_OK);
    const std::string saved = TempDir::read(dir.file("saved.xml"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), saved);
    // Every 8-bit byte survived; the COM string cannot carry them.
    for (const char* piece : {"\xE9t\xE9", "caf\xE9 \xFC\xDF \xA9", "\x80\x99"})
        EXPECT_NE(saved.find(piece), std::string::npos) << piece;
    EXPECT_EQ(doc.xml().find("caf\xE9"), std::string::npos);

    // Bytes in memory load as the file does, byte for byte.
    const std::vector<std::uint8_t> fromMemory =
        orvalex::parse_bytes(latin1.data(), latin1.size()).bytes();
    EXPECT_EQ(fromMemory, bytes);

    // A child's bytes are its own subtree only, without the declaration.
    const std::vector<std::uint8_t> child = doc.children()[0].bytes();
    EXPECT_EQ(std::string(child.begin(), child.end()), "<p>caf\xE9 \xFC\xDF \xA9</p>\n");
}

TEST_F(RawComparison, SearchesVisitWhatTheRawResumedSearchesVisit) {
    orvalex::Node doc = orvalex::load("/usr/share/xml/iso-codes/iso_3166-1.xml");
    IOrvalexXml* p = doc.get();
    // Drives one raw search to its end: the first call gets a null start, each later one the
    // previous match, and a null result ends the loop. The call is a parameter so that search
    // members with different arguments share this loop. The check inside is EXPECT, since ASSERT
    // returns void and cannot stand in a lambda that returns a value.
    auto rawSearch = [&](auto call) {
        std::vector<std::string> out;
        IOrvalexXml* after = nullptr;
        for (;;) {
            IOrvalexXml* found = nullptr;
            EXPECT_EQ(call(after, &found), S_OK);
            // The previous match is released only after the call that resumes from it. Releasing
            // before the null test below also frees the last match, when the search finds nothing
            // more.
            if (after) after->Release();
            if (!found) break;
            BSTR name = nullptr;
            found->GetAttrValue(raw::Arg("name"), &name);
            out.push_back(raw::str(found, &IOrvalexXml::get_Tag) + ":" + raw::take(name));
            after = found;
        }
        return out;
    };
    auto viaHeader = [](orvalex::search_range range) {
        std::vector<std::string> out;
        for (const orvalex::Node& n : range)
            out.push_back(n.tag() + ":" + n.attr("name").value_or(""));
        return out;
    };
    raw::Arg entry("iso_3166_entry"), code("alpha_2_code"), star("*"), pattern("F*"), empty("");

    const auto byTag = viaHeader(doc.find("iso_3166_entry"));
    EXPECT_GT(byTag.size(), 200u);
    EXPECT_EQ(byTag, rawSearch([&](IOrvalexXml* a, IOrvalexXml** out) {
                  return p->SearchForTag(a, entry, out);
              }));
    const auto byAttr =
        viaHeader(doc.find_if("iso_3166_entry", std::nullopt, "alpha_2_code", "F*"));
    EXPECT_EQ(byAttr.size(), 6u);  // FI FJ FK FM FO FR
    EXPECT_EQ(byAttr, rawSearch([&](IOrvalexXml* a, IOrvalexXml** out) {
                  return p->SearchForAttribute(a, entry, code, pattern, out);
              }));
    EXPECT_EQ(viaHeader(doc.find_if(std::nullopt, "")),
              rawSearch([&](IOrvalexXml* a, IOrvalexXml** out) {
                  return p->SearchAllForContent(a, empty, out);
              }));

    // Content and tag through SearchForContent, and the content filter of a by-attribute search.
    orvalex::Node small =
        orvalex::parse("<r><a k='1'>xa</a><b>xb</b><a k='2'>ya</a><a k='3'>xz</a></r>");
    // Tag and content must both fit: xb matches x* but sits in a b element, and ya sits in an a
    // element but fails the pattern. That leaves xa and xz.
    std::vector<std::string> contents;
    for (const orvalex::Node& n : small.find_if("a", "x*")) contents.push_back(n.content());
    EXPECT_EQ(contents, (std::vector<std::string>{"xa", "xz"}));
    contents.clear();
    // Each a has a k, so the pattern * for k passes all three and the content pattern *a decides:
    // xa and ya stay, xz goes.
    for (const orvalex::Node& n : small.find_if("a", "*a", "k", "*"))
        contents.push_back(n.content());
    EXPECT_EQ(contents, (std::vector<std::string>{"xa", "ya"}));
    EXPECT_EQ(small.find("none").begin(), small.find("none").end());
}

TEST_F(RawComparison, SortsAndEditsMatchTheRawMembers) {
    // The start order c, a, b differs from the result of each case below: by tag abc or cba, by
    // content bca, by n ascending bca (1, 2, 3) and descending acb.
    const std::string text = "<r><c n='2'>b</c><a n='3'>c</a><b n='1'>a</b></r>";
    auto order = [](const orvalex::Node& n) {
        std::string s;
        for (const orvalex::Node& c : n.children()) s += c.tag();
        return s;
    };
    struct Case {
        orvalex::sort_key key;
        bool ascending;
        std::function<HRESULT(IOrvalexXml*)> rawSort;
    };
    const Case cases[] = {
        {orvalex::sort_key::by_tag(), true, [](IOrvalexXml* p) { return p->SortByTag(1); }},
        {orvalex::sort_key::by_tag(), false, [](IOrvalexXml* p) { return p->SortByTag(0); }},
        {orvalex::sort_key::by_content(), true, [](IOrvalexXml* p) { return p->SortByContent(1); }},
        {orvalex::sort_key::by_attr("n"), true,
         [](IOrvalexXml* p) { return p->SortByAttribute(raw::Arg("n"), 1); }},
        {orvalex::sort_key::by_attr("n"), false,
         [](IOrvalexXml* p) { return p->SortByAttribute(raw::Arg("n"), 0); }},
    };
    for (const Case& c : cases) {
        orvalex::Node a = orvalex::parse(text), b = orvalex::parse(text);
        a.sort(c.key, c.ascending);
        ASSERT_EQ(c.rawSort(b.get()), S_OK);
        EXPECT_EQ(order(a), order(b));
        // cab is the unsorted order; two sorts that both did nothing would pass the line above.
        EXPECT_NE(order(a), "cab");
    }

    orvalex::Node doc = orvalex::parse("<r><a/><b/></r>");
    orvalex::Node added = doc.append("new child", "text");
    EXPECT_EQ(added.tag(), "new_child");
    EXPECT_EQ(added.content(), "text");
    EXPECT_EQ(doc.xml(), "<r><a></a>\n<b></b>\n<new_child>text</new_child>\n</r>\n");
    // After b leaves, the children are a and new_child, so index 0 below is a. Once a is removed,
    // new_child moves down to index 0, where extract_child picks it up.
    orvalex::Node b = doc.children()[1];
    orvalex::Node extracted = b.extract();
    EXPECT_NE(extracted.tree_id(), doc.tree_id());
    EXPECT_FALSE(extracted.parent().has_value());
    doc.children()[0].remove();
    EXPECT_EQ(doc.xml(), "<r><new_child>text</new_child>\n</r>\n");
    orvalex::Node child = doc.extract_child(0);
    EXPECT_EQ(child.xml(), "<new_child>text</new_child>\n");
    EXPECT_EQ(doc.children().size(), 0u);
    // adopt puts the node under doc, and the same handle stays usable: its tree_id, parent and
    // root now report doc's tree.
    doc.adopt(child);
    EXPECT_EQ(child.tree_id(), doc.tree_id());
    EXPECT_EQ(child.parent()->tag(), "r");
    EXPECT_EQ(child.root().tag(), "r");

    // Tag, content, CDATA and attributes read back as the raw getters give them.
    child.set_tag("  x y/ ");
    // The literal is split because b is a hex digit: written in one piece, \x07b would be read as
    // a single escape. The control character 0x07 does not survive set_content, so the content
    // reads back as ab.
    child.set_content(
        "a\x07"
        "b");
    child.set_cdata(true);
    child.add_attr("k", "1");
    // add_attr does not replace: the second k is stored beside the first, attr() returns the first
    // value, 1, and with m there are three attributes. remove_attr("k") later drops both, which
    // leaves one.
    child.add_attr("k", "2");
    child.set_attr("m", "");
    EXPECT_EQ(child.tag(), raw::str(child.get(), &IOrvalexXml::get_Tag));
    EXPECT_EQ(child.tag(), "x_y");
    EXPECT_EQ(child.content(), "ab");
    EXPECT_TRUE(child.cdata());
    EXPECT_EQ(child.attr("k"), std::optional<std::string>("1"));
    EXPECT_EQ(child.attr("m"), std::optional<std::string>(""));
    EXPECT_EQ(child.attr("missing"), std::nullopt);
    EXPECT_EQ(child.attrs().size(), 3u);
    EXPECT_EQ(child.attrs()[2], (std::pair<std::string, std::string>("m", "")));
    child.remove_attr("k");
    EXPECT_EQ(child.attrs().size(), 1u);
    EXPECT_EQ(doc.xml(), "<r><x_y m=\"\"><![CDATA[ab]]></x_y>\n</r>\n");
    EXPECT_EQ(doc.child("x_y")->tag(), "x_y");
    EXPECT_FALSE(doc.child("nothing").has_value());
}

TEST_F(RawComparison, BinaryContentMatchesTheRawMembers) {
    std::vector<std::uint8_t> data(70000);
    // The byte pattern repeats every 2048 positions and takes on all 256 values, zero included: i
    // = 1 gives 7919 >> 3 = 989, stored as 221. The length of 70000 is not a multiple of 3, so
    // plain Base64 has to pad its end.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    struct Case {
        bool zip;
        std::optional<std::string> password;
    };
    for (const Case& c :
         {Case{false, {}}, Case{true, {}}, Case{true, "secret"}, Case{false, "pw"}}) {
        orvalex::Node n = orvalex::Node::create();
        n.set_bytes(data, {c.zip, c.password});
        EXPECT_EQ(n.get_bytes({c.zip, c.password}), data);
        // The raw member reads what the header stored.
        VARIANT v;
        VariantInit(&v);
        raw::Arg password(c.password.value_or(""));
        ASSERT_EQ(n.get()->GetBinaryContent(c.zip, c.password ? 1 : 0, password, &v), S_OK);
        EXPECT_EQ(orvalex::detail::variant_bytes(v), data);
        VariantClear(&v);
    }
    orvalex::Node n = orvalex::Node::create();
    n.set_bytes(std::string("AB"));
    // Two bytes, 0x41 and 0x42, make three Base64 characters and one pad sign, and the encoder
    // ends the line with CR LF.
    EXPECT_EQ(n.content(), "QUI=\r\n");
    const std::uint8_t none[1] = {0};
    // The count of 0 decides, not the array, which has one element because C++ has no zero-length
    // arrays.
    n.set_bytes(none, 0);
    EXPECT_EQ(n.content(), "");
}

TEST_F(RawComparison, ConvertAndLogMatchTheRawMembers) {
    orvalex::Node doc = orvalex::parse("<?xml version=\"1.0\" encoding=\"utf-8\"?><r>\xC3\xA9</r>");
    // 0xC3 0xA9 is the UTF-8 form of U+00E9; after the conversion bytes() writes the same
    // character as the one byte 0xE9.
    doc.convert("iso-8859-1");
    EXPECT_EQ(doc.encoding(), "iso-8859-1");
    const std::vector<std::uint8_t> bytes = doc.bytes();
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<r>\xE9</r>"), std::string::npos);
    EXPECT_EQ(doc.log_text(), raw::str(doc.get(), &IOrvalexXml::get_ErrorLogText));
    EXPECT_EQ(doc.log_xml(), raw::str(doc.get(), &IOrvalexXml::get_ErrorLogXml));
    // A charset the component does not know is logged, and reported as success.
    doc.convert("no-such-charset");
    EXPECT_EQ(doc.encoding(), "no-such-charset");
    EXPECT_NE(doc.log_text().find("Invalid TO Charset (3)"), std::string::npos) << doc.log_text();
    EXPECT_EQ(doc.log_text(), raw::str(doc.get(), &IOrvalexXml::get_ErrorLogText));
    doc.clear_log();
    EXPECT_EQ(doc.log_text(), raw::str(doc.get(), &IOrvalexXml::get_ErrorLogText));
}

}  // namespace

namespace {

TEST_F(RawComparison, WalkVisitsEveryNodeInDocumentOrderAndLeavesTheHandleWhereItWas) {
    orvalex::Node doc = orvalex::load("/usr/share/xml/iso-codes/iso_4217.xml");
    std::vector<std::string> viaWalk, viaRaw;
    doc.walk([&](const orvalex::Node& at, int depth) {
        // Same line format as describe(), built here from the node and depth that walk passes, so
        // that the list can be held against raw::describe.
        std::string line = std::to_string(depth) + " <" + at.tag() + "> [" + at.content() + "]";
        for (const auto& [name, value] : at.attrs()) line += " " + name + "=" + value;
        viaWalk.push_back(line);
    });
    raw::describe(doc.get(), 0, viaRaw);
    EXPECT_GT(viaWalk.size(), 100u);
    EXPECT_EQ(viaWalk, viaRaw);
    EXPECT_EQ(doc.tag(), "iso_4217_entries");

    // From a node inside the tree: only its subtree, the handle unmoved.
    orvalex::Node small = orvalex::parse("<r><a><b/><c><d/></c></a><e/></r>");
    orvalex::Node a = small.children()[0];
    std::string seen;
    // Depth counts from the node the walk starts at, not from the document root: a is 0, b and c
    // are 1, d is 2. Neither the sibling e nor the parent r is visited.
    a.walk([&](const orvalex::Node& at, int depth) { seen += at.tag() + std::to_string(depth); });
    EXPECT_EQ(seen, "a0b1c1d2");
    EXPECT_EQ(a.tag(), "a");
    seen.clear();
    orvalex::parse("<only/>").walk([&](const orvalex::Node& at, int) { seen += at.tag(); });
    EXPECT_EQ(seen, "only");
}

}  // namespace
