#include "xml/xml_parser.h"

#include <memory>
#include <string>
#include <vector>

#include "log/log_base.h"
#include "sys/common_strings.h"
#include "sys/file_sys.h"
#include "sys/os_services.h"
#include "sys/progress_monitor.h"
#include "sys/small_copy.h"
#include "xml/attribute_set.h"
#include "xml/geometric_append.h"
#include "xml/markup_scan.h"
#include "xml/parse_engine.h"
#include "xml/tree_node.h"

namespace {
// Where names and values end (the end of the text always ends them).
constexpr ByteSet kDeclNameStop{" \t\r\n/>", true};
constexpr ByteSet kDeclAttrNameStop{" \t\r\n=?>", true};
constexpr ByteSet kDeclValueStop{"\"'\r\n>", true};

inline bool isWhitespace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool containsByte(const char* bytes, int32_t n, char c) {
    return n > 0 && std::memchr(bytes, c, static_cast<size_t>(n)) != nullptr;
}

// A growable array for per-element scratch data: keeps its storage from
// element to element and leaves what it hands out uninitialised.
template <typename T>
class Scratch {
  public:
    void clear() { m_size = 0; }
    // Room for n more, at the end; the caller fills it.
    T* extend(size_t n) {
        if (m_size + n > m_capacity) grow(m_size + n);
        T* at = m_data.get() + m_size;
        m_size += n;
        return at;
    }
    void truncate(size_t n) { m_size = n; }
    const T* data() const { return m_data.get(); }
    T* data() { return m_data.get(); }
    size_t size() const { return m_size; }

  private:
    void grow(size_t needed) {
        size_t capacity = m_capacity * 2 > needed ? m_capacity * 2 : needed;
        if (capacity < 64) capacity = 64;
        std::unique_ptr<T[]> fresh(new T[capacity]);
        if (m_size) std::memcpy(fresh.get(), m_data.get(), m_size * sizeof(T));
        m_data = std::move(fresh);
        m_capacity = capacity;
    }

    std::unique_ptr<T[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Decodes &lt; &gt; &quot; and &amp; in place, one level only (&amp;lt;
// gives &lt;); returns the new length. No reference overlaps another and
// none is made of the bytes the others decode to, so one left-to-right pass
// gives what decoding the four in turn would.
int32_t decodeReferences(char* bytes, int32_t n) {
    char* amp = static_cast<char*>(std::memchr(bytes, '&', static_cast<size_t>(n)));
    if (!amp) return n;
    const char* end = bytes + n;
    const char* r = amp;
    char* w = amp;
    // r is at an '&': decode it or keep it, then move the plain run up to
    // the next '&' in one piece.
    while (r < end) {
        ptrdiff_t left = end - r;
        if (left >= 4 && r[2] == 't' && r[3] == ';' && (r[1] == 'l' || r[1] == 'g')) {
            *w++ = r[1] == 'l' ? '<' : '>';
            r += 4;
        } else if (left >= 6 && std::memcmp(r, "&quot;", 6) == 0) {
            *w++ = '"';
            r += 6;
        } else if (left >= 5 && std::memcmp(r, "&amp;", 5) == 0) {
            *w++ = '&';
            r += 5;
        } else {
            *w++ = *r++;
        }
        const char* next =
            static_cast<const char*>(std::memchr(r, '&', static_cast<size_t>(end - r)));
        if (!next) next = end;
        std::memmove(w, r, static_cast<size_t>(next - r));
        w += next - r;
        r = next;
    }
    return static_cast<int32_t>(w - bytes);
}

void decodeReferences(StringBuffer& text) {
    text.setLength(decodeReferences(text.data(), text.getSize()));
}

// Removes every byte c from text.
void removeAll(StringBuffer& text, char c) {
    if (containsByte(text.getString(), text.getSize(), c)) text.removeChar(c);
}

// The tags of one parse: each distinct tag is interned once, and the nodes
// that carry it are counted here and handed to the registry in one step
// (settle). The cache holds one use of each tag meanwhile, so that no other
// thread can make the registry drop it. Until settle() runs, no node made
// with a tag from the cache may be deleted. Documents use few distinct
// tags; past kMaxTags of them the others go to the registry one by one, so
// that a document of millions of distinct names is not kept twice.
class TagCache {
  public:
    TagCache() = default;
    TagCache(const TagCache&) = delete;
    TagCache& operator=(const TagCache&) = delete;
    ~TagCache() { settle(); }

    // The registry copy of the n bytes, with one use counted for the caller.
    const char* take(const char* bytes, int32_t n) {
        // A document repeats a few tags: one seen lately needs no hash.
        Recent* recent = n > 0 ? &m_recent[recentIndex(bytes, n)] : nullptr;
        if (recent && recent->length == n && recent->own &&
            sameBytes(recent->own, bytes, static_cast<size_t>(n))) {
            ++m_slots[recent->slot].uses;
            return recent->own;
        }
        uint32_t hash = CommonStrings::hashBytes(bytes, static_cast<size_t>(n));
        if (m_slots.empty()) m_slots.resize(64);
        size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        for (;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (!slot.own) break;
            if (slot.hash == hash && slot.length == n &&
                sameBytes(slot.own, bytes, static_cast<size_t>(n))) {
                ++slot.uses;
                if (recent) *recent = Recent{slot.own, n, at};
                return slot.own;
            }
        }
        if (m_size >= kMaxTags) return CommonStrings::instance().internBytes(bytes, n);
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
            mask = m_slots.size() - 1;
            for (at = hash & mask; m_slots[at].own; at = (at + 1) & mask) {
            }
        }
        // The cache's own use, then the caller's.
        const char* own = CommonStrings::instance().internBytes(bytes, n);
        m_slots[at] = Slot{own, hash, n, 1};
        ++m_size;
        if (recent) *recent = Recent{own, n, at};
        return own;
    }

    // Gives the registry the uses counted here and drops the cache's own.
    // Allocates nothing, so that it also runs while memory has run out.
    void settle() {
        if (m_size == 0) return;
        for (const Slot& slot : m_slots) {
            if (!slot.own) continue;
            const int32_t delta = slot.uses - 1;
            CommonStrings::instance().addUsers(&slot.own, &delta, 1);
        }
        m_slots.clear();
        m_size = 0;
        forgetRecent();
    }

    // Takes back a use handed out by take() that no node received (making
    // the node failed).
    void dropUse(const char* own) {
        if (Slot* slot = find(own)) {
            --slot->uses;
        } else {
            CommonStrings::instance().release(own);
        }
    }

  private:
    struct Slot {
        const char* own = nullptr;
        uint32_t hash = 0;
        int32_t length = 0;
        int32_t uses = 0;
    };

    Slot* find(const char* own) {
        if (m_size == 0) return nullptr;
        const size_t n = std::strlen(own);
        const size_t mask = m_slots.size() - 1;
        for (size_t at = CommonStrings::hashBytes(own, n) & mask; m_slots[at].own;
             at = (at + 1) & mask) {
            if (m_slots[at].own == own) return &m_slots[at];
        }
        return nullptr;
    }

    // Slot positions move when the table grows or is emptied.
    void forgetRecent() {
        for (Recent& r : m_recent) r = Recent{};
    }
    static size_t recentIndex(const char* bytes, int32_t n) {
        const unsigned first = static_cast<unsigned char>(bytes[0]);
        const unsigned last = static_cast<unsigned char>(bytes[n - 1]);
        return (static_cast<unsigned>(n) + first * 7u + last * 13u) % kRecent;
    }

    void grow() {
        forgetRecent();
        std::vector<Slot> fresh(m_slots.size() * 2);
        size_t mask = fresh.size() - 1;
        for (const Slot& slot : m_slots) {
            if (!slot.own) continue;
            size_t at = slot.hash & mask;
            while (fresh[at].own) at = (at + 1) & mask;
            fresh[at] = slot;
        }
        m_slots.swap(fresh);
    }

    // Tag names are short: compared without a library call.
    static bool sameBytes(const char* a, const char* b, size_t n) {
        if (n > 16) return std::memcmp(a, b, n) == 0;
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }

    static constexpr size_t kMaxTags = 4096;
    std::vector<Slot> m_slots;  // a power of two of them, at most half in use
    size_t m_size = 0;
    // Tags taken lately and where their slots are.
    struct Recent {
        const char* own = nullptr;
        int32_t length = 0;
        size_t slot = 0;
    };
    static constexpr size_t kRecent = 8;
    Recent m_recent[kRecent];
};

// One run of the main loop over an engine's text. It owns everything it has
// built until finish() hands the root over, so that an exception (out of
// memory) part-way frees it all.
class XmlParser {
  public:
    XmlParser(ParseEngine& engine, LogBase* log, ProgressMonitor* monitor)
        : m_engine(engine), m_log(log), m_monitor(monitor) {}
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;
    ~XmlParser() {
        m_tags.settle();
        delete m_root;
        if (m_current) delete m_current->root();
        delete m_pendingDeclaration;
    }

    TreeNode* run();

  private:
    // Each step returns false when the parse must stop.
    void readText();
    void readCdata();
    bool readBang();
    void readQuestion();
    void readDeclaration();
    void readEndTag();
    bool readStartTag();
    // Reads the start tag's attributes, from p, into m_attrLengths and
    // m_attrText; returns where it stopped (at the '>' or the end).
    const unsigned char* readAttributes(const unsigned char* p, bool& empty);
    bool readRun(const char** text, int32_t* n, bool* hasReference);
    void addTextRun(const char* bytes, int32_t n);
    void close(TreeNode* element);
    void becomeRoot(TreeNode* top);
    TreeNode* finish();

    ParseEngine& m_engine;
    LogBase* m_log;
    ProgressMonitor* m_monitor;
    TreeNode* m_current = nullptr;
    TreeNode* m_root = nullptr;
    TreeNode* m_pendingDeclaration = nullptr;
    // The open element's first text run was read with its start tag.
    bool m_textRead = false;
    StringBuffer m_docType{static_cast<int32_t>(0)};
    // Scratch buffers, reused for every element.
    StringBuffer m_name;
    StringBuffer m_attrName;
    StringBuffer m_attrValue;
    // The attributes of the start tag being read: two lengths per attribute
    // and the bytes of names and values, made into the node's set at once.
    Scratch<int32_t> m_attrLengths;
    Scratch<char> m_attrText;
    TagCache m_tags;
    TreeNode::SerialSource m_serials;
    NodeBlocks m_blocks;
};

TreeNode* XmlParser::run() {
    if (m_monitor && m_engine.length() > 0)
        m_monitor->begin(static_cast<uint32_t>(m_engine.length()));
    while (m_engine.peek() != 0) {
        // Everything before the position has been copied into the tree.
        m_engine.discardConsumed();
        // 1. Text (or a CDATA section) of the open element; outside any
        // element everything up to the next '<' is ignored.
        if (m_textRead) {
            m_textRead = false;
        } else if (m_current) {
            readText();
        } else {
            m_engine.skipTo('<');
            m_engine.advance(1);
        }
        // 2. The construct after the '<'.
        unsigned char c = m_engine.peek();
        m_engine.skipWhitespace();
        if (m_engine.atEnd()) break;
        if (c == '!') {
            if (!readBang()) break;
        } else if (c == '?') {
            readQuestion();
        } else if (c == '/') {
            readEndTag();
        } else if (!readStartTag()) {
            break;
        }
    }
    return finish();
}

void XmlParser::readText() {
    const char* text;
    int32_t n;
    bool hasReference;
    if (!readRun(&text, &n, &hasReference)) {
        readCdata();
        return;
    }
    if (n > 0) addTextRun(text, n);
}

// A run becomes the content of an element without content, or is joined to
// its content with one space. References are decoded in the content itself.
void XmlParser::addTextRun(const char* bytes, int32_t n) {
    StringBuffer* content = m_current->contentIfAny();
    if (!content) {
        // The commonest case: one run, stored in a buffer of its size.
        content = StringBuffer::createSized(bytes, n, m_serials.objects.take());
        m_current->adoptContent(content);
        int32_t decoded = decodeReferences(content->data(), n);
        if (decoded != n) content->setLength(decoded);
        return;
    }
    if (!content->isEmpty()) appendGrowing(*content, " ", 1);
    int32_t at = content->getSize();
    appendGrowing(*content, bytes, n);
    int32_t decoded = decodeReferences(content->data() + at, n);
    if (decoded != n) content->setLength(at + decoded);
}

// The section's bytes go to the content unchanged, up to the first "]]>";
// whatever follows it before the next '<' is dropped.
void XmlParser::readCdata() {
    m_engine.advance(9);
    if (m_engine.captureUntilMarker("]]>", m_current->ContentBuffer())) m_engine.advance(3);
    m_current->setCdata(true);
    m_engine.skipTo('<');
    m_engine.advance(1);
}

// "<!": a comment (dropped), a document type declaration (kept whole, with
// its internal subset, in the document-type text) or anything else (skipped
// to its first '>').
bool XmlParser::readBang() {
    if (m_engine.startsWith("!--", 3)) {
        if (m_engine.skipPast("-->")) return true;
        if (m_log) m_log->logError("Unclosed comment");
        return false;
    }
    if (m_engine.startsWithNoCase("!DOCTYPE", 8)) {
        appendGrowing(m_docType, "<", 1);
        if (!m_engine.captureBalanced('<', '>', 1, m_docType) && m_log)
            m_log->logError("Failed to parse DTD");
        appendGrowing(m_docType, "\n", 1);
        return true;
    }
    m_engine.skipTo('>');
    m_engine.advance(1);
    return true;
}

// "<?": the XML declaration ("<?xml " in any case), or another processing
// instruction, kept from its "<?" through its "?>" in the document-type text.
void XmlParser::readQuestion() {
    if (m_engine.startsWithNoCase("xml ", 4, 1)) {
        m_engine.advance(1);
        readDeclaration();
        return;
    }
    appendGrowing(m_docType, "<", 1);
    if (!m_engine.captureThroughNoCase("?>", m_docType)) m_engine.advance(1);
    appendGrowing(m_docType, "\n", 1);
}

void XmlParser::readDeclaration() {
    m_name.clear();
    m_engine.captureUntilAny(kDeclNameStop, m_name);
    m_engine.skipWhitespace();
    m_engine.skipIf('/');
    TreeNode* declaration = new TreeNode(m_name.getString(), m_serials);
    delete m_pendingDeclaration;
    m_pendingDeclaration = declaration;
    m_engine.skipWhitespace();
    while (!m_engine.atEnd() && m_engine.peek() != '>') {
        m_attrName.clear();
        m_engine.captureUntilAny(kDeclAttrNameStop, m_attrName);
        removeAll(m_attrName, '"');
        m_engine.skipWhitespace();
        m_attrValue.clear();
        if (m_engine.skipIf('=')) {
            m_engine.skipWhitespace();
            m_engine.skipIf('"');
            m_engine.skipIf('\'');
            m_engine.captureUntilAny(kDeclValueStop, m_attrValue);
            removeAll(m_attrValue, '"');
            decodeReferences(m_attrValue);
            m_engine.skipIf('"');
            m_engine.skipIf('\'');
        }
        if (!m_attrName.isEmpty()) {
            declaration->attributeSet().addBytes(m_attrName.getString(), m_attrName.getSize(),
                                                 m_attrValue.getString(), m_attrValue.getSize());
        }
        m_engine.skipWhitespace();
        if (m_engine.skipIf('?')) m_engine.skipWhitespace();
    }
    m_engine.advance(1);
}

// The name in an end tag is not looked at: it closes the open element.
void XmlParser::readEndTag() {
    if (m_monitor) m_monitor->setPosition(static_cast<uint32_t>(m_engine.position()));
    const unsigned char* end = m_engine.endOfText();
    const unsigned char* p = markup::findEither(m_engine.cursor(), end, '>', '<');
    if (p == end || *p == '>') {
        m_engine.moveTo(p < end ? p + 1 : p);
    } else {
        m_engine.moveTo(p);
        if (m_log) {
            m_log->logError("Error in closing tag");
            if (m_current) m_log->logData("error_tag", m_current->getTag());
        }
    }
    if (m_current) close(m_current);
}

bool XmlParser::readStartTag() {
    using namespace markup;
    const unsigned char* p = m_engine.cursor();
    const unsigned char* nameStart = p;
    p = scanTo(p, kEndsTagName | kLessThan);
    const bool dropped = *p == '<';
    if (dropped) p = scanTo(p, kEndsTagName);
    if (*p == 0) {
        m_engine.moveTo(p);
        return false;
    }
    const char* name = reinterpret_cast<const char*>(nameStart);
    int32_t nameLen = static_cast<int32_t>(p - nameStart);
    if (dropped) {
        m_name.clear();
        m_name.appendBytes(name, nameLen);
        m_name.removeChar('<');
        name = m_name.getString();
        nameLen = m_name.getSize();
    }
    p = skipSpace(p);
    bool empty = false;
    if (*p == '/') {
        empty = true;
        p = skipSpace(p + 1);
    }
    p = readAttributes(p, empty);
    if (*p) ++p;  // the '>'
    m_engine.moveTo(p);

    // The element's first text run is read here rather than by the next round
    // of the main loop, so that a short one is made with the node, in one block.
    const char* text = nullptr;
    int32_t textLen = 0;
    bool textHasReference = false;
    if (!empty) m_textRead = readRun(&text, &textLen, &textHasReference);

    TreeNode::PooledTag tag{nameLen > 0 ? m_tags.take(name, nameLen) : nullptr};
    TreeNode* made = nullptr;
    try {
        made = TreeNode::createParsed(tag, m_attrLengths.data(),
                                      static_cast<int32_t>(m_attrLengths.size() / 2),
                                      m_attrText.data(), static_cast<int32_t>(m_attrText.size()),
                                      text, textLen, m_serials, m_blocks);
    } catch (...) {
        if (tag.own) m_tags.dropUse(tag.own);
        throw;
    }
    std::unique_ptr<TreeNode> fresh(made);
    if (textHasReference) {
        StringBuffer* content = fresh->contentIfAny();
        int32_t decoded = decodeReferences(content->data(), textLen);
        if (decoded != textLen) content->setLength(decoded);
    }
    if (m_current) {
        try {
            m_current->AddChild(fresh.get(), &m_blocks);
        } catch (...) {
            // The node gives its tag back to the registry as it goes: the
            // registry must hold the uses counted here first.
            m_tags.settle();
            throw;
        }
    }
    // Owned from here by the open tree, which the destructor frees through m_current.
    TreeNode* node = fresh.release();
    m_current = node;
    if (empty) close(node);
    return true;
}

// Skips whitespace; false when a CDATA section follows (the position is at
// it); else the run up to the next '<' with its trailing whitespace removed,
// whether it holds an '&', and the position past that '<'.
bool XmlParser::readRun(const char** text, int32_t* n, bool* hasReference) {
    const unsigned char* end = m_engine.endOfText();
    const unsigned char* p = markup::skipSpaceRun(m_engine.cursor(), end);
    if (*p == '<') {
        if (p[1] == '!' && end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            m_engine.moveTo(p);
            return false;
        }
        // No text: markup follows at once (the commonest case between elements).
        m_engine.moveTo(p + 1);
        *text = reinterpret_cast<const char*>(p);
        *n = 0;
        *hasReference = false;
        return true;
    }
    const unsigned char* start = p;
    p = markup::findMarkup(p, end, hasReference);
    const unsigned char* last = p;
    while (last > start && isWhitespace(last[-1])) --last;
    m_engine.moveTo(p < end ? p + 1 : p);
    *text = reinterpret_cast<const char*>(start);
    *n = static_cast<int32_t>(last - start);
    return true;
}

const unsigned char* XmlParser::readAttributes(const unsigned char* p, bool& empty) {
    using namespace markup;
    m_attrLengths.clear();
    m_attrText.clear();
    while (*p && *p != '>') {
        const unsigned char* nameStart = p;
        p = scanTo(p, kEndsAttrName | kDroppedFromName);
        const bool dropped = is(*p, kDroppedFromName);
        if (dropped) p = scanTo(p, kEndsAttrName);
        const char* name = reinterpret_cast<const char*>(nameStart);
        int32_t nameLen = static_cast<int32_t>(p - nameStart);
        if (dropped) {
            m_attrName.clear();
            m_attrName.appendBytes(name, nameLen);
            m_attrName.removeChar('"');
            m_attrName.removeChar('\'');
            m_attrName.removeChar('<');
            name = m_attrName.getString();
            nameLen = m_attrName.getSize();
        }
        p = skipSpace(p);

        const unsigned char* value = p;
        int32_t valueLen = 0;
        bool hasReference = false;
        if (*p == '=') {
            p = skipSpace(p + 1);
            const unsigned char quote = *p;
            const uint16_t stop = quote == '"'    ? kEndsDoubleQuoted
                                  : quote == '\'' ? kEndsSingleQuoted
                                                  : kEndsUnquoted;
            if (quote == '"' || quote == '\'') ++p;
            value = p;
            p = scanTo(p, stop | kAmpersand);
            if (*p == '&') {
                hasReference = true;
                p = scanTo(p, stop);
            }
            valueLen = static_cast<int32_t>(p - value);
            if (*p == '"' || *p == '\'') ++p;
        }
        if (nameLen > 0) {
            char* at =
                m_attrText.extend(static_cast<size_t>(nameLen) + static_cast<size_t>(valueLen));
            copyBytes(at, name, static_cast<size_t>(nameLen));
            copyBytes(at + nameLen, value, static_cast<size_t>(valueLen));
            if (hasReference) {
                int32_t decoded = decodeReferences(at + nameLen, valueLen);
                m_attrText.truncate(m_attrText.size() - static_cast<size_t>(valueLen - decoded));
                valueLen = decoded;
            }
            int32_t* lengths = m_attrLengths.extend(2);
            lengths[0] = nameLen;
            lengths[1] = valueLen;
        }

        p = skipSpace(p);
        if (*p == '/') {
            empty = true;
            p = skipSpace(p + 1);
        }
    }
    return p;
}

// Closing an element opens its parent again; a top-level element becomes the
// root, replacing (and deleting) any earlier one.
void XmlParser::close(TreeNode* element) {
    if (TreeNode* parent = element->parent()) {
        m_current = parent;
        return;
    }
    becomeRoot(element);
}

void XmlParser::becomeRoot(TreeNode* top) {
    if (m_pendingDeclaration) {
        top->setDeclarationNode(m_pendingDeclaration);
        m_pendingDeclaration = nullptr;
    }
    if (!m_docType.isEmpty()) top->SetDocTypeText(m_docType.getString());
    m_current = nullptr;
    TreeNode* earlier = m_root;
    m_root = top;
    if (earlier) {
        m_tags.settle();
        delete earlier;
    }
}

// An unfinished document gives the elements read so far, unless a finished
// top-level element came before them.
TreeNode* XmlParser::finish() {
    if (m_current) {
        TreeNode* top = m_current->root();
        if (!m_root) {
            becomeRoot(top);
        } else {
            m_current = nullptr;
            m_tags.settle();
            delete top;
        }
    }
    // The tree goes to the caller, who may delete it at once.
    m_tags.settle();
    if (m_monitor && m_engine.length() > 0) m_monitor->finish();
    TreeNode* root = m_root;
    m_root = nullptr;
    return root;
}
}  // namespace

TreeNode* parseXml(ParseEngine& engine, LogBase* log, ProgressMonitor* monitor) {
    XmlParser parser(engine, log, monitor);
    return parser.run();
}

// The text is scanned where it is: it is NUL-terminated and stays unchanged
// for the whole parse, so it needs no copy.
TreeNode* parseText(const StringBuffer& text, ProgressMonitor* monitor) {
    ParseEngine engine;
    engine.restartOn(text);
    return parseXml(engine, nullptr, monitor);
}

TreeNode* parseTextOnce(StringBuffer& text, ProgressMonitor* monitor) {
    TreeNode* root;
    {
        ParseEngine engine;
        engine.restartOnDisposable(text);
        root = parseXml(engine, nullptr, monitor);
    }
    text.clear();  // what it held may read as zeros now
    return root;
}

TreeNode* parseBytes(const void* bytes, int32_t count, ProgressMonitor* monitor) {
    ParseEngine engine;
    if (bytes && count > 0) engine.text().appendBytes(bytes, count);
    engine.restart();
    return parseXml(engine, nullptr, monitor);
}

namespace {
// Where parseFile reads a file: a small one into the engine's own text (a
// heap block, which the next load finds warm), a large one into a block of
// its own from the system, so that filling it costs few page faults. A very
// large one goes to the heap again (which maps it fresh anyway): large pages
// for hundreds of megabytes were measured to cost more than they saved once
// the process had churned much memory.
class FileText {
  public:
    explicit FileText(ParseEngine& engine) : m_engine(engine) {}
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText() {
        if (m_bulk) osFreeBulk(m_bulk, m_bulkSize);
    }

    static char* reserve(void* self, int64_t size) {
        FileText& text = *static_cast<FileText*>(self);
        const size_t needed = static_cast<size_t>(size) + 1;
        if (needed >= kOsLargePage && needed <= kMostInLargePages) {
            if (void* block = osAllocateBulk(needed)) {
                text.m_bulk = static_cast<char*>(block);
                text.m_bulkSize = needed;
                return text.m_bulk;
            }
        }
        StringBuffer& own = text.m_engine.text();
        own.ensureCapacity(static_cast<int32_t>(size) + 1);
        return own.data();
    }

    // Puts the n bytes read before the engine, read once.
    void startEngine(int32_t n, bool removeControl) {
        if (m_bulk) {
            if (removeControl) n = StringBuffer::removeControlChars(m_bulk, n);
            m_engine.restartOnDisposableBulk(m_bulk, n);
            return;
        }
        StringBuffer& own = m_engine.text();
        own.setLength(n);
        if (removeControl) own.removeControlChars();
        m_engine.restart();
        m_engine.readOnce();
    }

  private:
    static constexpr size_t kMostInLargePages = size_t{32} << 20;
    ParseEngine& m_engine;
    char* m_bulk = nullptr;
    size_t m_bulkSize = 0;
};
}  // namespace

TreeNode* parseFile(const char* path, LogBase* log, bool removeControl, ProgressMonitor* monitor) {
    ParseEngine engine;
    FileText text(engine);
    const int64_t n = FileSys::readWholeFile(path, static_cast<int64_t>(INT32_MAX) - 1, log,
                                             FileText::reserve, &text);
    if (n < 0) {
        if (log) log->logError("Failed to initialize parse engine.");
        return nullptr;
    }
    text.startEngine(static_cast<int32_t>(n), removeControl);
    return parseXml(engine, log, monitor);
}

bool getDeclarationAttr(const TreeNode* node, const char* name, StringBuffer& out) {
    out.clear();
    if (!node) return false;
    const TreeNode* declaration = node->root()->declarationNode();
    return declaration && declaration->getAttrValue(name, out);
}

void setDeclarationAttr(TreeNode* node, const char* name, const char* value) {
    if (!node) return;
    TreeNode* root = node->root();
    TreeNode* declaration = root->declarationNode();
    if (!declaration) {
        std::unique_ptr<TreeNode> fresh(new TreeNode("xml", nullptr));
        fresh->addAttribute("version", "1.0");
        root->setDeclarationNode(fresh.get());
        declaration = fresh.release();
    }
    declaration->removeAttribute(name);
    declaration->addAttribute(name, value);
}

void setDeclarationEncoding(TreeNode* node, const char* value) {
    setDeclarationAttr(node, "encoding", value);
    // XML fixes the order version, encoding, standalone: a standalone that
    // the new encoding would now follow moves behind it.
    StringBuffer standalone;
    if (getDeclarationAttr(node, "standalone", standalone))
        setDeclarationAttr(node, "standalone", standalone.getString());
}
