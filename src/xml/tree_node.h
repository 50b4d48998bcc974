// TreeNode: one element of an in-memory XML tree: interned tag, content,
// attributes, ordered children, parent/root/sibling links, handle counts and
// the CDATA flag. Roots may also carry the XML declaration (a node tagged
// "xml") and the document-type text.
//
// Ownership: a node owns its subtree, content, attributes, declaration node
// and document-type text (the last two kept in a table aside, since few
// nodes have them). Node objects (handles) are counted: every node
// counts the handles on it, and every root counts the handles on any node of
// its tree; a tree whose count falls to 0 is deleted by whoever dropped it.
// Deleting a tree and every subtree walk use explicit stacks, never recursion.
//
// The nodes of a tree of more than one node share a tree record that names
// the root, so that adopting a subtree changes the record of the smaller of
// the two trees only (building a chain bottom-up stays linear); a node alone
// has none and is its own root.
#pragma once

#include <cstdint>

#include "sys/common_strings.h"
#include "sys/ext_ptr_array.h"
#include "sys/orvalex_object.h"
#include "sys/serial_run.h"
#include "xml/node_blocks.h"

class AttributeSet;
class StringBuffer;

class TreeNode : public OrvalexObject {
  public:
    // A non-empty tag is interned; a non-empty content is copied.
    TreeNode(const char* tag, const char* content);
    // Serial numbers for many nodes made in a row (the parser): object and
    // node serials in the order the nodes are made, without a locked add each.
    // It also counts the nodes made from it, added to the live count when it
    // goes, so that a parse does not touch the thread's counter per node.
    struct SerialSource {
        SerialSource() = default;
        SerialSource(const SerialSource&) = delete;
        SerialSource& operator=(const SerialSource&) = delete;
        ~SerialSource() { TreeNode::countMade(made); }
        SerialRun objects{OrvalexObject::serialCounter()};
        SerialRun nodes{TreeNode::serialCounter()};
        int64_t made = 0;
    };
    // As TreeNode(tag, nullptr), with serial numbers from serials.
    TreeNode(const char* tag, SerialSource& serials);
    // Takes a tag that is already a registry copy with one use counted for
    // this node (the parser interns each distinct tag once per parse).
    struct PooledTag {
        const char* own;
    };
    TreeNode(PooledTag tag, SerialSource& serials);
    // A node as TreeNode(tag) with attrCount attributes (AttributeSet::
    // createFrom's arguments) and a content of the n bytes (none when n is
    // 0), made in one block (from blocks) with the node (a long text apart).
    static TreeNode* createParsed(PooledTag tag, const int32_t* attrLengths, int32_t attrCount,
                                  const char* attrText, int32_t attrTextLength, const char* bytes,
                                  int32_t n, SerialSource& serials, NodeBlocks& blocks);
    // The process-wide counter of node serial numbers.
    static std::atomic<uint32_t>& serialCounter();
    ~TreeNode() override;
    // Node blocks: on the heap one by one, or cut from a parse's chunks
    // (createParsed); either kind is freed here, unsized, since a node may
    // carry its content in its own block.
    static void* operator new(size_t size) { return NodeBlocks::allocateSingle(size); }
    static void operator delete(void* p) { NodeBlocks::freeBlock(p); }

    // --- Node data -------------------------------------------------------
    const char* getTag() const { return m_tag ? m_tag : ""; }
    bool hasTag() const { return m_tag != nullptr; }
    // The tag's length in bytes, kept with the registry's copy.
    size_t tagLength() const { return m_tag ? CommonStrings::lengthOf(m_tag) : 0; }
    void SetTag(const char* text);
    // Counts the changes of any node's tag in the process (SetTag, SwapContents):
    // an answer about which nodes carry a tag holds while it stays the same.
    static uint32_t tagEpoch();
    const char* getContent() const;
    int32_t contentLength() const;
    StringBuffer& ContentBuffer();
    StringBuffer* contentIfAny() const { return m_content; }
    // Takes ownership of a content buffer; deletes the previous one.
    void adoptContent(StringBuffer* content);
    void SetContent(const char* text);
    void SetContentBytes(const void* bytes, int32_t length);
    void AppendContent(const char* text);
    bool HasContent() const;
    bool isCdata() const { return m_cdata != 0; }
    void setCdata(bool on) { m_cdata = on ? 1 : 0; }
    uint32_t serial() const { return m_serial; }

    // --- Children and navigation ------------------------------------------
    int32_t NumChildren() const {
        return m_children ? m_children->getSize() : (m_firstChild ? 1 : 0);
    }
    TreeNode* childAt(int32_t index) const {
        return index >= 0 && index < NumChildren() ? childSlots()[index] : nullptr;
    }
    // One load from the node itself: walks go down without the array.
    TreeNode* firstChild() const { return m_firstChild; }
    TreeNode* lastChild() const {
        return m_children ? static_cast<TreeNode*>(m_children->last()) : m_firstChild;
    }
    TreeNode* ChildWithTag(const char* tag) const;
    TreeNode* NthChildWithTag(const char* tag, int32_t n) const;
    int32_t CountChildrenWithTag(const char* tag) const;
    TreeNode* parent() const { return m_parent; }
    TreeNode* nextSibling() const { return m_next; }
    TreeNode* previousSibling() const { return m_prev; }
    TreeNode* root() const { return m_tree ? m_tree->root : const_cast<TreeNode*>(this); }
    bool isRoot() const { return m_parent == nullptr; }
    // The children array: null until the node has a second child (a single
    // child is kept in the first-child slot); every child is in it from then on.
    ExtPtrArray* childArray() const { return m_children; }
    // True when this node is other or one of other's ancestors.
    bool isSelfOrAncestorOf(const TreeNode* other) const;

    // --- Attributes ---------------------------------------------------------
    AttributeSet* attributes() const { return m_attributes; }
    AttributeSet& attributeSet();
    // Takes ownership of an attribute set; deletes the previous one.
    void adoptAttributes(AttributeSet* attributes);
    int32_t numAttributes() const;
    bool getAttributeName(int32_t index, StringBuffer& out) const;
    bool getAttributeValue(int32_t index, StringBuffer& out) const;
    bool getAttrValue(const char* name, StringBuffer& out) const;
    bool hasAttribute(const char* name) const;
    bool hasAttrWithValue(const char* name, const char* value) const;
    bool hasAttrMatching(const char* name, const char* pattern, bool caseSensitive = true) const;
    void addAttribute(const char* name, const char* value);
    void updateAttribute(const char* name, const char* value);
    void removeAttribute(const char* name);
    void removeAllAttributes();

    // --- Declaration and document-type text (held by roots) -----------------
    // Few nodes carry either, so they are kept aside rather than in every node.
    bool hasPrologue() const { return m_hasPrologue != 0; }
    TreeNode* declarationNode() const;
    // Takes ownership; deletes the previous declaration node.
    void setDeclarationNode(TreeNode* declaration);
    StringBuffer* docTypeText() const;
    // Replaces the document-type text of this node's root; null or empty leaves none.
    void SetDocTypeText(const char* text);

    // --- Tree structure -----------------------------------------------------
    // Appends a root node as the last child, bringing its handles along. A
    // parse passes its blocks, from which a children array is then cut.
    void AddChild(TreeNode* child, NodeBlocks* blocks = nullptr);
    // Makes this node the root of a tree of its own. When the old tree is left
    // with no handle it is deleted (this node survives).
    void Detach();
    // Detaches every child and deletes each detached subtree that no handle
    // holds. The caller must hold this node's tree (or own it outright).
    void RemoveAllChildren();
    // Exchanges tag, content and attributes.
    void SwapContents(TreeNode* other);
    // SwapContents, then exchanges the children and their handles.
    void SwapSubtrees(TreeNode* other);
    int32_t SubtreeHandleCount() const;
    // Sorting: rebuilds the children's sibling links to follow the order of
    // the children array (after the array was reordered in place).
    void RelinkChildren();
    uint32_t TreeId() const { return root()->m_serial; }
    // Counts the changes to the shape of this root's tree: children added,
    // removed, reordered or exchanged, and the node becoming a root again.
    // Meaningful on roots only. A breadth-first search that stopped at a match
    // goes on from where it stopped only while this count stays the same.
    uint32_t shapeVersion() const { return m_shapeVersion; }
    // Set on a node where a search stopped, so that appending a child to it
    // (which leaves that search free to go on) tells the search.
    void setResumeMark(bool on) { m_resumeMark = on ? 1 : 0; }

    // --- Handle counts --------------------------------------------------------
    int32_t handleCount() const { return m_handleCount; }
    int32_t treeHandleCount() const { return m_treeHandleCount; }
    void addHold();
    // Drops one hold; returns true when the tree now has no handle (the caller
    // then deletes the root).
    bool dropHold();

    // The number of tree nodes alive in the process (for leak checks in tests).
    static int64_t liveNodeCount();
    // Adds n nodes made from a SerialSource to the live count.
    static void countMade(int64_t n);

    // A node's entry in the prologue table.
    struct Prologue {
        TreeNode* declaration = nullptr;
        StringBuffer* docType = nullptr;
    };

  private:
    static Prologue prologueOf(const TreeNode* node);
    // Stores the entry (none when both are null); true when there is one.
    static bool setPrologue(const TreeNode* node, const Prologue& prologue);
    static Prologue takePrologue(const TreeNode* node);
    // What the nodes of one tree share: its root, and how many nodes point
    // here (the record goes with the last of them).
    struct TreeRecord {
        TreeNode* root;
        int64_t nodes;
    };
    // This node's tree record, made when it has none (a node alone).
    TreeRecord* ensureRecord();
    // Makes the subtree of child, a root until it was just linked below this
    // node, part of this node's tree: the nodes of the smaller of the two
    // trees change records.
    void adoptIntoTree(TreeNode* child);
    // Gives this subtree, just unlinked from its parent, the record own (null
    // for a node without children) and returns the handles on its nodes.
    int32_t leaveTree(TreeRecord* own);
    // Deletes the content buffer (in place when it shares the node's block).
    void dropContent();
    // Deletes the attribute set (in place when it shares the node's block).
    void dropAttributes();
    // Gives an attribute set or content that shares the node's block a block
    // of its own, so that it can move to another node.
    void moveOutOfBlock();
    // Gives up the subtree below this node into the stack-based deleter.
    void deleteChildren();
    void releaseParts();
    // Deletes the declaration node and document-type text, if the node has them.
    void dropPrologue();
    // The children in order (the array's slots, or the single child's slot).
    TreeNode* const* childSlots() const {
        return m_children ? reinterpret_cast<TreeNode* const*>(m_children->slots()) : &m_firstChild;
    }

    // First, so that it fills the base class's tail padding.
    uint32_t m_shapeVersion = 0;
    const char* m_tag = nullptr;
    AttributeSet* m_attributes = nullptr;
    StringBuffer* m_content = nullptr;
    uint32_t m_serial;
    int32_t m_treeHandleCount = 0;
    int32_t m_handleCount = 0;
    uint8_t m_cdata = 0;
    uint8_t m_resumeMark = 0;
    // The content buffer, the attribute set: in the node's own allocation.
    // (Bits, set to 0 by every constructor.)
    uint8_t m_contentInline : 1;
    uint8_t m_attributesInline : 1;
    // A declaration node or a document-type text is in the prologue table.
    uint8_t m_hasPrologue : 1;
    ExtPtrArray* m_children = nullptr;
    // The first child, with or without a children array (the array's first
    // slot when there is one).
    TreeNode* m_firstChild = nullptr;
    TreeRecord* m_tree = nullptr;
    TreeNode* m_parent = nullptr;
    TreeNode* m_next = nullptr;
    TreeNode* m_prev = nullptr;
};
