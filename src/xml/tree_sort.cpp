#include "xml/tree_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sys/ext_ptr_array.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"

namespace {
// A child with its key: a view of bytes owned by the child (its interned tag,
// its content buffer or its attribute set), valid for the length of the sort.
// prefix holds the first 8 key bytes big-endian (zero-padded), so that most
// comparisons need not reach the scattered key bytes at all.
struct Keyed {
    uint64_t prefix;
    const unsigned char* bytes;
    int32_t length;
    TreeNode* child;
};

// Plain lexicographic order of unsigned bytes; a prefix comes first.
int compareKeys(const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    int32_t n = std::min(a.length, b.length);
    // Equal prefixes: when the shorter key has at most 8 bytes it is a prefix
    // of the longer one (the padding stands for its missing bytes).
    int c = n > 8 ? std::memcmp(a.bytes + 8, b.bytes + 8, static_cast<size_t>(n - 8)) : 0;
    if (c != 0) return c;
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

Keyed keyOf(TreeNode* child, const char* bytes, int32_t length) {
    const unsigned char* key = reinterpret_cast<const unsigned char*>(bytes);
    uint64_t prefix = 0;
    for (int32_t i = 0; i < 8; ++i) prefix = (prefix << 8) | (i < length ? key[i] : 0u);
    return Keyed{prefix, key, length, child};
}

Keyed tagKey(TreeNode* child) {
    const char* tag = child->getTag();
    return keyOf(child, tag, static_cast<int32_t>(std::strlen(tag)));
}

Keyed contentKey(TreeNode* child, const TreeNode* source) {
    const StringBuffer* content = source->contentIfAny();
    if (!content) return keyOf(child, "", 0);
    return keyOf(child, content->getString(), content->getSize());
}

// The value of source's first attribute named name ("" when it has none).
Keyed attributeKey(TreeNode* child, const TreeNode* source, const char* name, int32_t nameLength) {
    const AttributeSet* attributes = source->attributes();
    int32_t n = attributes && nameLength > 0 ? attributes->count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t length = 0;
        const char* candidate = attributes->nameBytes(i, &length);
        if (length == nameLength &&
            std::memcmp(candidate, name, static_cast<size_t>(length)) == 0) {
            const char* value = attributes->valueBytes(i, &length);
            return keyOf(child, value, length);
        }
    }
    return keyOf(child, "", 0);
}

void sortKeys(std::vector<Keyed>& keys, bool ascending) {
    // std::sort is an introsort: quicksort with a median pivot, falling back
    // to heapsort, so it stays O(n log n) on any input with bounded depth.
    if (ascending) {
        std::sort(keys.begin(), keys.end(),
                  [](const Keyed& a, const Keyed& b) { return compareKeys(a, b) < 0; });
    } else {
        std::sort(keys.begin(), keys.end(),
                  [](const Keyed& a, const Keyed& b) { return compareKeys(a, b) > 0; });
    }
}

// Sorts all children by the key that makeKey takes from each.
template <class MakeKey>
void sortChildren(TreeNode* node, bool ascending, MakeKey makeKey) {
    int32_t n = node ? node->NumChildren() : 0;
    if (n < 2) return;
    ExtPtrArray* children = node->childArray();
    std::vector<Keyed> keys;
    keys.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) keys.push_back(makeKey(children->at<TreeNode>(i)));
    sortKeys(keys, ascending);
    for (int32_t i = 0; i < n; ++i) children->setAt(i, keys[static_cast<size_t>(i)].child);
    node->RelinkChildren();
}

// Sorts the records that have a field (their first child tagged sortTag) by
// the key makeKey takes from (record, field); records without a field keep
// their places.
template <class MakeKey>
void sortRecords(TreeNode* node, const char* sortTag, bool ascending, MakeKey makeKey) {
    int32_t n = node ? node->NumChildren() : 0;
    if (n < 2) return;
    if (!sortTag) sortTag = "";
    ExtPtrArray* children = node->childArray();
    std::vector<Keyed> keys;
    std::vector<int32_t> places;
    for (int32_t i = 0; i < n; ++i) {
        TreeNode* record = children->at<TreeNode>(i);
        const TreeNode* field = record->ChildWithTag(sortTag);
        if (!field) continue;
        keys.push_back(makeKey(record, field));
        places.push_back(i);
    }
    sortKeys(keys, ascending);
    for (size_t k = 0; k < keys.size(); ++k) children->setAt(places[k], keys[k].child);
    node->RelinkChildren();
}
}  // namespace

void TreeSort::byTag(TreeNode* node, bool ascending) {
    sortChildren(node, ascending, tagKey);
}

void TreeSort::byContent(TreeNode* node, bool ascending) {
    sortChildren(node, ascending, [](TreeNode* child) { return contentKey(child, child); });
}

void TreeSort::byAttribute(TreeNode* node, const char* attrName, bool ascending) {
    int32_t nameLength = attrName ? static_cast<int32_t>(std::strlen(attrName)) : 0;
    sortChildren(node, ascending, [attrName, nameLength](TreeNode* child) {
        return attributeKey(child, child, attrName, nameLength);
    });
}

void TreeSort::recordsByContent(TreeNode* node, const char* sortTag, bool ascending) {
    sortRecords(node, sortTag, ascending,
                [](TreeNode* record, const TreeNode* field) { return contentKey(record, field); });
}

void TreeSort::recordsByAttribute(TreeNode* node, const char* sortTag, const char* attrName,
                                  bool ascending) {
    int32_t nameLength = attrName ? static_cast<int32_t>(std::strlen(attrName)) : 0;
    sortRecords(node, sortTag, ascending,
                [attrName, nameLength](TreeNode* record, const TreeNode* field) {
                    return attributeKey(record, field, attrName, nameLength);
                });
}
