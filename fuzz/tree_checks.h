// Checks shared by the fuzz targets that build trees: the links of a tree are
// consistent, its handle counts add up, and a canonical one-line picture of a
// tree for comparing two parses. Every walk uses an explicit stack, so the
// deepest tree a fuzzer can build is fine. A failed check prints what broke
// and aborts, which libFuzzer records as a crash with the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"

[[noreturn]] inline void fuzzFail(const char* what) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition)                   \
    do {                                        \
        if (!(condition)) fuzzFail(#condition); \
    } while (0)

// Every node below root: parent, root and sibling links agree with the
// children arrays. Returns the sum of the nodes' handle counts.
inline int64_t checkTreeLinks(const TreeNode* root) {
    FUZZ_CHECK(root->isRoot());
    FUZZ_CHECK(root->root() == root);
    int64_t handles = 0;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        FUZZ_CHECK(node->root() == root);
        FUZZ_CHECK(node->handleCount() >= 0);
        handles += node->handleCount();
        const int32_t n = node->NumChildren();
        FUZZ_CHECK(n >= 0);
        FUZZ_CHECK((n == 0) == (node->firstChild() == nullptr));
        const TreeNode* previous = nullptr;
        for (int32_t i = 0; i < n; ++i) {
            const TreeNode* child = node->childAt(i);
            FUZZ_CHECK(child != nullptr);
            FUZZ_CHECK(child->parent() == node);
            FUZZ_CHECK(child->previousSibling() == previous);
            if (previous) FUZZ_CHECK(previous->nextSibling() == child);
            previous = child;
            stack.push_back(child);
        }
        FUZZ_CHECK(node->lastChild() == previous);
        if (previous) FUZZ_CHECK(previous->nextSibling() == nullptr);
    }
    return handles;
}

// Appends bytes with their length in front, so that no byte can be mistaken
// for a separator.
inline void putField(std::string& out, const char* bytes, size_t n) {
    out += std::to_string(n);
    out += ':';
    out.append(bytes, n);
}

inline void putAttributes(std::string& out, const AttributeSet* set) {
    out += '[';
    const int32_t n = set ? set->count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t nameLength = 0, valueLength = 0;
        const char* name = set->nameBytes(i, &nameLength);
        const char* value = set->valueBytes(i, &valueLength);
        putField(out, name, static_cast<size_t>(nameLength));
        out += '=';
        putField(out, value, static_cast<size_t>(valueLength));
        out += ' ';
    }
    out += ']';
}

// What the XML text of a tree can carry: a node without tag reads as
// "nothing", empty content as none (whatever its CDATA flag says), and the
// declaration by its attributes only.
inline std::string canonicalTree(const TreeNode* root) {
    std::string out;
    if (const TreeNode* declaration = root->declarationNode()) {
        out += "?xml";
        putAttributes(out, declaration->attributes());
    }
    if (const StringBuffer* docType = root->docTypeText()) {
        out += "!dt";
        putField(out, docType->getString(), static_cast<size_t>(docType->getSize()));
    }
    std::vector<std::pair<const TreeNode*, int32_t>> stack{{root, -1}};
    while (!stack.empty()) {
        auto& top = stack.back();
        const TreeNode* node = top.first;
        if (top.second < 0) {
            out += '<';
            out += node->hasTag() ? node->getTag() : "nothing";
            putAttributes(out, node->attributes());
            const int32_t length = node->contentLength();
            if (length > 0) {
                out += node->isCdata() ? "cdata" : "text";
                putField(out, node->getContent(), static_cast<size_t>(length));
            }
            top.second = 0;
        }
        if (top.second < node->NumChildren()) {
            const TreeNode* child = node->childAt(top.second++);
            stack.emplace_back(child, -1);
        } else {
            out += '>';
            stack.pop_back();
        }
    }
    return out;
}

// The longest content in the tree, in bytes.
inline int32_t longestContent(const TreeNode* root) {
    int32_t longest = 0;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (node->contentLength() > longest) longest = node->contentLength();
        for (int32_t i = 0; i < node->NumChildren(); ++i) stack.push_back(node->childAt(i));
    }
    return longest;
}
