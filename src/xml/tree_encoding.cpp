/*
 * Re-encodes the text of a whole XML tree in place. The source charset is read from the
 * declaration first, one converter is set up with both charsets, and that converter then serves
 * every node reached from the root through an explicit stack. Each node has its content converted
 * directly and its attribute list rebuilt. The declaration gets its new encoding name only after
 * the walk.
 */
#include "xml/tree_encoding.h"

#include <utility>
#include <vector>

#include "log/log_base.h"
#include "text/charset_convert.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {

// Rebuilds the node's attribute list with each name and value converted
// (a text that fails to convert stays as it was).
void convertAttributes(TreeNode& node, CharsetConvert& converter, LogBase* log) {
    AttributeSet* attributes = node.attributes();
    if (!attributes || attributes->count() == 0) return;
    std::vector<std::pair<StringBuffer, StringBuffer>> converted(
        static_cast<size_t>(attributes->count()));
    for (int32_t i = 0; i < attributes->count(); ++i) {
        StringBuffer& name = converted[static_cast<size_t>(i)].first;
        StringBuffer& value = converted[static_cast<size_t>(i)].second;
        attributes->pairAt(i, name, value);
        // The conversion overwrites name, so its bytes are copied first for the fallback below.
        StringBuffer original(name.getString(), name.getSize());
        converter.convert(name, log);
        // An attribute needs a name: one that converts to nothing keeps its bytes.
        if (name.isEmpty()) name.appendBuffer(original);
        converter.convert(value, log);
    }
    // The set is emptied only once every pair is held in converted; refilling by index order keeps
    // the attribute order, and passing sizes means no length depends on a terminator.
    attributes->removeAll();
    for (auto& [name, value] : converted) {
        attributes->addBytes(name.getString(), name.getSize(), value.getString(), value.getSize());
    }
}

}  // namespace

bool convertTreeEncoding(TreeNode* node, const char* toCharset, LogBase* log) {
    if (!node) return true;
    StringBuffer fromCharset;
    if (!getDeclarationAttr(node, "encoding", fromCharset)) fromCharset.setString("us-ascii");
    CharsetConvert converter(log);
    if (!converter.setFromCharset(fromCharset.getString(), log) && log)
        log->logError("Invalid FROM Charset (11)");
    if (!converter.setToCharset(toCharset, log) && log) log->logError("Invalid TO Charset (3)");

    // Parents before children; the order does not matter otherwise.
    std::vector<TreeNode*> pending{node->root()};
    while (!pending.empty()) {
        TreeNode* current = pending.back();
        pending.pop_back();
        StringBuffer* content = current->contentIfAny();
        if (content && !content->isEmpty()) converter.convert(*content, log);
        convertAttributes(*current, converter, log);
        // Pushed last to first, so children 0, 1, 2 go on as 2, 1, 0 and child 0 is popped next.
        for (int32_t i = current->NumChildren() - 1; i >= 0; --i)
            pending.push_back(current->childAt(i));
    }
    // A null toCharset is recorded as an empty name.
    setDeclarationEncoding(node, toCharset ? toCharset : "");
    return true;
}
