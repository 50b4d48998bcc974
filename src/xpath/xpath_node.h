// The XPath view of a TreeNode tree. A tree shows these nodes:
// - the root node, above the tree's root element (the declaration and the
//   document-type text on the root are not nodes);
// - an element node per TreeNode;
// - an attribute node per stored attribute, in stored order, except the
//   namespace declarations (xmlns, xmlns:*), which XPath does not count as
//   attributes;
// - one text node per element with content: the content, CDATA included,
//   coming before the element's child elements, as the writer puts it.
// Names are the tags and attribute names as written; local-name is the part
// after the first colon and namespace-uri comes from the xmlns attributes in
// scope. Document order is the order in which the writer writes the nodes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TreeNode;

namespace xpath {

// A node: the element it belongs to and which of its parts it is.
struct Node {
    static constexpr int32_t kRoot = -3;
    static constexpr int32_t kElement = -2;
    static constexpr int32_t kText = -1;
    // kRoot: the root node above element (the tree's root element).
    // kElement: the element itself. kText: the element's content.
    // 0 and above: the attribute with that stored index.
    const TreeNode* element = nullptr;
    int32_t part = kElement;

    bool isRoot() const { return part == kRoot; }
    bool isElement() const { return part == kElement; }
    bool isText() const { return part == kText; }
    bool isAttribute() const { return part >= 0; }
    bool operator==(const Node& o) const { return element == o.element && part == o.part; }
    bool operator!=(const Node& o) const { return !(*this == o); }
};

// A growable array of nodes. It grows with realloc, which a node (plain
// data) allows: a large selection then grows in place, or by remapping its
// pages, instead of being copied into fresh memory at every doubling (for a
// million nodes that copying and the page faults of the new blocks cost
// about as much as the walk that finds them).
class NodeVector {
  public:
    NodeVector() = default;
    NodeVector(const NodeVector& other) { append(other.begin(), other.end()); }
    NodeVector(NodeVector&& other) noexcept { swap(other); }
    NodeVector& operator=(const NodeVector& other) {
        if (this != &other) {
            clear();
            append(other.begin(), other.end());
        }
        return *this;
    }
    NodeVector& operator=(NodeVector&& other) noexcept {
        swap(other);
        return *this;
    }
    ~NodeVector() { std::free(m_data); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    Node* begin() { return m_data; }
    Node* end() { return m_data + m_size; }
    const Node* begin() const { return m_data; }
    const Node* end() const { return m_data + m_size; }
    Node& operator[](size_t i) { return m_data[i]; }
    const Node& operator[](size_t i) const { return m_data[i]; }
    const Node& front() const { return m_data[0]; }
    const Node& back() const { return m_data[m_size - 1]; }

    void push_back(const Node& n) {
        if (m_size == m_capacity) grow(m_size + 1);
        m_data[m_size++] = n;
    }
    void reserve(size_t count) {
        if (count > m_capacity) grow(count);
    }
    // Appends [first, last), which must not lie in this array.
    void append(const Node* first, const Node* last) {
        size_t count = static_cast<size_t>(last - first);
        if (count == 0) return;
        reserve(m_size + count);
        std::memcpy(m_data + m_size, first, count * sizeof(Node));
        m_size += count;
    }
    // Keeps the first count nodes (count at most size()).
    void truncate(size_t count) { m_size = count; }
    // The one node n.
    void assignOne(const Node& n) {
        m_size = 0;
        push_back(n);
    }
    void swap(NodeVector& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    bool operator==(const NodeVector& other) const {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }

  private:
    // Room for at least count nodes: doubles, from 1 (a deep path keeps a set
    // of one node for each level it is in); throws std::bad_alloc.
    void grow(size_t count);

    Node* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// True when the attribute name is a namespace declaration.
bool isNamespaceDeclaration(const char* name, int32_t len);
// The content of an element as a view (empty when it has none).
std::string_view contentOf(const TreeNode* element);
// The name of an element or attribute as written; empty for others.
std::string_view nameOf(const Node& n);
// The value of attribute part of its element.
std::string_view attributeValue(const Node& n);
// The string-value: an element's is the text of all its descendants in
// document order, walked without recursion. The view points into the tree
// or into scratch.
std::string_view stringValue(const Node& n, std::string& scratch);
// The namespace URI bound to prefix (empty for the default namespace) at
// element, from the xmlns attributes on it and its ancestors.
std::string namespaceFor(const TreeNode* element, std::string_view prefix);

// Document order. Sibling positions are looked up once per parent and kept,
// so one instance should serve a whole evaluation.
class DocumentOrder {
  public:
    // True when a comes before b.
    bool before(const Node& a, const Node& b);
    // Sorts into document order and drops duplicates.
    void sortUnique(NodeVector& nodes);
    // into := the union of two sets each in document order, in document order.
    void mergeUnique(NodeVector& into, const NodeVector& other);

  private:
    int32_t siblingIndex(const TreeNode* child);
    bool elementBefore(const TreeNode* a, const TreeNode* b);
    std::unordered_map<const TreeNode*, int32_t> m_index;
};

}  // namespace xpath
