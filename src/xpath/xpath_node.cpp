/*
 * Reads names, values and namespace bindings out of TreeNode elements and puts selected nodes into
 * document order. The views returned here borrow bytes from the tree or from the caller's scratch
 * string, so they hold only while those stay unchanged. Ordering first compares the parts of one
 * element, then ancestry, and only then climbs to sibling positions, which a DocumentOrder caches.
 * That cache assumes the tree keeps its shape while the instance is in use.
 */
#include "xpath/xpath_node.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_node.h"

namespace xpath {

static_assert(std::is_trivially_copyable_v<Node>, "NodeVector moves nodes with realloc");

// Starting from no storage, a request for 5 nodes steps the capacity through 1, 2, 4 and 8.
void NodeVector::grow(size_t count) {
    size_t capacity = m_capacity ? m_capacity : 1;
    while (capacity < count) {
        // Checked before doubling, so neither the new capacity nor its size in bytes can wrap
        // around.
        if (capacity > SIZE_MAX / (2 * sizeof(Node))) throw std::bad_alloc();
        capacity *= 2;
    }
    void* data = std::realloc(m_data, capacity * sizeof(Node));
    // A failed realloc leaves the old block valid and m_data still pointing to it, so the array is
    // intact when this throws.
    if (!data) throw std::bad_alloc();
    m_data = static_cast<Node*>(data);
    m_capacity = capacity;
}

bool isNamespaceDeclaration(const char* name, int32_t len) {
    // The length test keeps memcmp within the name, and name[5] is read only when a sixth byte
    // exists. "xmlns" and "xmlns:a" match, "xmlnsa" does not.
    return len >= 5 && std::memcmp(name, "xmlns", 5) == 0 && (len == 5 || name[5] == ':');
}

std::string_view contentOf(const TreeNode* element) {
    const StringBuffer* content = element->contentIfAny();
    if (!content) return {};
    return std::string_view(content->getString(), static_cast<size_t>(content->getSize()));
}

std::string_view nameOf(const Node& n) {
    if (n.isElement()) return n.element->getTag();
    if (n.isAttribute()) {
        int32_t len = 0;
        const char* p = n.element->attributes()->nameBytes(n.part, &len);
        return std::string_view(p, static_cast<size_t>(len));
    }
    return {};
}

std::string_view attributeValue(const Node& n) {
    int32_t len = 0;
    const char* p = n.element->attributes()->valueBytes(n.part, &len);
    return std::string_view(p, static_cast<size_t>(len));
}

std::string_view stringValue(const Node& n, std::string& scratch) {
    if (n.isAttribute()) return attributeValue(n);
    if (n.isText()) return contentOf(n.element);
    // The root node's string-value is that of its element.
    const TreeNode* top = n.element;
    // With no children the content is the whole string-value, so it is returned as a view without
    // copying and scratch is left untouched.
    if (top->NumChildren() == 0) return contentOf(top);
    scratch.clear();
    const TreeNode* at = top;
    // Preorder walk using parent and sibling links: each element's own content is added before its
    // children's. An element holding "x" with children holding "y" and "z" gives "xyz". Climbing
    // stops at top, so siblings of top are not visited.
    for (;;) {
        std::string_view text = contentOf(at);
        scratch.append(text.data(), text.size());
        if (const TreeNode* child = at->firstChild()) {
            at = child;
            continue;
        }
        while (at != top && !at->nextSibling()) at = at->parent();
        if (at == top) break;
        at = at->nextSibling();
    }
    return scratch;
}

std::string namespaceFor(const TreeNode* element, std::string_view prefix) {
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    std::string wanted = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    // Goes from the element outwards, so the nearest declaration wins. A declaration with an empty
    // value returns the same empty string as an unbound prefix.
    for (const TreeNode* at = element; at; at = at->parent()) {
        const AttributeSet* attrs = at->attributes();
        if (!attrs) continue;
        for (int32_t i = 0, n = attrs->count(); i < n; ++i) {
            int32_t len = 0;
            const char* name = attrs->nameBytes(i, &len);
            if (std::string_view(name, static_cast<size_t>(len)) == wanted) {
                int32_t vlen = 0;
                const char* value = attrs->valueBytes(i, &vlen);
                return std::string(value, static_cast<size_t>(vlen));
            }
        }
    }
    return {};
}

// --- Document order ------------------------------------------------------------

namespace {
// The order of the parts of one element: root node, element, attributes,
// text (which comes before every child element).
int32_t rankOf(const Node& n) {
    // The negative ranks leave 0 and up to the attributes, which compare by stored index.
    if (n.isRoot()) return -2;
    if (n.isElement()) return -1;
    if (n.isText()) return INT32_MAX;
    return n.part;
}

int32_t depthOf(const TreeNode* n) {
    int32_t depth = 0;
    for (const TreeNode* p = n->parent(); p; p = p->parent()) ++depth;
    return depth;
}
}  // namespace

int32_t DocumentOrder::siblingIndex(const TreeNode* child) {
    // A miss numbers all children of the parent in one pass, so later lookups among these siblings
    // need no list walk. The child must have a parent.
    auto found = m_index.find(child);
    if (found != m_index.end()) return found->second;
    const TreeNode* parent = child->parent();
    int32_t result = 0;
    int32_t i = 0;
    for (const TreeNode* c = parent->firstChild(); c; c = c->nextSibling(), ++i) {
        m_index.emplace(c, i);
        if (c == child) result = i;
    }
    return result;
}

// Lifts the deeper element to the other's depth, then raises both until they share a parent, where
// sibling positions decide. Expects that neither element is an ancestor of the other, which
// before() has settled by then.
bool DocumentOrder::elementBefore(const TreeNode* a, const TreeNode* b) {
    int32_t da = depthOf(a), db = depthOf(b);
    while (da > db) a = a->parent(), --da;
    while (db > da) b = b->parent(), --db;
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    if (!a->parent()) return a < b;  // separate trees: any fixed order
    return siblingIndex(a) < siblingIndex(b);
}

bool DocumentOrder::before(const Node& a, const Node& b) {
    if (a.element == b.element) return rankOf(a) < rankOf(b);
    if (a.isRoot()) return true;
    if (b.isRoot()) return false;
    // All parts of an ancestor, its text included, precede everything in its descendants, so the
    // parts need no comparison here.
    if (a.element->isSelfOrAncestorOf(b.element)) return true;
    if (b.element->isSelfOrAncestorOf(a.element)) return false;
    return elementBefore(a.element, b.element);
}

void DocumentOrder::sortUnique(NodeVector& nodes) {
    if (nodes.size() < 2) return;
    std::sort(nodes.begin(), nodes.end(),
              [this](const Node& x, const Node& y) { return before(x, y); });
    // std::unique drops only neighbouring duplicates, so it relies on the sort having brought
    // equal nodes together.
    nodes.truncate(static_cast<size_t>(std::unique(nodes.begin(), nodes.end()) - nodes.begin()));
}

void DocumentOrder::mergeUnique(NodeVector& into, const NodeVector& other) {
    if (other.empty()) return;
    if (into.empty()) {
        into = other;
        return;
    }
    // Linear merge that keeps one copy of a node present in both sets: positions 1, 3 and 2, 3
    // give 1, 2, 3. Unsorted input would give unsorted output.
    NodeVector merged;
    merged.reserve(into.size() + other.size());
    size_t i = 0, j = 0;
    while (i < into.size() && j < other.size()) {
        if (into[i] == other[j]) {
            merged.push_back(into[i++]);
            ++j;
        } else if (before(into[i], other[j])) {
            merged.push_back(into[i++]);
        } else {
            merged.push_back(other[j++]);
        }
    }
    // At most one of the two sets still has nodes here, and they all come after those already
    // merged.
    merged.append(into.begin() + i, into.end());
    merged.append(other.begin() + j, other.end());
    into.swap(merged);
}

}  // namespace xpath
