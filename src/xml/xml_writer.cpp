#include "xml/xml_writer.h"

#include <cstring>
#include <utility>
#include <vector>

#include "sys/ext_ptr_array.h"
#include "xml/attribute_set.h"
#include "xml/geometric_append.h"
#include "xml/tree_node.h"

namespace {
// Content bytes the writer acts on: the four escaped ones, and the two at
// which a long line may wrap. Every other byte is plain (0).
constexpr unsigned char kEscaped = 1, kBreak = 2;

struct ContentClasses {
    unsigned char of[256] = {};
    constexpr ContentClasses() {
        of[static_cast<unsigned char>('&')] = kEscaped;
        of[static_cast<unsigned char>('<')] = kEscaped;
        of[static_cast<unsigned char>('>')] = kEscaped;
        of[static_cast<unsigned char>('"')] = kEscaped;
        of[static_cast<unsigned char>(' ')] = kBreak;
        of[static_cast<unsigned char>('\n')] = kBreak;
    }
};
constexpr ContentClasses kContent;

// Lines wrap at the first space or LF met while the column is above this.
constexpr int32_t kWrapColumn = 80;

inline void put(StringBuffer& out, const char* literal) {
    appendGrowing(out, literal, static_cast<int32_t>(std::strlen(literal)));
}

inline void putTag(const TreeNode* node, StringBuffer& out) {
    const char* tag = node->getTag();
    put(out, *tag ? tag : "nothing");
}

void putEscaped(StringBuffer& out, char c) {
    switch (c) {
        case '&':
            appendGrowing(out, "&amp;", 5);
            break;
        case '<':
            appendGrowing(out, "&lt;", 4);
            break;
        case '>':
            appendGrowing(out, "&gt;", 4);
            break;
        default:
            appendGrowing(out, "&quot;", 6);
            break;
    }
}

// Attributes write their own pairs; the room for them (with a margin for
// escapes) is made first so that big attribute lists grow the output geometrically.
void putAttributes(const AttributeSet* attributes, StringBuffer& out) {
    int32_t n = attributes ? attributes->count() : 0;
    if (n == 0) return;
    int32_t firstLen = 0, lastLen = 0;
    const char* first = attributes->nameBytes(0, &firstLen);
    const char* last = attributes->valueBytes(n - 1, &lastLen);
    int64_t bytes = (last - first) + lastLen;
    int64_t estimate = bytes + bytes / 8 + 4 * static_cast<int64_t>(n);
    reserveGrowing(out, estimate > INT32_MAX / 2 ? INT32_MAX / 2 : static_cast<int32_t>(estimate));
    attributes->write(out);
}

// The prologue a root carries: its declaration and its document-type text.
void writePrologue(const TreeNode* node, StringBuffer& out) {
    if (const TreeNode* declaration = node->declarationNode()) {
        put(out, "<?xml");
        putAttributes(declaration->attributes(), out);
        put(out, " ?>\n");
    }
    const StringBuffer* docType = node->docTypeText();
    if (docType && !docType->isEmpty()) {
        appendGrowing(out, docType->getString(), docType->getSize());
        put(out, "\n");
    }
}

void writeWrapped(const char* bytes, int32_t n, StringBuffer& out) {
    reserveGrowing(out, n + n / 16 + 16);
    int32_t pending = 0;  // first byte not yet written
    int32_t column = 0;
    int32_t i = 0;
    while (i < n) {
        unsigned char kind = kContent.of[static_cast<unsigned char>(bytes[i])];
        if (kind == kEscaped) {
            appendGrowing(out, bytes + pending, i - pending);
            putEscaped(out, bytes[i]);
            pending = i + 1;
        } else if (kind == kBreak && column > kWrapColumn) {
            // The line so far with this space or LF (unless an escape came
            // right before it), one LF, then the next line without its
            // leading spaces and LFs.
            if (i > pending) appendGrowing(out, bytes + pending, i + 1 - pending);
            if (out.lastChar() != '\n') appendGrowing(out, "\n", 1);
            int32_t next = i + 1;
            while (next < n && (bytes[next] == ' ' || bytes[next] == '\n')) ++next;
            pending = next;
            i = next;
            column = 1;
            continue;
        }
        ++column;
        ++i;
    }
    appendGrowing(out, bytes + pending, n - pending);
}
}  // namespace

void writeStartTag(const TreeNode* node, StringBuffer& out) {
    put(out, "<");
    putTag(node, out);
    putAttributes(node->attributes(), out);
    put(out, ">");
}

void writeContent(const TreeNode* node, StringBuffer& out) {
    int32_t n = node->contentLength();
    if (n == 0) return;
    const char* bytes = node->getContent();
    if (node->isCdata()) {
        reserveGrowing(out, n + 12);
        put(out, "<![CDATA[");
        // A "]]>" inside the content would end the section early and leave
        // the rest as markup: close the section between "]]" and ">" and
        // open a new one, so a reader gets the same text back.
        int32_t start = 0;
        for (int32_t i = 0; i + 2 < n; ++i) {
            if (bytes[i] == ']' && bytes[i + 1] == ']' && bytes[i + 2] == '>') {
                appendGrowing(out, bytes + start, i + 2 - start);
                put(out, "]]><![CDATA[");
                start = i + 2;
            }
        }
        appendGrowing(out, bytes + start, n - start);
        put(out, "]]>");
        return;
    }
    writeWrapped(bytes, n, out);
}

void writeEndTag(const TreeNode* node, StringBuffer& out) {
    put(out, "</");
    putTag(node, out);
    put(out, ">\n");
}

// Depth-first with an explicit stack of (node, next child to write).
void writeXml(const TreeNode* node, StringBuffer& out) {
    if (!node) return;
    std::vector<std::pair<const TreeNode*, int32_t>> stack;
    auto open = [&out, &stack](const TreeNode* n) {
        writePrologue(n, out);
        writeStartTag(n, out);
        writeContent(n, out);
        stack.emplace_back(n, 0);
    };
    open(node);
    while (!stack.empty()) {
        auto& top = stack.back();
        const TreeNode* parent = top.first;
        if (top.second < parent->NumChildren()) {
            const TreeNode* child = parent->childAt(top.second++);
            open(child);
        } else {
            writeEndTag(parent, out);
            stack.pop_back();
        }
    }
}
