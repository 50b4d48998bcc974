// Real documents shipped by Debian packages (shared-mime-info, iso-codes):
// each loads, has the elements libxml2 finds in it, and is written back as
// XML that libxml2 accepts as well-formed and that writes again to the same
// bytes.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_log.h"
#include "support/temp_dir.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
namespace fs = std::filesystem;

// Collects the .xml files below two system directories and lets libxml2 decide which of them count
// and which element tags each should give. Both sides flatten a tree to its tags in document
// order, so a lost, extra or reordered element shows as a difference between two vectors. Text and
// attribute values are not compared with libxml2; only the last step, which parses the written
// text and writes it again, covers them.
const char* const kDocumentDirs[] = {"/usr/share/mime", "/usr/share/xml/iso-codes"};

std::vector<std::string> realDocuments() {
    std::vector<std::string> found;
    for (const char* dir : kDocumentDirs) {
        std::error_code ec;
        // A directory that is absent sets ec, so the loop body does not run and the directory adds
        // no files; the minimum count in the test then reports it.
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().extension() == ".xml" && it->file_size() > 0)
                found.push_back(it->path().string());
        }
    }
    return found;
}

// Element tags in document order, by libxml2 (walked with an explicit stack).
bool libxmlTags(const std::string& bytes, std::vector<std::string>& tags) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "doc.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNodePtr n = stack.back();
        stack.pop_back();
        // The stack holds a null when the document has no root. Text, comments and other
        // non-element nodes are dropped here too.
        if (!n || n->type != XML_ELEMENT_NODE) continue;
        // libxml2 keeps prefix and local name apart, while our tag is one string, so "p" and "x"
        // are joined to "p:x" before comparing.
        std::string tag = n->ns && n->ns->prefix
                              ? reinterpret_cast<const char*>(n->ns->prefix) + std::string(":")
                              : "";
        tags.push_back(tag + reinterpret_cast<const char*>(n->name));
        std::vector<xmlNodePtr> kids;
        for (xmlNodePtr c = n->children; c; c = c->next) kids.push_back(c);
        // Pushed in reverse so that the first child is popped first: for children b and c, b and
        // its whole subtree come before c.
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    xmlFreeDoc(doc);
    return true;
}

std::vector<std::string> ourTags(const TreeNode* root) {
    std::vector<std::string> tags;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        tags.push_back(n->getTag());
        for (int32_t i = n->NumChildren() - 1; i >= 0; --i) stack.push_back(n->childAt(i));
    }
    return tags;
}

std::string written(const TreeNode* node) {
    StringBuffer out;
    writeXml(node, out);
    return std::string(out.getString(), static_cast<size_t>(out.getSize()));
}
}  // namespace

TEST(ParseRealDocuments, LoadAndWriteBackWellFormed) {
    std::vector<std::string> files = realDocuments();
    ASSERT_GE(files.size(), 10u) << "install the Debian packages shared-mime-info and iso-codes";
    size_t checked = 0;
    for (const std::string& path : files) {
        std::string original = TempDir::read(path);
        std::vector<std::string> expectedTags;
        if (!libxmlTags(original, expectedTags)) continue;  // not well-formed to begin with

        RecordingLog log;
        std::unique_ptr<TreeNode> root(parseFile(path.c_str(), &log, false, nullptr));
        ASSERT_NE(root, nullptr) << path;
        // The message is built only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(log.lines.empty()) << path << ": " << log.lines.front();
        EXPECT_EQ(ourTags(root.get()), expectedTags) << path;

        std::string once = written(root.get());
        std::vector<std::string> writtenTags;
        EXPECT_TRUE(libxmlTags(once, writtenTags)) << path << " written back is not well-formed";
        EXPECT_EQ(writtenTags, expectedTags) << path;

        std::unique_ptr<TreeNode> again(
            parseBytes(once.data(), static_cast<int32_t>(once.size()), nullptr));
        ASSERT_NE(again, nullptr) << path;
        // Compared with the first output and not with the file, because parsing already trims and
        // joins text.
        EXPECT_EQ(written(again.get()), once) << path;
        ++checked;
    }
    // Integer arithmetic: with 11 files, 99 / 10 lets 9 suffice.
    EXPECT_GE(checked, files.size() * 9 / 10);
}
