// The validating-parser path over MSXML ("Msxml2.DOMDocument").
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backends/win32_test_support.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"
#include "xml/validating_parser.h"

namespace {

// Turns XML text into trees with buildTreeFromDom and checks their content, attributes and
// children, or the reason when a load fails. The fixture's build returns a Built, which owns the
// tree and carries the error text; a null root means that the load failed. The apartment member
// keeps COM initialised on the test's thread meanwhile. Where Wine's MSXML behaves differently, a
// test prints a note and checks what holds there.
struct Built {
    std::unique_ptr<TreeNode> root;
    std::string error;
};

class Win32Dom : public ::testing::Test {
  protected:
    ComApartment apartment;

    // The raw pointer from buildTreeFromDom passes to root, which deletes the tree. The error text
    // is copied, since its buffer ends with this call.
    Built build(const std::string& xml) {
        StringBuffer text(xml.data(), static_cast<int32_t>(xml.size()));
        StringBuffer error;
        Built built;
        built.root.reset(buildTreeFromDom(text, error));
        built.error = error.getString();
        return built;
    }
};

// HasContent is asked first, so getContent is not called on a node without content; such a node
// reads as an empty string.
std::string contentOf(const TreeNode* node) {
    return node->HasContent() ? node->getContent() : std::string();
}

std::string attributeName(const TreeNode* node, int32_t index) {
    StringBuffer out;
    node->getAttributeName(index, out);
    return out.getString();
}

std::string attributeValue(const TreeNode* node, int32_t index) {
    StringBuffer out;
    node->getAttributeValue(index, out);
    return out.getString();
}

TEST_F(Win32Dom, TextsAreTrimmedAndJoinedWithCdata) {
    Built b = build("<?xml version=\"1.0\"?><a k=\"1\" j=\"2\">x<![CDATA[y]]> z <b>in</b></a>");
    ASSERT_NE(b.root, nullptr) << b.error;
    EXPECT_STREQ(b.root->getTag(), "a");
    // Three pieces make one content: "x", the CDATA "y", and " z " trimmed to "z". The text of the
    // element b stays with b.
    EXPECT_EQ(contentOf(b.root.get()), "xyz");
    EXPECT_FALSE(b.root->isCdata());
    ASSERT_EQ(b.root->numAttributes(), 2);
    EXPECT_EQ(attributeName(b.root.get(), 0), "k");
    EXPECT_EQ(attributeValue(b.root.get(), 1), "2");
    // Text and CDATA went into the content, so the element b is the only child.
    ASSERT_EQ(b.root->NumChildren(), 1);
    EXPECT_STREQ(b.root->childAt(0)->getTag(), "b");
    EXPECT_EQ(contentOf(b.root->childAt(0)), "in");
    // The text has an XML declaration, yet the tree gets no node for it.
    EXPECT_EQ(b.root->declarationNode(), nullptr);
}

TEST_F(Win32Dom, CommentsAndInstructionsBecomeChildren) {
    Built b = build("<a><!--c--><?pi data?></a>");
    ASSERT_NE(b.root, nullptr) << b.error;
    ASSERT_EQ(b.root->NumChildren(), 2);
    EXPECT_STREQ(b.root->childAt(0)->getTag(), "#comment");
    EXPECT_EQ(contentOf(b.root->childAt(0)), "c");
    // An instruction takes its target as the tag and the rest as its content.
    EXPECT_STREQ(b.root->childAt(1)->getTag(), "pi");
    EXPECT_EQ(contentOf(b.root->childAt(1)), "data");
}

TEST_F(Win32Dom, NonAsciiTextComesBackInTheAnsiCodePage) {
    // U+00E9 is in every ANSI code page this test runs under.
    Built b = build("<a t=\"&#xE9;\">&#xE9;</a>");
    ASSERT_NE(b.root, nullptr) << b.error;
    // The expected bytes are made at run time, because they depend on the code page: E9 in
    // windows-1252, but C3 A9 in UTF-8.
    StringBuffer expected(L"\u00e9");
    EXPECT_EQ(contentOf(b.root.get()), expected.getString());
    EXPECT_EQ(attributeValue(b.root.get(), 0), expected.getString());
}

TEST_F(Win32Dom, MalformedAndInvalidDocumentsFailWithTheParsersReason) {
    Built malformed = build("<a><b></a>");
    EXPECT_EQ(malformed.root, nullptr);
    EXPECT_FALSE(malformed.error.empty());

    // Well-formed, but the DTD demands one b inside a and does not declare c, so only validation
    // can refuse it.
    Built invalid = build("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><c/></a>");
    if (runningUnderWine()) {
        std::printf(
            "[ NOTE     ] this Wine's MSXML does not validate against the DTD: "
            "checking that the well-formed document loads\n");
        EXPECT_NE(invalid.root, nullptr) << invalid.error;
    } else {
        EXPECT_EQ(invalid.root, nullptr);
        EXPECT_FALSE(invalid.error.empty());
    }

    // The same DTD with the b it demands must load on both platforms.
    Built valid = build("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a><b/></a>");
    EXPECT_NE(valid.root, nullptr) << valid.error;
}

TEST_F(Win32Dom, ExternalEntitiesAreNotRead) {
    Win32TempDir dir;
    const std::string secret = dir.file("secret.txt");
    HANDLE file = CreateFileA(secret.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "SECRET", 6, &written, nullptr);
    // The file is closed before the load, because it was opened without sharing: an open handle
    // would keep the parser out and make the check below pass for the wrong reason.
    CloseHandle(file);
    // The reference stays unexpanded or the load fails: the file's text
    // never comes in.
    if (runningUnderWine()) {
        std::printf(
            "[ NOTE     ] this Wine's MSXML loads no external entity whatever "
            "resolveExternals says: this check cannot tell the setting here\n");
    }
    Built b = build("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///" + secret + "\">]><a>&e;</a>");
    if (b.root) {
        EXPECT_EQ(contentOf(b.root.get()).find("SECRET"), std::string::npos);
    } else {
        EXPECT_FALSE(b.error.empty());
    }
}

}  // namespace
