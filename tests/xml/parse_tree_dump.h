// dumpTree: a one-line picture of a tree for comparing parse results.
//   tag[name="value" ...]"content"(child child ...)
// with "!" before the content when the CDATA flag is set, and a root's
// declaration and document-type text in front: {?xml[...]}{dt:"..."}.
// Written with an explicit stack, so deep trees are fine too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"

inline void dumpNodeHead(const TreeNode* n, std::string& out) {
    if (const TreeNode* d = n->declarationNode()) {
        out += "{?";
        out += d->getTag();
        StringBuffer name, value;
        out += '[';
        for (int32_t i = 0; i < d->numAttributes(); ++i) {
            d->attributes()->pairAt(i, name, value);
            if (i) out += ' ';
            out += std::string(name.getString()) + "=\"" + value.getString() + "\"";
        }
        out += "]}";
    }
    if (n->docTypeText()) out += std::string("{dt:\"") + n->docTypeText()->getString() + "\"}";
    out += n->hasTag() ? n->getTag() : "#";
    if (n->numAttributes() > 0) {
        StringBuffer name, value;
        out += '[';
        for (int32_t i = 0; i < n->numAttributes(); ++i) {
            n->attributes()->pairAt(i, name, value);
            if (i) out += ' ';
            out += std::string(name.getString()) + "=\"" + value.getString() + "\"";
        }
        out += ']';
    }
    if (n->isCdata()) out += '!';
    if (n->contentIfAny() && (n->HasContent() || n->isCdata()))
        out += "\"" + std::string(n->getContent(), static_cast<size_t>(n->contentLength())) + "\"";
}

inline std::string dumpTree(const TreeNode* root) {
    if (!root) return "<none>";
    std::string out;
    std::vector<std::pair<const TreeNode*, int32_t>> stack;
    dumpNodeHead(root, out);
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
        const TreeNode* n = stack.back().first;
        int32_t next = stack.back().second;
        if (next < n->NumChildren()) {
            out += next == 0 ? "(" : " ";
            stack.back().second = next + 1;
            const TreeNode* child = n->childAt(next);
            dumpNodeHead(child, out);
            stack.emplace_back(child, 0);
        } else {
            if (next > 0) out += ")";
            stack.pop_back();
        }
    }
    return out;
}
