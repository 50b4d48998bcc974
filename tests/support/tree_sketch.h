// Tree sketches: build a TreeNode tree from a compact text and write a tree
// back in the same form, so tests can state whole trees in one line.
//
//   node  := tag ['=' content] {'@' name '=' value} ['(' node {' ' node} ')']
//
// e.g. "r(a=1@id=x(b c) d)". Tags, contents, names and values are runs of
// bytes other than space, '(', ')', '@' and '='. A node without content in
// the sketch gets none. sketchOf writes content only when the node has some.
// Also: a check of every link and count invariant of a tree.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "text/string_buffer.h"
#include "xml/tree_node.h"

namespace sketch_detail {
inline bool isWordByte(char c) {
    return c && c != ' ' && c != '(' && c != ')' && c != '@' && c != '=';
}
inline std::string word(const char*& p) {
    const char* start = p;
    while (isWordByte(*p)) ++p;
    return std::string(start, p);
}
}  // namespace sketch_detail

// The root of the tree the sketch describes (owned by the caller); null when
// the sketch is malformed.
inline TreeNode* sketchTree(const char* text) {
    using namespace sketch_detail;
    const char* p = text;
    TreeNode* root = nullptr;
    std::vector<TreeNode*> open;  // the nodes whose '(' is not closed yet
    TreeNode* last = nullptr;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '(') {
            if (!last) break;
            open.push_back(last);
            ++p;
            continue;
        }
        if (*p == ')') {
            if (open.empty()) break;
            open.pop_back();
            last = nullptr;
            ++p;
            continue;
        }
        if (!*p) {
            if (open.empty()) return root;
            break;  // an unclosed '('
        }
        std::string tag = word(p);
        std::string content;
        bool hasContent = false;
        if (*p == '=') {
            ++p;
            content = word(p);
            hasContent = true;
        }
        TreeNode* node = new TreeNode(tag.c_str(), nullptr);
        if (hasContent) node->SetContent(content.c_str());
        while (*p == '@') {
            ++p;
            std::string name = word(p);
            std::string value;
            if (*p == '=') {
                ++p;
                value = word(p);
            }
            node->addAttribute(name.c_str(), value.c_str());
        }
        if (open.empty()) {
            if (root) {  // a second top-level node
                delete node;
                break;
            }
            root = node;
        } else {
            open.back()->AddChild(node);
        }
        last = node;
    }
    delete root;
    return nullptr;
}

// The sketch of the subtree at node (the inverse of sketchTree).
inline std::string sketchOf(const TreeNode* node) {
    std::string out;
    struct Step {
        const TreeNode* node;
        int next;  // the child to write next; -1 before the node itself
    };
    std::vector<Step> stack{{node, -1}};
    while (!stack.empty()) {
        Step& top = stack.back();
        const TreeNode* n = top.node;
        if (top.next < 0) {
            if (!out.empty() && out.back() != '(') out += ' ';
            out += n->getTag();
            if (n->HasContent()) out += std::string("=") + n->getContent();
            for (int32_t i = 0; i < n->numAttributes(); ++i) {
                StringBuffer name, value;
                n->getAttributeName(i, name);
                n->getAttributeValue(i, value);
                out += std::string("@") + name.getString() + "=" + value.getString();
            }
            if (n->NumChildren() > 0) out += '(';
            top.next = 0;
        }
        if (top.next < n->NumChildren()) {
            const TreeNode* child = n->childAt(top.next++);
            stack.push_back({child, -1});
            continue;
        }
        if (n->NumChildren() > 0) out += ')';
        stack.pop_back();
    }
    return out;
}

// The tags of node's children, separated by spaces.
inline std::string childTags(const TreeNode* node) {
    std::string out;
    for (int32_t i = 0; i < node->NumChildren(); ++i) {
        if (i) out += ' ';
        out += node->childAt(i)->getTag();
    }
    return out;
}

// The node reached from node by child indexes; null when a step is missing.
inline TreeNode* nodeAt(TreeNode* node, std::initializer_list<int> path) {
    for (int index : path) {
        if (!node) return nullptr;
        node = node->childAt(index);
    }
    return node;
}

// "" when every invariant holds in the tree of root: parent, root and sibling
// links follow the children arrays, non-roots count no tree handles, and the
// root's tree count is the sum of the handle counts; otherwise the first
// violation found.
inline std::string treeFaults(const TreeNode* root) {
    if (!root->isRoot()) return "not a root";
    if (root->root() != root) return "root does not point to itself";
    if (root->nextSibling() || root->previousSibling()) return "root has siblings";
    int64_t handles = 0;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        handles += n->handleCount();
        if (n != root && n->treeHandleCount() != 0)
            return std::string("tree count on non-root ") + n->getTag();
        if (n->handleCount() < 0) return std::string("negative handle count on ") + n->getTag();
        int32_t count = n->NumChildren();
        for (int32_t i = 0; i < count; ++i) {
            const TreeNode* c = n->childAt(i);
            const std::string where = std::string(" at ") + c->getTag();
            if (c->parent() != n) return "parent link" + where;
            if (c->root() != root) return "root link" + where;
            if (c->previousSibling() != (i > 0 ? n->childAt(i - 1) : nullptr))
                return "previous link" + where;
            if (c->nextSibling() != (i + 1 < count ? n->childAt(i + 1) : nullptr))
                return "next link" + where;
            stack.push_back(c);
        }
    }
    if (handles != root->treeHandleCount())
        return "tree count " + std::to_string(root->treeHandleCount()) + " but " +
               std::to_string(handles) + " handles";
    return "";
}
