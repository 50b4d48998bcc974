// Documents of hostile shapes: a million nesting levels, a million distinct
// tag names, a million attributes on one element, a 100 MB text node. Each
// must load, write back and be released whole, without recursion running out
// of stack and without leaving anything behind. Their time and memory are
// measured by fuzz/hostile_documents.sh, not here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reliability/fault_helpers.h"
#include "sys/common_strings.h"
#include "sys/ext_ptr_array.h"
#include "sys/hash_map.h"
#include "text/content_coding.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
constexpr int kMillion = 1000000;

// Loads text through a COM string, as a client would.
LONG loadBig(IOrvalexXml* node, const std::string& text) {
    BSTR b = StringBuffer(text.c_str()).toBstr();
    LONG success = -1;
    node->LoadXml(b, &success);
    SysFreeString(b);
    return success;
}

size_t xmlLength(IOrvalexXml* node) {
    BSTR b = nullptr;
    if (node->GetXml(&b) != S_OK) return 0;
    const size_t n = SysStringLen(b);
    SysFreeString(b);
    return n;
}

TEST(HostileDocuments, AMillionNestingLevels) {
    std::string text;
    for (int i = 0; i < kMillion; ++i) text += "<a>";
    for (int i = 0; i < kMillion; ++i) text += "</a>";
    const int64_t before = TreeNode::liveNodeCount();
    {
        NodeRef node;
        ASSERT_EQ(loadBig(node.get(), text), 1);
        EXPECT_EQ(TreeNode::liveNodeCount() - before, kMillion);
        // Every element is written as "<a>", its child, "</a>" and LF.
        EXPECT_EQ(xmlLength(node.get()), size_t(kMillion) * 8);
        NodeRef deepest;
        {
            IOrvalexXml* root = nullptr;
            ASSERT_EQ(node->GetRoot(&root), S_OK);
            NodeRef walker(root);
            LONG found = 1;
            int depth = 1;
            while (walker->FirstChild2(&found) == S_OK && found) ++depth;
            EXPECT_EQ(depth, kMillion);
            LONG children = -1;
            walker->get_NumChildren(&children);
            EXPECT_EQ(children, 0);
        }
    }
    EXPECT_EQ(TreeNode::liveNodeCount(), before);
}

TEST(HostileDocuments, AMillionDistinctTagNames) {
    std::string text = "<r>";
    for (int i = 0; i < kMillion; ++i) text += "<t" + std::to_string(i) + "/>";
    text += "</r>";
    {
        NodeRef node;
        ASSERT_EQ(loadBig(node.get(), text), 1);
        LONG children = 0;
        node->get_NumChildren(&children);
        EXPECT_EQ(children, kMillion);
        EXPECT_EQ(CommonStrings::instance().userCount("t999999"), 1);
        IOrvalexXml* last = nullptr;
        ASSERT_EQ(node->GetChild(kMillion - 1, &last), S_OK);
        EXPECT_EQ(tagOf(last), "t999999");
        last->Release();
    }
    // Releasing the tree gives every name back to the registry.
    EXPECT_EQ(CommonStrings::instance().userCount("t999999"), 0);
    EXPECT_EQ(CommonStrings::instance().userCount("t0"), 0);
}

TEST(HostileDocuments, AMillionAttributesOnOneElement) {
    std::string text = "<e";
    for (int i = 0; i < kMillion; ++i)
        text += " a" + std::to_string(i) + "=\"v" + std::to_string(i % 10) + "\"";
    text += "/>";
    NodeRef node;
    ASSERT_EQ(loadBig(node.get(), text), 1);
    LONG count = 0;
    node->get_NumAttributes(&count);
    EXPECT_EQ(count, kMillion);
    Bstr name("a999999");
    BSTR value = nullptr;
    ASSERT_EQ(node->GetAttrValue(name, &value), S_OK);
    EXPECT_EQ(take(value), "v9");
    // The element is written back with every attribute: "<e", the pairs, "></e>" and LF.
    EXPECT_EQ(xmlLength(node.get()), text.size() - 2 + 6);
}

// The text node goes through the parser and writer directly: as a COM string
// it would only take twice the memory on the way.
TEST(HostileDocuments, AHundredMegabyteTextNode) {
    constexpr int32_t kBytes = 100 << 20;
    std::string text = "<t>";
    text.reserve(kBytes + 8);
    for (int32_t i = 0; i < kBytes; ++i) text += static_cast<char>('a' + i % 26);
    text += "</t>";
    std::unique_ptr<TreeNode> root(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->contentLength(), kBytes);
    StringBuffer out;
    writeXml(root.get(), out);
    text += '\n';
    ASSERT_EQ(out.getSize(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::memcmp(out.getString(), text.data(), text.size()), 0);
}

// The tag registry keeps spreading names over more buckets once it has more
// than the 65521 values of the name hash, so that looking a name up stays
// short however many distinct names there are.
TEST(HostileDocuments, AGrowingRegistryGoesPastTheNameHashsValues) {
    HashMap map(100);
    map.enableGrowth();
    constexpr int kNames = 400000;
    for (int i = 0; i < kNames; ++i)
        map.put(("name" + std::to_string(i)).c_str(), new StringBuffer("v"));
    EXPECT_GT(map.bucketCount(), 65521);
    EXPECT_EQ(map.size(), kNames);
    for (int i = 0; i < kNames; i += 1013)
        EXPECT_NE(map.find(("name" + std::to_string(i)).c_str()), nullptr);
    map.remove("name77");
    EXPECT_EQ(map.find("name77"), nullptr);
    EXPECT_EQ(map.size(), kNames - 1);
}
}  // namespace

// An element with millions of children: the children array grows by at most
// 100000 slots at a time, while its memory grows by half of itself, so that
// appending stays linear; every element stays in place, and the slots beyond
// the count read as empty.
TEST(HostileDocuments, AnArrayOfMillionsKeepsEveryElement) {
    constexpr int32_t kElements = 5 * kMillion;
    ExtPtrArray array;
    std::vector<int32_t> values(kElements);
    for (int32_t i = 0; i < kElements; ++i) array.append(&values[static_cast<size_t>(i)]);
    EXPECT_EQ(array.getSize(), kElements);
    EXPECT_EQ(array.growthIncrement(), 100000);
    EXPECT_GE(array.capacity(), kElements);
    EXPECT_LT(array.capacity(), kElements + 100000);
    for (int32_t i = 0; i < kElements; i += 4999)
        EXPECT_EQ(array.at<int32_t>(i), &values[static_cast<size_t>(i)]);
    for (int32_t i = array.getSize(); i < array.capacity(); ++i)
        EXPECT_EQ(array.elementAt(i), nullptr);
}

// Entities l1 .. l<levels>, each made of fanout references to the one below.
std::string laughs(int levels, int fanout) {
    std::string s = "<!DOCTYPE lolz [<!ELEMENT lolz (#PCDATA)><!ENTITY l0 \"lol\">";
    for (int i = 1; i <= levels; ++i) {
        s += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < fanout; ++k) s += "&l" + std::to_string(i - 1) + ";";
        s += "\">";
    }
    return s + "]><lolz>&l" + std::to_string(levels) + ";</lolz>";
}

// Entity expansion under the validating parser: a small expansion is made;
// a billion laughs, or one large entity used very often, is refused by the
// parser's amplification limit, quickly and with its reason, and the
// document loaded before is kept.
TEST(HostileDocuments, EntityBombsUnderTheValidatingParserAreRefused) {
    std::string reused =
        "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY e \"" + std::string(30000, 'x') + "\">]><r>";
    for (int i = 0; i < 30000; ++i) reused += "&e;";
    reused += "</r>";
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"four laughs", laughs(2, 2), true},
        {"a billion laughs", laughs(9, 10), false},
        {"ten billion laughs", laughs(10, 10), false},
        {"30000 bytes used 30000 times", reused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRef node;
        ASSERT_EQ(loadText(node.get(), "<kept/>"), 1);
        node->put_ValidatingParser(1);
        BSTR text = StringBuffer(c.text.c_str()).toBstr();
        LONG success = -1;
        const HRESULT hr = node->LoadXml(text, &success);
        SysFreeString(text);
        if (c.loads) {
            EXPECT_EQ(hr, S_OK) << logText(node.get());
            BSTR content = nullptr;
            node->get_Content(&content);
            EXPECT_EQ(take(content), "lollollollol");
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(success, 0);
            EXPECT_EQ(tagOf(node.get()), "kept");
            const std::string reason = takeErrorInfo().description;
            EXPECT_GT(reason.size(), std::string("(LoadXml)\n").size()) << reason;
        }
    }
}

// The base64 lines of the raw deflate stream of bytes, as CompressNode stores them.
std::string storedDeflate(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    StringBuffer text;
    ContentCoding().encodeBase64Lines(out.data(), static_cast<uint32_t>(out.size()), text);
    return text.getString();
}

// Content a thousand times smaller than what it inflates to: 64 MB of zeros
// for GetBinaryContent, a million elements for DecompressSubtree. Both come
// back whole. (Past the inflater's limit of 1 GiB a stream fails instead;
// fuzz/hostile_documents.sh measures that case.)
TEST(HostileDocuments, DeflateBombsInflateWhole) {
    constexpr int32_t kZeros = 64 << 20;
    {
        NodeRef node;
        Bstr content(storedDeflate(std::string(kZeros, '\0')).c_str());
        node->put_Content(content);
        VARIANT v;
        VariantInit(&v);
        ASSERT_EQ(node->GetBinaryContent(1, 0, nullptr, &v), S_OK) << logText(node.get());
        ASSERT_EQ(v.vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(v.parray->rgsabound[0].cElements, static_cast<ULONG>(kZeros));
        const unsigned char* bytes = static_cast<const unsigned char*>(v.parray->pvData);
        EXPECT_EQ(bytes[0] | bytes[kZeros / 2] | bytes[kZeros - 1], 0);
        VariantClear(&v);
    }
    {
        std::string document = "<r>";
        for (int i = 0; i < kMillion; ++i) document += "<x/>";
        document += "</r>";
        NodeRef node;
        Bstr content(storedDeflate(document).c_str());
        node->put_Content(content);
        ASSERT_EQ(node->DecompressSubtree(), S_OK);
        LONG children = 0;
        node->get_NumChildren(&children);
        EXPECT_EQ(children, kMillion);
        EXPECT_EQ(tagOf(node.get()), "r");
    }
}
