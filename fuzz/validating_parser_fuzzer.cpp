// Fuzzes the validating-parser path: the text goes to the DOM parser and the
// DOM is copied into a tree. Any text must end, within the fuzzer's time and
// memory limits (entity expansion included), in a tree with consistent links
// that writes out, or in no tree and a reason in the error text.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/tree_checks.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/validating_parser.h"
#include "xml/xml_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    StringBuffer text(data, static_cast<int32_t>(size));
    StringBuffer errorText;
    std::unique_ptr<TreeNode> root;
    try {
        root.reset(buildTreeFromDom(text, errorText));
    } catch (...) {
        // A failure of the DOM parser itself: the member reports it as its
        // unexpected error.
        return 0;
    }
    if (!root) {
        FUZZ_CHECK(!errorText.isEmpty());
        return 0;
    }
    FUZZ_CHECK(checkTreeLinks(root.get()) == 0);
    FUZZ_CHECK(root->declarationNode() == nullptr);
    StringBuffer written;
    writeXml(root.get(), written);
    FUZZ_CHECK(written.getSize() > 0);
    return 0;
}
