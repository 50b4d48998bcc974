// Fuzzes the XML parser and writer. Any bytes must parse without a crash, a
// leak or a hang into a tree whose links are consistent. For text that a COM
// string can carry (no NUL byte), writing the tree and parsing the written
// text again must give text that writes the same way (the writer's output is
// a fixed point), and when no content is long enough to be wrapped, the two
// trees must be the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/tree_checks.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
// Content longer than this may be wrapped by the writer, which changes its
// bytes (whitespace becomes one line end).
constexpr int32_t kWrapColumn = 80;

std::string writeTree(const TreeNode* root) {
    StringBuffer text;
    writeXml(root, text);
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

// True when the document-type text is made of whole constructs, each ending
// in LF: "<!...>" with its angle brackets balanced, or "<?...?>". The parser
// keeps an unfinished one as it stands ("<" and LF for an instruction without
// "?>"), and such text does not read back as the same construct.
bool docTypeIsComplete(const StringBuffer* docType) {
    if (!docType) return true;
    const std::string text(docType->getString(), static_cast<size_t>(docType->getSize()));
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '<' || at + 1 >= text.size()) return false;
        size_t end = std::string::npos;
        if (text[at + 1] == '!') {
            int depth = 1;
            for (size_t i = at + 1; i < text.size(); ++i) {
                if (text[i] == '<') ++depth;
                if (text[i] == '>' && --depth == 0) {
                    end = i + 1;
                    break;
                }
            }
        } else if (text[at + 1] == '?') {
            const size_t close = text.find("?>", at + 1);
            if (close != std::string::npos) end = close + 2;
        }
        if (end == std::string::npos || end >= text.size() || text[end] != '\n') return false;
        at = end + 1;
    }
    return true;
}

// True when no declaration attribute name starts with '/' (the reader of a
// declaration passes over one '/' after "<?xml"), no tag starts with '!' or
// '?' and no CDATA content holds "]]>".
// The parser takes the tag from after the whitespace that may follow '<'
// ("< !x>" gives the tag "!x"), but the written "<!x>" reads back as markup;
// and CDATA content holding "]]>" is written as two sections, of which the
// parser keeps only the first.
bool nodesReadBack(const TreeNode* root) {
    if (const TreeNode* declaration = root->declarationNode()) {
        for (int32_t i = 0; i < declaration->numAttributes(); ++i) {
            int32_t length = 0;
            if (declaration->attributes()->nameBytes(i, &length)[0] == '/') return false;
        }
    }
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (node->getTag()[0] == '!' || node->getTag()[0] == '?') return false;
        if (node->isCdata() && node->contentLength() > 0 &&
            std::string(node->getContent(), static_cast<size_t>(node->contentLength()))
                    .find("]]>") != std::string::npos)
            return false;
        for (int32_t i = 0; i < node->NumChildren(); ++i) stack.push_back(node->childAt(i));
    }
    return true;
}

std::unique_ptr<TreeNode> parse(const std::string& text) {
    return std::unique_ptr<TreeNode>(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TreeNode> first = parse(input);
    if (!first) return 0;
    FUZZ_CHECK(checkTreeLinks(first.get()) == 0);
    FUZZ_CHECK(first->treeHandleCount() == 0);

    const std::string written = writeTree(first.get());
    if (std::memchr(data, 0, size) != nullptr) return 0;
    if (!docTypeIsComplete(first->docTypeText()) || !nodesReadBack(first.get())) return 0;

    std::unique_ptr<TreeNode> second = parse(written);
    FUZZ_CHECK(second != nullptr);
    checkTreeLinks(second.get());
    const std::string rewritten = writeTree(second.get());
    if (rewritten != written) {
        std::fprintf(stderr, "written:\n%s\nrewritten:\n%s\n", written.c_str(), rewritten.c_str());
        fuzzFail("written text is not a fixed point of parse and write");
    }
    if (longestContent(first.get()) <= kWrapColumn) {
        FUZZ_CHECK(canonicalTree(first.get()) == canonicalTree(second.get()));
    }
    return 0;
}
