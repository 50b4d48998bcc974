#include "xml/tree_node.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sys/common_strings.h"
#include "sys/ext_ptr_array.h"
#include "sys/os_mutex.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/tree_search.h"

namespace {
// Node serial numbers: separate from the object serial counter, first node 100.
std::atomic<uint32_t> g_nextNodeSerial{100};

// Live nodes are counted per thread, so that making and deleting a node costs
// a plain add to the thread's own counter rather than a locked instruction on
// a shared one; reading sums every counter. A counter is never freed: when
// its thread ends it keeps its count and is handed to the next new thread.
struct LiveCounter {
    std::atomic<int64_t> count{0};
    bool inUse = false;  // guarded by g_counterLock
    LiveCounter* next = nullptr;
};
OsMutex g_counterLock;
LiveCounter* g_counters = nullptr;
// Nodes made or deleted by a thread after its counter was handed back (by
// the destructors of other per-thread objects at its end).
std::atomic<int64_t> g_lateLiveNodes{0};
thread_local LiveCounter* t_liveCounter = nullptr;
thread_local bool t_liveCounterGone = false;

struct LiveCounterOwner {
    ~LiveCounterOwner() {
        std::lock_guard<OsMutex> lock(g_counterLock);
        if (t_liveCounter) t_liveCounter->inUse = false;
        t_liveCounter = nullptr;
        t_liveCounterGone = true;
    }
};
thread_local LiveCounterOwner t_liveCounterOwner;

void countLiveSlow(int64_t delta) {
    if (t_liveCounterGone) {
        g_lateLiveNodes.fetch_add(delta, std::memory_order_relaxed);
        return;
    }
    LiveCounter* counter;
    {
        std::lock_guard<OsMutex> lock(g_counterLock);
        for (counter = g_counters; counter && counter->inUse; counter = counter->next) {
        }
        if (!counter) {
            counter = new LiveCounter;
            counter->next = g_counters;
            g_counters = counter;
        }
        counter->inUse = true;
    }
    // Registers the owner, whose destructor hands the counter back.
    (void)&t_liveCounterOwner;
    t_liveCounter = counter;
    counter->count.fetch_add(delta, std::memory_order_relaxed);
}

// Only this thread writes its counter: a relaxed load and store suffice.
inline void countLive(int64_t delta) {
    if (LiveCounter* counter = t_liveCounter) {
        counter->count.store(counter->count.load(std::memory_order_relaxed) + delta,
                             std::memory_order_relaxed);
        return;
    }
    countLiveSlow(delta);
}

bool tagEquals(const TreeNode* node, const char* tag) {
    return std::strcmp(node->getTag(), tag ? tag : "") == 0;
}

// Counts the changes of any node's tag, so that an answer about children of
// one tag is known to be out of date.
std::atomic<uint32_t> g_tagEpoch{0};
inline void tagsChanged() {
    g_tagEpoch.fetch_add(1, std::memory_order_relaxed);
}

// A kept answer of NthChildWithTag: the n-th child with the tag is at index,
// for the parent as it was (its serial, its tree's serial and shape count,
// the tag count). The parent's address is only compared, never followed.
struct CursorKey {
    const void* parent;
    uint32_t serial;
    uint32_t treeSerial;
    uint32_t shapeVersion;
    uint32_t tagEpoch;
    bool operator==(const CursorKey& o) const {
        return parent == o.parent && serial == o.serial && treeSerial == o.treeSerial &&
               shapeVersion == o.shapeVersion && tagEpoch == o.tagEpoch;
    }
};
struct NthCursor {
    CursorKey key{};
    std::string tag;
    int32_t n = -1;
    int32_t index = -1;
};
constexpr int kNthCursors = 4;
thread_local NthCursor t_nthCursors[kNthCursors];
thread_local int t_nthNext = 0;

// The kept answer for key and tag, or a fresh slot (index -1) that takes it.
NthCursor* findCursor(const CursorKey& key, const char* tag) {
    for (NthCursor& c : t_nthCursors) {
        if (c.key == key && c.tag == tag) return &c;
    }
    NthCursor& c = t_nthCursors[t_nthNext];
    t_nthNext = (t_nthNext + 1) % kNthCursors;
    c.key = key;
    c.tag = tag;
    c.n = -1;
    c.index = -1;
    return &c;
}
}  // namespace

void TreeNode::countMade(int64_t n) {
    if (n != 0) countLive(n);
}

int64_t TreeNode::liveNodeCount() {
    std::lock_guard<OsMutex> lock(g_counterLock);
    int64_t sum = g_lateLiveNodes.load(std::memory_order_relaxed);
    for (const LiveCounter* counter = g_counters; counter; counter = counter->next)
        sum += counter->count.load(std::memory_order_relaxed);
    return sum;
}

std::atomic<uint32_t>& TreeNode::serialCounter() {
    return g_nextNodeSerial;
}

TreeNode::TreeNode(const char* tag, SerialSource& serials)
    : OrvalexObject(serials.objects.take()),
      m_serial(serials.nodes.take()),
      m_contentInline(0),
      m_attributesInline(0),
      m_hasPrologue(0) {
    if (tag && *tag) m_tag = CommonStrings::instance().intern(tag);
    ++serials.made;
}

TreeNode::TreeNode(const char* tag, const char* content)
    : m_serial(g_nextNodeSerial.fetch_add(1, std::memory_order_relaxed)),
      m_contentInline(0),
      m_attributesInline(0),
      m_hasPrologue(0) {
    if (tag && *tag) m_tag = CommonStrings::instance().intern(tag);
    if (content && *content) {
        try {
            m_content = new StringBuffer(content);
        } catch (...) {
            if (m_tag) CommonStrings::instance().releaseOwn(m_tag);
            throw;
        }
    }
    countLive(1);
}

TreeNode::TreeNode(PooledTag tag, SerialSource& serials)
    : OrvalexObject(serials.objects.take()),
      m_tag(tag.own),
      m_serial(serials.nodes.take()),
      m_contentInline(0),
      m_attributesInline(0),
      m_hasPrologue(0) {
    ++serials.made;
}

namespace {
// The declaration nodes and document-type texts of the nodes that have them
// (roots, nearly always), by node. A node's flag says whether it has an
// entry, so that the others never look here.
struct PrologueTable {
    OsMutex lock;
    std::unordered_map<const TreeNode*, TreeNode::Prologue> entries;
};

PrologueTable& prologues() {
    static PrologueTable* table =
        new PrologueTable();  // never destroyed: nodes may outlive statics
    return *table;
}
}  // namespace

TreeNode::Prologue TreeNode::prologueOf(const TreeNode* node) {
    PrologueTable& t = prologues();
    std::lock_guard<OsMutex> hold(t.lock);
    auto it = t.entries.find(node);
    return it == t.entries.end() ? Prologue{} : it->second;
}

bool TreeNode::setPrologue(const TreeNode* node, const Prologue& prologue) {
    PrologueTable& t = prologues();
    std::lock_guard<OsMutex> hold(t.lock);
    if (!prologue.declaration && !prologue.docType) {
        t.entries.erase(node);
        return false;
    }
    t.entries[node] = prologue;
    return true;
}

TreeNode::Prologue TreeNode::takePrologue(const TreeNode* node) {
    PrologueTable& t = prologues();
    std::lock_guard<OsMutex> hold(t.lock);
    auto it = t.entries.find(node);
    if (it == t.entries.end()) return Prologue{};
    Prologue taken = it->second;
    t.entries.erase(it);
    return taken;
}

namespace {
// Texts up to this long share the node's allocation; a longer one is as
// likely to be replaced or grown as kept, and gets a block of its own.
constexpr int32_t kInlineContentLimit = 256;
}  // namespace

namespace {
constexpr size_t roundUp8(size_t n) {
    return (n + 7) & ~static_cast<size_t>(7);
}

// A node block not yet taken by its node goes back to NodeBlocks.
struct BlockFree {
    void operator()(char* block) const { NodeBlocks::freeBlock(block); }
};

// A children array in a node block with its first slots: a parse cuts it
// from its chunks next to the nodes, so that it costs no heap allocation and
// goes back with them. It is deleted as any array (its slots move to a block
// of their own once it grows).
class BlockChildArray final : public ExtPtrArray {
  public:
    static constexpr int32_t kCapacity = 15;
    static constexpr int32_t kGrowth = 15;
    static ExtPtrArray* create(NodeBlocks* blocks) {
        constexpr size_t size = sizeof(BlockChildArray) + sizeof(void*) * kCapacity;
        void* memory = blocks ? blocks->allocate(size) : NodeBlocks::allocateSingle(size);
        void** slots =
            reinterpret_cast<void**>(static_cast<char*>(memory) + sizeof(BlockChildArray));
        return ::new (memory) BlockChildArray(slots);
    }
    static void operator delete(void* p) { NodeBlocks::freeBlock(p); }

  private:
    explicit BlockChildArray(void** slots) : ExtPtrArray(slots, kCapacity, kGrowth) {}
};
}  // namespace

TreeNode* TreeNode::createParsed(PooledTag tag, const int32_t* attrLengths, int32_t attrCount,
                                 const char* attrText, int32_t attrTextLength, const char* bytes,
                                 int32_t n, SerialSource& serials, NodeBlocks& blocks) {
    // Layout: the node, the attribute set with its block, the content with its bytes.
    size_t attrBytes =
        attrCount > 0 ? roundUp8(AttributeSet::sizeFor(attrCount, attrTextLength)) : 0;
    bool contentInline = n > 0 && n <= kInlineContentLimit;
    size_t contentBytes = contentInline ? sizeof(StringBuffer) + static_cast<size_t>(n) + 1 : 0;
    std::unique_ptr<StringBuffer> longContent(
        n > kInlineContentLimit ? StringBuffer::createSized(bytes, n, serials.objects.take())
                                : nullptr);
    std::unique_ptr<char, BlockFree> block(
        static_cast<char*>(blocks.allocate(sizeof(TreeNode) + attrBytes + contentBytes)));
    char* memory = block.get();
    TreeNode* node = ::new (memory) TreeNode(tag, serials);
    block.release();  // the node's own block from here on
    char* after = memory + sizeof(TreeNode);
    if (attrBytes) {
        node->m_attributes =
            AttributeSet::placeFrom(after, attrLengths, attrCount, attrText, attrTextLength);
        node->m_attributesInline = 1;
    }
    if (contentInline) {
        node->m_content =
            StringBuffer::placeSized(after + attrBytes, bytes, n, serials.objects.take());
        node->m_contentInline = 1;
    } else {
        node->m_content = longContent.release();
    }
    return node;
}

void TreeNode::dropAttributes() {
    if (m_attributesInline) {
        m_attributes->~AttributeSet();
        m_attributesInline = 0;
    } else {
        delete m_attributes;
    }
    m_attributes = nullptr;
}

void TreeNode::moveOutOfBlock() {
    if (m_contentInline) {
        StringBuffer* copy =
            StringBuffer::createSized(m_content->getString(), m_content->getSize());
        dropContent();
        m_content = copy;
    }
    if (m_attributesInline) {
        AttributeSet* copy = m_attributes->clone();
        dropAttributes();
        m_attributes = copy;
    }
}

void TreeNode::dropContent() {
    if (m_contentInline) {
        m_content->~StringBuffer();
        m_contentInline = 0;
    } else {
        delete m_content;
    }
    m_content = nullptr;
}

TreeNode::~TreeNode() {
    if (!m_parent) TreeSearch::forgetTree(this);
    if (m_tag) CommonStrings::instance().releaseOwn(m_tag);
    dropContent();
    dropAttributes();
    deleteChildren();
    dropPrologue();
    if (m_tree && --m_tree->nodes == 0) delete m_tree;
    countLive(-1);
}

namespace {
// Tag uses given back together while a subtree goes: one registry lock for
// many nodes (a document has few distinct tags) rather than one per node.
class TagReturns {
  public:
    TagReturns() = default;
    TagReturns(const TagReturns&) = delete;
    TagReturns& operator=(const TagReturns&) = delete;
    ~TagReturns() { flush(); }
    void add(const char* tag) {
        if (!tag) return;
        if (m_count > 0 && m_tags[m_last] == tag) {
            --m_delta[m_last];
            return;
        }
        for (int i = 0; i < m_count; ++i) {
            if (m_tags[i] == tag) {
                --m_delta[i];
                m_last = i;
                return;
            }
        }
        if (m_count == kSlots) flush();
        m_tags[m_count] = tag;
        m_delta[m_count] = -1;
        m_last = m_count++;
    }
    void flush() {
        if (m_count > 0)
            CommonStrings::instance().addUsers(m_tags, m_delta, static_cast<size_t>(m_count));
        m_count = 0;
        m_last = 0;
    }

  private:
    static constexpr int kSlots = 32;
    const char* m_tags[kSlots];
    int32_t m_delta[kSlots];
    int m_count = 0;
    int m_last = 0;
};
}  // namespace

// Deletes the whole subtree below this node without recursion and without
// allocating: down through the first children to a node whose children are
// gone, delete it, on to its next sibling, and once the last sibling is gone
// back up to the parent, which has no children left. Nodes go in document
// order, the order a parse laid them out in memory; their tag uses and their
// blocks are given back in runs.
void TreeNode::deleteChildren() {
    if (!m_children && !m_firstChild) return;
    TagReturns tags;
    NodeBlocks::FreeRun blocks;
    int64_t gone = 0;
    TreeNode* node = this;
    for (;;) {
        while (TreeNode* first = node->firstChild()) node = first;
        if (node == this) break;
        TreeNode* next = node->m_next;
        TreeNode* up = node->m_parent;
        tags.add(node->m_tag);
        node->m_tag = nullptr;
        node->releaseParts();
        blocks.free(node);  // the node's life ends with its block
        ++gone;
        if (next) {
            node = next;
            continue;
        }
        // The last child of up is gone, and with it all of them. Every
        // children array is a node block (AddChild makes them so).
        if (ExtPtrArray* array = up->m_children) {
            array->~ExtPtrArray();
            blocks.free(array);
        }
        up->m_children = nullptr;
        up->m_firstChild = nullptr;
        node = up;
    }
    // A children array emptied before (all its children detached) is left.
    delete m_children;
    m_children = nullptr;
    // Every node below shared this node's record, which this node still counts.
    if (m_tree) m_tree->nodes -= gone;
    countLive(-gone);
}

// What the destructor frees for a node that goes with the subtree above it,
// whose children are gone already: the tree record and the live count are
// settled for all of them together, and no search can stop at a non-root.
void TreeNode::releaseParts() {
    dropContent();
    dropAttributes();
    delete m_children;  // an array emptied before
    dropPrologue();
}

void TreeNode::dropPrologue() {
    if (!m_hasPrologue) return;
    Prologue gone = takePrologue(this);
    m_hasPrologue = 0;
    delete gone.docType;
    delete gone.declaration;
}

// --- Node data ---------------------------------------------------------------

uint32_t TreeNode::tagEpoch() {
    return g_tagEpoch.load(std::memory_order_relaxed);
}

void TreeNode::SetTag(const char* text) {
    if (m_tag && text && std::strcmp(m_tag, text) == 0) return;
    const char* fresh = text ? CommonStrings::instance().intern(text) : nullptr;
    if (m_tag) CommonStrings::instance().releaseOwn(m_tag);
    m_tag = fresh;
    tagsChanged();
}

const char* TreeNode::getContent() const {
    return m_content ? m_content->getString() : "";
}

int32_t TreeNode::contentLength() const {
    return m_content ? m_content->getSize() : 0;
}

StringBuffer& TreeNode::ContentBuffer() {
    if (!m_content) m_content = new StringBuffer(static_cast<int32_t>(120));
    return *m_content;
}

void TreeNode::adoptContent(StringBuffer* content) {
    if (content == m_content) return;
    dropContent();
    m_content = content;
}

void TreeNode::SetContent(const char* text) {
    if (!text) {
        if (m_content) m_content->clear();
        return;
    }
    ContentBuffer().setString(text);
}

void TreeNode::SetContentBytes(const void* bytes, int32_t length) {
    if (!bytes) {
        if (m_content) m_content->clear();
        return;
    }
    StringBuffer& content = ContentBuffer();
    if (bytes >= content.getString() && bytes < content.getString() + content.capacity()) {
        StringBuffer copy(bytes, length);
        content.clear();
        content.appendBuffer(copy);
        return;
    }
    content.clear();
    content.appendBytes(bytes, length);
}

void TreeNode::AppendContent(const char* text) {
    if (!text || !*text) return;
    ContentBuffer().append(text);
}

bool TreeNode::HasContent() const {
    return m_content && !m_content->isEmpty();
}

// --- Children and navigation -----------------------------------------------

TreeNode* TreeNode::ChildWithTag(const char* tag) const {
    int32_t n = NumChildren();
    TreeNode* const* kids = childSlots();
    for (int32_t i = 0; i < n; ++i) {
        TreeNode* child = kids[i];
        if (tagEquals(child, tag)) return child;
    }
    return nullptr;
}

TreeNode* TreeNode::NthChildWithTag(const char* tag, int32_t n) const {
    if (n < 0) return nullptr;
    int32_t count = NumChildren();
    TreeNode* const* kids = childSlots();
    // Asking for the n-th, then the (n+1)-th, and so on, is the natural loop
    // over a parent's children of one tag: the last answers per thread are
    // kept, and a question about the same children and tag goes on from the
    // nearest one, forwards or backwards, while the children and every tag
    // stay as they were.
    const TreeNode* top = root();
    CursorKey key{this, m_serial, top->m_serial, top->m_shapeVersion,
                  g_tagEpoch.load(std::memory_order_relaxed)};
    NthCursor* cursor = findCursor(key, tag ? tag : "");
    int32_t i = 0;
    int32_t seen = 0;  // matches before position i
    if (cursor->index >= 0 && cursor->index < count) {
        if (n >= cursor->n) {
            i = cursor->index;
            seen = cursor->n;
        } else if (cursor->n - n <= n) {
            // Backwards from the kept match.
            int32_t want = cursor->n - n;
            for (int32_t j = cursor->index - 1; j >= 0; --j) {
                if (tagEquals(kids[j], tag) && --want == 0) {
                    cursor->n = n;
                    cursor->index = j;
                    return kids[j];
                }
            }
            return nullptr;
        }
    }
    for (; i < count; ++i) {
        TreeNode* child = kids[i];
        if (tagEquals(child, tag) && seen++ == n) {
            cursor->n = n;
            cursor->index = i;
            return child;
        }
    }
    return nullptr;
}

int32_t TreeNode::CountChildrenWithTag(const char* tag) const {
    int32_t found = 0;
    int32_t n = NumChildren();
    TreeNode* const* kids = childSlots();
    for (int32_t i = 0; i < n; ++i) {
        if (tagEquals(kids[i], tag)) ++found;
    }
    return found;
}

bool TreeNode::isSelfOrAncestorOf(const TreeNode* other) const {
    for (const TreeNode* p = other; p; p = p->m_parent) {
        if (p == this) return true;
    }
    return false;
}

// --- Attributes ----------------------------------------------------------------

void TreeNode::adoptAttributes(AttributeSet* attributes) {
    if (attributes == m_attributes) return;
    dropAttributes();
    m_attributes = attributes;
}

AttributeSet& TreeNode::attributeSet() {
    if (!m_attributes) m_attributes = new AttributeSet();
    return *m_attributes;
}

int32_t TreeNode::numAttributes() const {
    return m_attributes ? m_attributes->count() : 0;
}

bool TreeNode::getAttributeName(int32_t index, StringBuffer& out) const {
    if (!m_attributes) {
        out.clear();
        return false;
    }
    return m_attributes->nameAt(index, out);
}

bool TreeNode::getAttributeValue(int32_t index, StringBuffer& out) const {
    if (!m_attributes) {
        out.clear();
        return false;
    }
    return m_attributes->valueAt(index, out);
}

bool TreeNode::getAttrValue(const char* name, StringBuffer& out) const {
    if (!m_attributes) {
        out.clear();
        return false;
    }
    return m_attributes->valueOf(name, out);
}

bool TreeNode::hasAttribute(const char* name) const {
    return m_attributes && m_attributes->has(name);
}

bool TreeNode::hasAttrWithValue(const char* name, const char* value) const {
    return m_attributes && m_attributes->hasWithValue(name, value);
}

bool TreeNode::hasAttrMatching(const char* name, const char* pattern, bool caseSensitive) const {
    return m_attributes && m_attributes->hasMatching(name, pattern, caseSensitive);
}

void TreeNode::addAttribute(const char* name, const char* value) {
    if (!name || !*name) return;
    attributeSet().add(name, value);
}

void TreeNode::updateAttribute(const char* name, const char* value) {
    if (!name || !*name) return;
    attributeSet().update(name, value);
}

void TreeNode::removeAttribute(const char* name) {
    if (m_attributes) m_attributes->remove(name);
}

void TreeNode::removeAllAttributes() {
    if (m_attributes) m_attributes->removeAll();
}

// --- Declaration and document type -------------------------------------------

TreeNode* TreeNode::declarationNode() const {
    return m_hasPrologue ? prologueOf(this).declaration : nullptr;
}

StringBuffer* TreeNode::docTypeText() const {
    return m_hasPrologue ? prologueOf(this).docType : nullptr;
}

void TreeNode::setDeclarationNode(TreeNode* declaration) {
    Prologue now = m_hasPrologue ? prologueOf(this) : Prologue{};
    if (declaration == now.declaration) return;
    TreeNode* old = now.declaration;
    now.declaration = declaration;
    m_hasPrologue = setPrologue(this, now) ? 1 : 0;
    delete old;
}

void TreeNode::SetDocTypeText(const char* text) {
    TreeNode* r = root();
    std::unique_ptr<StringBuffer> fresh(text && *text ? new StringBuffer(text) : nullptr);
    Prologue now = r->m_hasPrologue ? prologueOf(r) : Prologue{};
    StringBuffer* old = now.docType;
    now.docType = fresh.get();
    r->m_hasPrologue = setPrologue(r, now) ? 1 : 0;
    fresh.release();  // the table's now
    delete old;
}

// --- Tree structure ------------------------------------------------------------

namespace {
// Visits start and every node below it in document order without recursion
// and without allocating: down through the first child, across through the
// sibling links, and back up through the parent links. Used where a walk must
// not fail halfway (Detach, SwapSubtrees). Below a node for which descend()
// is false the walk does not go.
template <class Node, class Visit, class Descend>
void walkSubtree(Node* start, Visit visit, Descend descend) {
    Node* node = start;
    for (;;) {
        visit(node);
        if (node->NumChildren() > 0 && descend(node)) {
            node = node->firstChild();
            continue;
        }
        while (node != start && !node->nextSibling()) node = node->parent();
        if (node == start) return;
        node = node->nextSibling();
    }
}

template <class Node, class Visit>
void walkSubtree(Node* start, Visit visit) {
    walkSubtree(start, visit, [](const Node*) { return true; });
}
}  // namespace

TreeNode::TreeRecord* TreeNode::ensureRecord() {
    if (!m_tree) m_tree = new TreeRecord{this, 1};
    return m_tree;
}

void TreeNode::adoptIntoTree(TreeNode* child) {
    TreeRecord* mine = m_tree;
    TreeRecord* theirs = child->m_tree;
    if (!theirs) {
        child->m_tree = mine;
        ++mine->nodes;
        return;
    }
    if (theirs->nodes <= mine->nodes) {
        walkSubtree(child, [mine](TreeNode* node) { node->m_tree = mine; });
        mine->nodes += theirs->nodes;
        delete theirs;
        return;
    }
    // The adopted subtree is the larger: this tree's nodes (all but the
    // subtree's) take its record, which now names this tree's root.
    TreeNode* top = mine->root;
    walkSubtree(
        top, [theirs](TreeNode* node) { node->m_tree = theirs; },
        [child](const TreeNode* node) { return node != child; });
    theirs->nodes += mine->nodes;
    theirs->root = top;
    delete mine;
}

int32_t TreeNode::leaveTree(TreeRecord* own) {
    TreeRecord* old = m_tree;
    int32_t handles = 0;
    int64_t nodes = 0;
    walkSubtree(this, [&](TreeNode* node) {
        handles += node->m_handleCount;
        node->m_tree = own;
        ++nodes;
    });
    if (own) own->nodes = nodes;
    // The old root stays behind, so the old record keeps at least one node.
    old->nodes -= nodes;
    return handles;
}

void TreeNode::AddChild(TreeNode* child, NodeBlocks* blocks) {
    if (!child) return;
    ensureRecord();
    TreeNode* last = lastChild();
    if (m_children) {
        m_children->append(child);
        if (!m_firstChild) m_firstChild = child;
    } else if (!m_firstChild) {
        m_firstChild = child;
    } else {
        // The second child: from now on the children live in the array.
        std::unique_ptr<ExtPtrArray> kids(BlockChildArray::create(blocks));
        kids->append(m_firstChild);
        kids->append(child);
        m_children = kids.release();
    }
    if (last) last->m_next = child;
    child->m_prev = last;
    child->m_next = nullptr;
    child->m_parent = this;
    adoptIntoTree(child);
    TreeNode* top = m_tree->root;
    ++top->m_shapeVersion;
    if (m_resumeMark) TreeSearch::childAppended(this);
    top->m_treeHandleCount += child->m_treeHandleCount;
    child->m_treeHandleCount = 0;
}

void TreeNode::Detach() {
    if (!m_parent) return;
    ExtPtrArray* siblings = m_parent->m_children;
    // The last child is the commonest one to detach (appending builds, then
    // extracts from the end); look there before scanning the array.
    int32_t position = -1;
    if (siblings && siblings->getSize() > 0) {
        position = siblings->last() == this ? siblings->getSize() - 1 : siblings->indexOf(this);
    } else if (!siblings && m_parent->m_firstChild == this) {
        position = 0;
    }
    if (position < 0) return;
    // A subtree of more than one node needs a tree record of its own: made
    // before anything changes.
    std::unique_ptr<TreeRecord> own(NumChildren() > 0 ? new TreeRecord{this, 0} : nullptr);
    if (m_prev) m_prev->m_next = m_next;
    if (m_next) m_next->m_prev = m_prev;
    m_prev = nullptr;
    m_next = nullptr;
    if (siblings) {
        siblings->removeAt(position);
        if (position == 0)
            m_parent->m_firstChild = siblings->getSize() > 0 ? siblings->at<TreeNode>(0) : nullptr;
    } else {
        m_parent->m_firstChild = nullptr;
    }

    TreeNode* oldRoot = root();
    m_parent = nullptr;
    int32_t moved = leaveTree(own.release());
    m_treeHandleCount = moved;
    ++m_shapeVersion;
    ++oldRoot->m_shapeVersion;
    oldRoot->m_treeHandleCount -= moved;
    if (oldRoot->m_treeHandleCount == 0) delete oldRoot;
}

// Detaches the children in order, as Detach would one by one, but takes the
// whole array at once: detaching the first child of a long array each time
// would shift the rest every time and make the whole quadratic.
void TreeNode::RemoveAllChildren() {
    int32_t n = NumChildren();
    if (n == 0) return;
    // The slots still hold the children after the array's count or the single
    // child's slot is cleared, until the array grows again.
    TreeNode* single = m_firstChild;
    TreeNode* const* kids = m_children ? childSlots() : &single;
    // The records of the children that take subtrees along, made before
    // anything changes.
    std::vector<std::unique_ptr<TreeRecord>> records(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (kids[i]->NumChildren() > 0)
            records[static_cast<size_t>(i)].reset(new TreeRecord{kids[i], 0});
    }
    TreeNode* oldRoot = root();
    for (int32_t i = 0; i < n; ++i) {
        TreeNode* child = kids[i];
        child->m_prev = nullptr;
        child->m_next = nullptr;
        child->m_parent = nullptr;
        int32_t moved = child->leaveTree(records[static_cast<size_t>(i)].release());
        oldRoot->m_treeHandleCount -= moved;
        child->m_treeHandleCount = moved;
        ++child->m_shapeVersion;
    }
    ++oldRoot->m_shapeVersion;
    if (m_children) m_children->reset();
    m_firstChild = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (kids[i]->m_treeHandleCount == 0) delete kids[i];
    }
    // As with Detach, a tree left without any handle goes (the caller normally holds it).
    if (oldRoot->m_treeHandleCount == 0) delete oldRoot;
}

void TreeNode::SwapContents(TreeNode* other) {
    if (!other || other == this) return;
    // This node takes the other's tag (the empty tag when it has none); the
    // other takes this node's old tag as it was.
    const char* remembered = m_tag;
    m_tag = other->m_tag ? other->m_tag : CommonStrings::instance().intern("");
    other->m_tag = remembered;
    tagsChanged();
    // Both end with a content buffer; a missing content counts as empty.
    ContentBuffer();
    other->ContentBuffer();
    // What shares a node's block cannot change nodes: it moves out first.
    moveOutOfBlock();
    other->moveOutOfBlock();
    std::swap(m_content, other->m_content);
    std::swap(m_attributes, other->m_attributes);
}

void TreeNode::SwapSubtrees(TreeNode* other) {
    if (!other || other == this) return;
    // Either may receive children: both need tree records.
    ensureRecord();
    other->ensureRecord();
    SwapContents(other);
    std::swap(m_children, other->m_children);
    std::swap(m_firstChild, other->m_firstChild);
    int32_t movedToA = 0;
    int32_t movedToB = 0;
    int64_t nodesToA = 0;
    int64_t nodesToB = 0;
    TreeRecord* treeA = m_tree;
    TreeRecord* treeB = other->m_tree;
    TreeNode* const* theirs = childSlots();
    for (int32_t i = 0, n = NumChildren(); i < n; ++i) {
        TreeNode* child = theirs[i];
        child->m_parent = this;
        walkSubtree(child, [&](TreeNode* node) {
            movedToA += node->m_handleCount;
            node->m_tree = treeA;
            ++nodesToA;
        });
    }
    TreeNode* const* mine = other->childSlots();
    for (int32_t i = 0, n = other->NumChildren(); i < n; ++i) {
        TreeNode* child = mine[i];
        child->m_parent = other;
        walkSubtree(child, [&](TreeNode* node) {
            movedToB += node->m_handleCount;
            node->m_tree = treeB;
            ++nodesToB;
        });
    }
    treeA->nodes += nodesToA - nodesToB;
    treeB->nodes += nodesToB - nodesToA;
    TreeNode* rootA = treeA->root;
    TreeNode* rootB = treeB->root;
    ++rootA->m_shapeVersion;
    ++rootB->m_shapeVersion;
    rootB->m_treeHandleCount += movedToB - movedToA;
    rootA->m_treeHandleCount += movedToA - movedToB;
}

int32_t TreeNode::SubtreeHandleCount() const {
    int32_t total = 0;
    walkSubtree(this, [&total](const TreeNode* node) { total += node->m_handleCount; });
    return total;
}

void TreeNode::RelinkChildren() {
    int32_t n = NumChildren();
    TreeNode* previous = nullptr;
    TreeNode* const* kids = childSlots();
    m_firstChild = n > 0 ? kids[0] : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        TreeNode* child = kids[i];
        child->m_prev = previous;
        child->m_next = nullptr;
        if (previous) previous->m_next = child;
        previous = child;
    }
    ++root()->m_shapeVersion;
}

void TreeNode::addHold() {
    ++m_handleCount;
    ++root()->m_treeHandleCount;
}

bool TreeNode::dropHold() {
    --m_handleCount;
    return --root()->m_treeHandleCount == 0;
}

// A parse makes one of these per element.
static_assert(sizeof(void*) != 8 || sizeof(TreeNode) == 104, "a tree node grew");
