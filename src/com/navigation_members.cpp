// The members that walk the tree around the held node and change its shape:
// new node objects on children, parents, siblings and roots; the members
// ending in 2, which move this object itself; creating children; extracting
// subtrees into trees of their own; exchanging nodes and subtrees; Clear.
#include "com/c_orvalex_xml.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"

namespace {
constexpr const char* kNullParameter = "Parameter is NULL";
constexpr const char* kUnexpected = "Unexpected error.";
constexpr const char* kUnexpectedCapital = "Unexpected Error.";
constexpr const char* kCannotCreate = "Failed to create OrvalexXml COM object";
constexpr const char* kAddCycle =
    "Cannot add a node below itself or below one of its own descendants";
constexpr const char* kSwapCycle =
    "Cannot swap a subtree with one of its own ancestors or descendants";

// A tag argument, trimmed of leading and trailing space, tab, CR and LF.
class TrimmedTag : public StringBuffer {
  public:
    explicit TrimmedTag(BSTR text) : StringBuffer(text) { trim(); }
};

// The out-parameter of the members that move in place: 0 first, 1 after a move.
void setFound(LONG* found, bool moved) {
    if (found) *found = moved ? 1 : 0;
}
}  // namespace

// --- Shared failure paths -------------------------------------------------------

HRESULT COrvalexXml::failNoChildAtIndex(const char* context, LONG index) {
    try {
        m_log.trimIfFull();
        m_log.enterContext(context, true);
        m_log.logError("No child at this index");
        m_log.logData("index", intToString(index));
    } catch (...) {
    }
    return finishCall(false);
}

HRESULT COrvalexXml::failInOpenContext(const char* message) {
    try {
        m_log.logError(message);
    } catch (...) {
    }
    return finishCall(false);
}

// --- Returning a new node object ------------------------------------------------

HRESULT COrvalexXml::GetChild(LONG index, IOrvalexXml** child) {
    if (!child) return failCall("GetChild", kNullParameter);
    try {
        TreeNode* node = m_node->childAt(index);
        if (!node) return failNoChildAtIndex("GetChild", index);
        *child = CreateNodeObject(node);
    } catch (...) {
        return failCall("GetChild", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::GetChildWithTag(BSTR Tag, IOrvalexXml** child) {
    if (!Tag || !child) return failCall("GetChildWithTag", kNullParameter);
    try {
        TrimmedTag tag(Tag);
        TreeNode* node = m_node->ChildWithTag(tag.getString());
        *child = node ? CreateNodeObject(node) : nullptr;
    } catch (...) {
        return failCall("GetChildWithTag", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::FindChild(BSTR Tag, IOrvalexXml** child) {
    try {
        m_log.trimIfFull();
        m_log.enterContext("FindChild", true);
        if (!Tag || !child) return failInOpenContext(kNullParameter);
        TrimmedTag tag(Tag);
        TreeNode* node = m_node->ChildWithTag(tag.getString());
        IOrvalexXml* found = nullptr;
        if (node && !(found = CreateNodeObject(node))) return failInOpenContext(kCannotCreate);
        *child = found;
        return finishCall(true);
    } catch (...) {
        return failInOpenContext(kUnexpected);
    }
}

HRESULT COrvalexXml::GetNthChildWithTag(BSTR Tag, LONG n, IOrvalexXml** child) {
    if (!Tag || !child) return failCall("GetNthChildWithTag", kNullParameter);
    try {
        TrimmedTag tag(Tag);
        TreeNode* node = m_node->NthChildWithTag(tag.getString(), n);
        if (!node) {
            m_log.trimIfFull();
            m_log.enterContext("GetNthChildByTag", true);
            m_log.logError("Not enough children have that tag.");
            m_log.logData("tag", tag.getString());
            m_log.logDataInt("n_value", n);
            return finishCall(false);
        }
        *child = CreateNodeObject(node);
    } catch (...) {
        return failCall("GetNthChildByTag", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::FindOrAddNewChild(BSTR Tag, IOrvalexXml** child) {
    try {
        m_log.trimIfFull();
        m_log.enterContext("FindOrAddNewChild", true);
        if (!Tag || !child) return failInOpenContext(kNullParameter);
        TrimmedTag tag(Tag);
        TreeNode* node = m_node->ChildWithTag(tag.getString());
        IOrvalexXml* result =
            node ? CreateNodeObject(node) : CreateChildObject(m_node, tag.getString(), nullptr);
        if (!result) return failInOpenContext(kCannotCreate);
        *child = result;
        return finishCall(true);
    } catch (...) {
        return failInOpenContext(kUnexpected);
    }
}

namespace {
// The lookups of the members that set their out-parameter to null first and
// give null when there is nothing to return.
template <class Lookup>
HRESULT newObjectOn(IOrvalexXml** out, Lookup lookup) {
    *out = nullptr;
    TreeNode* node = lookup();
    if (node) *out = COrvalexXml::CreateNodeObject(node);
    return S_OK;
}
}  // namespace

HRESULT COrvalexXml::GetParent(IOrvalexXml** parent) {
    if (!parent) return failCall("GetParent", kNullParameter);
    try {
        return newObjectOn(parent, [this] { return m_node->parent(); });
    } catch (...) {
        return failCall("GetParent", kUnexpected);
    }
}

HRESULT COrvalexXml::FirstChild(IOrvalexXml** child) {
    if (!child) return failCall("FirstChild", kNullParameter);
    try {
        return newObjectOn(child, [this] { return m_node->firstChild(); });
    } catch (...) {
        return failCall("FirstChild", kUnexpected);
    }
}

HRESULT COrvalexXml::LastChild(IOrvalexXml** child) {
    if (!child) return failCall("LastChild", kNullParameter);
    try {
        return newObjectOn(child, [this] { return m_node->lastChild(); });
    } catch (...) {
        return failCall("LastChild", kUnexpected);
    }
}

HRESULT COrvalexXml::NextSibling(IOrvalexXml** sibling) {
    if (!sibling) return failCall("NextSibling", kNullParameter);
    try {
        return newObjectOn(sibling, [this] { return m_node->nextSibling(); });
    } catch (...) {
        return failCall("NextSibling", kUnexpected);
    }
}

HRESULT COrvalexXml::PreviousSibling(IOrvalexXml** sibling) {
    if (!sibling) return failCall("PreviousSibling", kNullParameter);
    try {
        return newObjectOn(sibling, [this] { return m_node->previousSibling(); });
    } catch (...) {
        return failCall("PreviousSibling", kUnexpected);
    }
}

HRESULT COrvalexXml::GetRoot(IOrvalexXml** root) {
    if (!root) return failCall("GetRoot", kNullParameter);
    try {
        return newObjectOn(root, [this] { return m_node->root(); });
    } catch (...) {
        return failCall("GetRoot", kUnexpectedCapital);
    }
}

HRESULT COrvalexXml::NumChildrenHavingTag(BSTR Tag, LONG* retval) {
    if (!Tag || !retval) return failCall("NumChildrenHavingTag", kNullParameter);
    try {
        TrimmedTag tag(Tag);
        *retval = m_node->CountChildrenWithTag(tag.getString());
    } catch (...) {
        return failCall("NumChildrenHavingTag", kUnexpected);
    }
    return S_OK;
}

// --- Moving this object ------------------------------------------------------------
// The target is always in the held node's tree: the count moves from the old
// node to the new one and the tree's count stays (MoveTo).

HRESULT COrvalexXml::GetChild2(LONG index, LONG* found) {
    setFound(found, false);
    TreeNode* node = m_node->childAt(index);
    if (!node) return S_OK;
    MoveTo(node);
    setFound(found, true);
    return S_OK;
}

HRESULT COrvalexXml::FindChild2(BSTR Tag, LONG* found) {
    setFound(found, false);
    try {
        m_log.trimIfFull();
        m_log.enterContext("FindChild2", true);
        if (!Tag) return failInOpenContext(kNullParameter);
        TrimmedTag tag(Tag);
        TreeNode* node = m_node->ChildWithTag(tag.getString());
        if (node) {
            MoveTo(node);
            setFound(found, true);
        }
        return finishCall(true);
    } catch (...) {
        return failInOpenContext(kUnexpected);
    }
}

HRESULT COrvalexXml::GetParent2(LONG* found) {
    setFound(found, false);
    TreeNode* node = m_node->parent();
    if (!node) return S_OK;
    MoveTo(node);
    setFound(found, true);
    return S_OK;
}

HRESULT COrvalexXml::FirstChild2(LONG* found) {
    setFound(found, false);
    TreeNode* node = m_node->firstChild();
    if (!node) return S_OK;
    MoveTo(node);
    setFound(found, true);
    return S_OK;
}

HRESULT COrvalexXml::LastChild2(LONG* found) {
    try {
        setFound(found, false);
        TreeNode* node = m_node->lastChild();
        if (!node) return S_OK;
        MoveTo(node);
        setFound(found, true);
    } catch (...) {
        return failCall("LastChild2", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::NextSibling2(LONG* found) {
    setFound(found, false);
    TreeNode* node = m_node->nextSibling();
    if (!node) return S_OK;
    MoveTo(node);
    setFound(found, true);
    return S_OK;
}

HRESULT COrvalexXml::PreviousSibling2(LONG* found) {
    setFound(found, false);
    TreeNode* node = m_node->previousSibling();
    if (!node) return S_OK;
    MoveTo(node);
    setFound(found, true);
    return S_OK;
}

HRESULT COrvalexXml::GetRoot2() {
    try {
        TreeNode* root = m_node->root();
        if (!root) return failCall("GetRoot2", "No root");
        MoveTo(root);
    } catch (...) {
        return failCall("GetRoot2", kUnexpectedCapital);
    }
    return S_OK;
}

// --- Creating children ---------------------------------------------------------------

namespace {
// The tag of a new child: trimmed, every space turned into "_".
class ChildTag : public TrimmedTag {
  public:
    explicit ChildTag(BSTR text) : TrimmedTag(text) { replaceChar(' ', '_'); }
};
}  // namespace

HRESULT COrvalexXml::NewChild(BSTR Tag, BSTR Content, IOrvalexXml** child) {
    if (!child) return failCall("NewChild", kNullParameter);
    try {
        ChildTag tag(Tag);
        StringBuffer content(Content);
        // A non-null content: the new node always gets a content buffer.
        *child = CreateChildObject(m_node, tag.getString(), content.getString());
    } catch (...) {
        return failCall("NewChild", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::NewChild2(BSTR Tag, BSTR Content) {
    try {
        ChildTag tag(Tag);
        StringBuffer content(Content);
        TreeNode* node = new TreeNode(tag.getString(), content.getString());
        try {
            m_node->AddChild(node);
        } catch (...) {
            delete node;
            throw;
        }
    } catch (...) {
        return failCall("NewChild2", kUnexpected);
    }
    return S_OK;
}

// --- Restructuring -------------------------------------------------------------------
// The result object is created on the node before it is detached, so that the
// detached tree is held (and freed by that object) from the first moment; when
// the object cannot be created nothing is detached.

HRESULT COrvalexXml::ExtractChildByIndex(LONG index, IOrvalexXml** child) {
    if (!child) return failCall("ExtractChildByIndex", kNullParameter);
    try {
        TreeNode* node = m_node->childAt(index);
        if (!node) return failNoChildAtIndex("ExtractChildByIndex", index);
        IOrvalexXml* extracted = CreateNodeObject(node);
        if (extracted) node->Detach();
        *child = extracted;
    } catch (...) {
        return failCall("ExtractChildByIndex", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::ExtractChildByName(BSTR Tag, BSTR attrName, BSTR attrValue,
                                        IOrvalexXml** child) {
    try {
        m_log.trimIfFull();
        m_log.enterContext("ExtractChildByName", true);
        if (!Tag || !child) return failInOpenContext(kNullParameter);
        TrimmedTag tag(Tag);
        TrimmedTag name(attrName);
        StringBuffer pattern(attrValue);
        if (pattern.isEmpty()) pattern.setString("*");
        // Without an attribute name only the direct children count; with one,
        // the whole subtree in level order, the held node first.
        TreeNode* node = name.isEmpty()
                             ? m_node->ChildWithTag(tag.getString())
                             : TreeSearch::byAttribute(m_node, nullptr, tag.getString(),
                                                       name.getString(), pattern.getString());
        if (!node) {
            m_log.logInfo("No child found with this tag");
            m_log.logData("tag", tag.getString());
            m_log.logData("attribute", name.getString());
            m_log.logData("attribute_value_pattern", pattern.getString());
            *child = nullptr;
            return finishCall(true);
        }
        IOrvalexXml* extracted = CreateNodeObject(node);
        if (!extracted) return failInOpenContext(kCannotCreate);
        node->Detach();
        *child = extracted;
        return finishCall(true);
    } catch (...) {
        return failInOpenContext(kUnexpected);
    }
}

HRESULT COrvalexXml::RemoveFromTree() {
    try {
        m_node->Detach();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::AddChildTree(IOrvalexXml* tree) {
    if (!tree) return failCall("AddChildTree", kNullParameter);
    try {
        COrvalexXml* other = AsNodeObject(tree);
        if (!other) return failCall("AddChildTree", kUnexpected);
        TreeNode* node = other->m_node;
        // Appending the held node, or one of its ancestors, below the held
        // node would make the tree a cycle.
        if (node->isSelfOrAncestorOf(m_node)) return failCall("AddChildTree", kAddCycle);
        // The held node is not inside node's subtree, so when both are in one
        // tree this object keeps that tree alive through the Detach.
        node->Detach();
        m_node->AddChild(node);
    } catch (...) {
        return failCall("AddChildTree", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::SwapNode(IOrvalexXml* node) {
    if (!node) return failCall("SwapNode", kNullParameter);
    try {
        COrvalexXml* other = AsNodeObject(node);
        if (!other) return failCall("SwapNode", kUnexpected);
        m_node->SwapContents(other->m_node);
    } catch (...) {
        return failCall("SwapNode", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::SwapTree(IOrvalexXml* tree) {
    if (!tree) return failCall("SwapTree", kNullParameter);
    try {
        COrvalexXml* other = AsNodeObject(tree);
        if (!other) return failCall("SwapTree", kUnexpected);
        TreeNode* a = m_node;
        TreeNode* b = other->m_node;
        // Swapping a node with itself changes nothing; with one of its own
        // ancestors or descendants it would hang a subtree below itself.
        if (a != b && (a->isSelfOrAncestorOf(b) || b->isSelfOrAncestorOf(a)))
            return failCall("SwapTree", kSwapCycle);
        a->SwapSubtrees(b);
    } catch (...) {
        return failCall("SwapTree", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::Clear() {
    try {
        TreeNode* fresh = new TreeNode("unnamed", nullptr);
        ReleaseHeldNode();
        HoldNode(fresh);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
