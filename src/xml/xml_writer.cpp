#include "xml/xml_writer.h"

#include <cstring>
#include <vector>

#include "xml/attribute_set.h"
#include "xml/tree_node.h"
#include "xml/xml_output.h"

namespace {
using xml_output::kBreak;
using xml_output::kEscaped;
using xml_output::plainRun;

// Lines wrap at the first space or LF met while the column is above this.
constexpr int32_t kWrapColumn = 80;

inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A node's tag as written: "nothing" stands for an absent or empty tag.
struct Tag {
    const char* bytes;
    size_t length;
};

inline Tag tagOf(const TreeNode* node) {
    const size_t n = node->tagLength();
    return n ? Tag{node->getTag(), n} : Tag{"nothing", 7};
}

// The attribute list writes its own pairs.
inline void putAttributes(const AttributeSet* attributes, XmlOutput& out) {
    if (attributes) attributes->write(out);
}

// The prologue a root carries: its declaration and its document-type text.
void putPrologue(const TreeNode* node, XmlOutput& out) {
    if (const TreeNode* declaration = node->declarationNode()) {
        out.put("<?xml", 5);
        putAttributes(declaration->attributes(), out);
        out.put(" ?>\n", 4);
    }
    const StringBuffer* docType = node->docTypeText();
    if (docType && !docType->isEmpty()) {
        out.put(docType->getString(), static_cast<size_t>(docType->getSize()));
        out.put('\n');
    }
}

inline void putStartTag(const TreeNode* node, const Tag& tag, XmlOutput& out) {
    out.reserve(tag.length + 2);
    out.putReserved('<');
    out.putReserved(tag.bytes, tag.length);
    putAttributes(node->attributes(), out);
    out.put('>');
}

inline void putEndTag(const Tag& tag, XmlOutput& out) {
    out.reserve(tag.length + 4);
    out.putReserved("</", 2);
    out.putReserved(tag.bytes, tag.length);
    out.putReserved(">\n", 2);
}

// Character data, escaped, wrapped at the first space or LF after column 80.
// The column counts the bytes examined since the start (or since the last
// wrap, the first byte of a new line counting as column 1); escapes count as
// one. Content LFs do not reset it. At a wrap the line is written through the
// space or LF (not when an escape came right before it), then an LF unless
// the output already ends in one, and the spaces and LFs that follow are
// dropped. Runs of bytes that need nothing are found in bulk: while the
// column is 80 or less only the escaped bytes can stop a run.
void putWrapped(const char* bytes, int32_t n, XmlOutput& out) {
    out.expect(static_cast<size_t>(n) + 1);
    int32_t pending = 0;  // first byte not yet written
    int32_t column = 0;   // column of byte i
    int32_t i = 0;
    while (i < n) {
        int32_t stop;
        if (column <= kWrapColumn) {
            // Bytes i .. quietEnd - 1 are at columns up to 80: no wrap there.
            int32_t quiet = kWrapColumn - column + 1;
            int32_t quietEnd = n - i < quiet ? n : i + quiet;
            stop = i + static_cast<int32_t>(
                           plainRun<kEscaped>(bytes + i, static_cast<size_t>(quietEnd - i)));
            column += stop - i;
            i = stop;
            if (i == quietEnd) continue;
        } else {
            stop = i + static_cast<int32_t>(
                           plainRun<kEscaped | kBreak>(bytes + i, static_cast<size_t>(n - i)));
            column += stop - i;
            i = stop;
            if (i == n) break;
        }
        if (xml_output::classOf(bytes[i]) == kEscaped) {
            out.put(bytes + pending, static_cast<size_t>(i - pending));
            out.putEntity(bytes[i]);
            pending = i + 1;
            ++column;
            ++i;
            continue;
        }
        // A wrap at the space or LF at i.
        if (i > pending) out.put(bytes + pending, static_cast<size_t>(i + 1 - pending));
        if (out.last() != '\n') out.put('\n');
        int32_t next = i + 1;
        while (next < n && (bytes[next] == ' ' || bytes[next] == '\n')) ++next;
        pending = next;
        i = next;
        column = 1;
    }
    out.put(bytes + pending, static_cast<size_t>(n - pending));
}

void putCdata(const char* bytes, int32_t n, XmlOutput& out) {
    out.expect(static_cast<size_t>(n) + 12);
    out.put("<![CDATA[", 9);
    // A "]]>" inside the content would end the section early and leave the
    // rest as markup: close the section between "]]" and ">" and open a new
    // one, so a reader gets the same text back.
    const char* end = bytes + n;
    const char* start = bytes;
    const char* p = bytes;
    while (end - p >= 3) {
        const char* bracket =
            static_cast<const char*>(std::memchr(p, ']', static_cast<size_t>(end - p - 2)));
        if (!bracket) break;
        if (bracket[1] == ']' && bracket[2] == '>') {
            out.put(start, static_cast<size_t>(bracket + 2 - start));
            out.put("]]><![CDATA[", 12);
            start = bracket + 2;
        }
        p = bracket + 1;
    }
    out.put(start, static_cast<size_t>(end - start));
    out.put("]]>", 3);
}

void putContent(const TreeNode* node, XmlOutput& out) {
    int32_t n = node->contentLength();
    if (n <= 0) return;
    const char* bytes = node->getContent();
    if (node->isCdata()) {
        putCdata(bytes, n, out);
    } else {
        putWrapped(bytes, n, out);
    }
}

// Prologue (of a root, or a former root inside the tree), start tag and
// content: everything of a node before its children. Returns the first child.
// The node's parts live in blocks of their own: they are all asked for at
// once, and the first child while the attributes and content are written,
// rather than each when it is needed.
inline const TreeNode* open(const TreeNode* node, Tag& tag, XmlOutput& out) {
    prefetch(node->attributes());
    prefetch(node->contentIfAny());
    prefetch(node->childArray());
    prefetch(node->nextSibling());
    if (node->hasPrologue()) putPrologue(node, out);
    tag = tagOf(node);
    out.reserve(tag.length + 1);
    out.putReserved('<');
    out.putReserved(tag.bytes, tag.length);
    const TreeNode* child = node->firstChild();
    prefetch(child);
    putAttributes(node->attributes(), out);
    out.put('>');
    putContent(node, out);
    return child;
}
// Depth-first with an explicit stack of the open ancestors (and their tags);
// children are taken in order through the sibling links.
void writeTree(const TreeNode* node, XmlOutput& out) {
    struct Open {
        const TreeNode* node;
        Tag tag;
    };
    std::vector<Open> stack;
    const TreeNode* current = node;
    for (;;) {
        Tag tag;
        if (const TreeNode* child = open(current, tag, out)) {
            stack.push_back(Open{current, tag});
            current = child;
            continue;
        }
        putEndTag(tag, out);
        // Up to the next node to open: a following sibling of current or of
        // the nearest open ancestor that has one, closing the others.
        for (;;) {
            if (stack.empty()) return;  // current is the node asked for
            if (const TreeNode* next = current->nextSibling()) {
                current = next;
                break;
            }
            Open parent = stack.back();
            stack.pop_back();
            putEndTag(parent.tag, out);
            current = parent.node;
        }
    }
}
}  // namespace

void writeStartTag(const TreeNode* node, StringBuffer& out) {
    XmlOutput o(out);
    putStartTag(node, tagOf(node), o);
}

void writeContent(const TreeNode* node, StringBuffer& out) {
    XmlOutput o(out);
    putContent(node, o);
}

void writeEndTag(const TreeNode* node, StringBuffer& out) {
    XmlOutput o(out);
    putEndTag(tagOf(node), o);
}

void writeXml(const TreeNode* node, StringBuffer& out) {
    if (!node) return;
    XmlOutput o(out);
    writeTree(node, o);
}

void writeXml(const TreeNode* node, ByteSink& sink, int areaSize) {
    if (!node) return;
    StringBuffer area(areaSize > 16 ? areaSize : 16);
    XmlOutput o(area, &sink);
    writeTree(node, o);
    o.flush();
}
