// The members that walk the tree around the held node and change its shape:
// new node objects on children, parents, siblings and roots; the members
// ending in 2, which move this object itself; creating children; extracting
// subtrees into trees of their own; exchanging nodes and subtrees; Clear.
#include <memory>

#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"

using namespace member_text;

namespace {
constexpr const char* kUnexpectedCapital = "Unexpected Error.";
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

HRESULT COrvalexXml::failNoChildAtIndex(MemberCall& call, LONG index) {
    try {
        call.open();
        m_log.logError("No child at this index");
        m_log.logData("index", intToString(index));
    } catch (...) {
    }
    return call.finish(false);
}

// --- Returning a new node object ------------------------------------------------

HRESULT COrvalexXml::GetChild(LONG index, IOrvalexXml** child) {
    return memberCall("GetChild").runOpeningOnFailure([&](MemberCall& call) {
        if (!child) return call.failAlone(kNullParameter);
        TreeNode* node = m_node->childAt(index);
        if (!node) return failNoChildAtIndex(call, index);
        *child = CreateNodeObject(node);
        return S_OK;
    });
}

HRESULT COrvalexXml::GetChildWithTag(BSTR Tag, IOrvalexXml** child) {
    return memberCall("GetChildWithTag").runOpeningOnFailure([&](MemberCall& call) {
        if (!Tag || !child) return call.failAlone(kNullParameter);
        ArgumentText tag(Tag, true);
        TreeNode* node = m_node->ChildWithTag(tag.text());
        *child = node ? CreateNodeObject(node) : nullptr;
        return S_OK;
    });
}

HRESULT COrvalexXml::FindChild(BSTR Tag, IOrvalexXml** child) {
    return memberCall("FindChild").run([&](MemberCall& call) {
        if (!Tag || !child) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        TreeNode* node = m_node->ChildWithTag(tag.text());
        IOrvalexXml* found = nullptr;
        if (node && !(found = CreateNodeObject(node))) return call.failQuietly(kCannotCreate);
        *child = found;
        return call.finish(true);
    });
}

HRESULT COrvalexXml::GetNthChildWithTag(BSTR Tag, LONG n, IOrvalexXml** child) {
    if (!Tag || !child) return memberCall("GetNthChildWithTag").failAlone(kNullParameter);
    return memberCall("GetNthChildByTag").runOpeningOnFailure([&](MemberCall& call) {
        ArgumentText tag(Tag, true);
        TreeNode* node = m_node->NthChildWithTag(tag.text(), n);
        if (!node) {
            call.open();
            m_log.logError("Not enough children have that tag.");
            m_log.logData("tag", tag.text());
            m_log.logDataInt("n_value", n);
            return call.finish(false);
        }
        *child = CreateNodeObject(node);
        return S_OK;
    });
}

HRESULT COrvalexXml::FindOrAddNewChild(BSTR Tag, IOrvalexXml** child) {
    return memberCall("FindOrAddNewChild").run([&](MemberCall& call) {
        if (!Tag || !child) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        TreeNode* node = m_node->ChildWithTag(tag.text());
        IOrvalexXml* result =
            node ? CreateNodeObject(node) : CreateChildObject(m_node, tag.text(), nullptr);
        if (!result) return call.failQuietly(kCannotCreate);
        *child = result;
        return call.finish(true);
    });
}

namespace {
// The lookups of the members that set their out-parameter to null first and
// give null when there is nothing to return.
template <class Lookup>
HRESULT newObjectOn(MemberCall&& member, IOrvalexXml** out, Lookup lookup,
                    const char* unexpected = kUnexpected) {
    return member.runOpeningOnFailure(
        [&](MemberCall& call) {
            if (!out) return call.failAlone(kNullParameter);
            *out = nullptr;
            TreeNode* node = lookup();
            if (node) *out = COrvalexXml::CreateNodeObject(node);
            return S_OK;
        },
        unexpected);
}
}  // namespace

HRESULT COrvalexXml::GetParent(IOrvalexXml** parent) {
    return newObjectOn(memberCall("GetParent"), parent, [this] { return m_node->parent(); });
}

HRESULT COrvalexXml::FirstChild(IOrvalexXml** child) {
    return newObjectOn(memberCall("FirstChild"), child, [this] { return m_node->firstChild(); });
}

HRESULT COrvalexXml::LastChild(IOrvalexXml** child) {
    return newObjectOn(memberCall("LastChild"), child, [this] { return m_node->lastChild(); });
}

HRESULT COrvalexXml::NextSibling(IOrvalexXml** sibling) {
    return newObjectOn(memberCall("NextSibling"), sibling,
                       [this] { return m_node->nextSibling(); });
}

HRESULT COrvalexXml::PreviousSibling(IOrvalexXml** sibling) {
    return newObjectOn(memberCall("PreviousSibling"), sibling,
                       [this] { return m_node->previousSibling(); });
}

HRESULT COrvalexXml::GetRoot(IOrvalexXml** root) {
    return newObjectOn(
        memberCall("GetRoot"), root, [this] { return m_node->root(); }, kUnexpectedCapital);
}

HRESULT COrvalexXml::NumChildrenHavingTag(BSTR Tag, LONG* retval) {
    return memberCall("NumChildrenHavingTag").runOpeningOnFailure([&](MemberCall& call) {
        if (!Tag || !retval) return call.failAlone(kNullParameter);
        ArgumentText tag(Tag, true);
        *retval = m_node->CountChildrenWithTag(tag.text());
        return S_OK;
    });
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
    return memberCall("FindChild2").run([&](MemberCall& call) {
        if (!Tag) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        TreeNode* node = m_node->ChildWithTag(tag.text());
        if (node) {
            MoveTo(node);
            setFound(found, true);
        }
        return call.finish(true);
    });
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
    return memberCall("LastChild2").runOpeningOnFailure([&](MemberCall&) {
        setFound(found, false);
        TreeNode* node = m_node->lastChild();
        if (!node) return S_OK;
        MoveTo(node);
        setFound(found, true);
        return S_OK;
    });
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
    return memberCall("GetRoot2")
        .runOpeningOnFailure(
            [&](MemberCall& call) {
                TreeNode* root = m_node->root();
                if (!root) return call.failAlone("No root");
                MoveTo(root);
                return S_OK;
            },
            kUnexpectedCapital);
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
    return memberCall("NewChild").runOpeningOnFailure([&](MemberCall& call) {
        if (!child) return call.failAlone(kNullParameter);
        ChildTag tag(Tag);
        StringBuffer content(Content);
        // A non-null content: the new node always gets a content buffer.
        *child = CreateChildObject(m_node, tag.getString(), content.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::NewChild2(BSTR Tag, BSTR Content) {
    return memberCall("NewChild2").runOpeningOnFailure([&](MemberCall&) {
        ChildTag tag(Tag);
        StringBuffer content(Content);
        std::unique_ptr<TreeNode> node(new TreeNode(tag.getString(), content.getString()));
        m_node->AddChild(node.get());
        node.release();  // the tree owns it now
        return S_OK;
    });
}

// --- Restructuring -------------------------------------------------------------------
// The result object is created on the node before it is detached, so that the
// detached tree is held (and freed by that object) from the first moment; when
// the object cannot be created nothing is detached.

HRESULT COrvalexXml::ExtractChildByIndex(LONG index, IOrvalexXml** child) {
    return memberCall("ExtractChildByIndex").runOpeningOnFailure([&](MemberCall& call) {
        if (!child) return call.failAlone(kNullParameter);
        TreeNode* node = m_node->childAt(index);
        if (!node) return failNoChildAtIndex(call, index);
        IOrvalexXml* extracted = CreateNodeObject(node);
        if (extracted) node->Detach();
        *child = extracted;
        return S_OK;
    });
}

HRESULT COrvalexXml::ExtractChildByName(BSTR Tag, BSTR attrName, BSTR attrValue,
                                        IOrvalexXml** child) {
    return memberCall("ExtractChildByName").run([&](MemberCall& call) {
        if (!Tag || !child) return call.failQuietly(kNullParameter);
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
            return call.finish(true);
        }
        IOrvalexXml* extracted = CreateNodeObject(node);
        if (!extracted) return call.failQuietly(kCannotCreate);
        node->Detach();
        *child = extracted;
        return call.finish(true);
    });
}

HRESULT COrvalexXml::RemoveFromTree() {
    return runWithoutLog([&] {
        m_node->Detach();
        return S_OK;
    });
}

HRESULT COrvalexXml::AddChildTree(IOrvalexXml* tree) {
    return memberCall("AddChildTree").runOpeningOnFailure([&](MemberCall& call) {
        if (!tree) return call.failAlone(kNullParameter);
        COrvalexXml* other = AsNodeObject(tree);
        if (!other) return call.failAlone(kUnexpected);
        TreeNode* node = other->m_node;
        // Appending the held node, or one of its ancestors, below the held
        // node would make the tree a cycle.
        if (node->isSelfOrAncestorOf(m_node)) return call.failAlone(kAddCycle);
        // The held node is not inside node's subtree, so when both are in one
        // tree this object keeps that tree alive through the Detach.
        node->Detach();
        m_node->AddChild(node);
        return S_OK;
    });
}

HRESULT COrvalexXml::SwapNode(IOrvalexXml* node) {
    return memberCall("SwapNode").runOpeningOnFailure([&](MemberCall& call) {
        if (!node) return call.failAlone(kNullParameter);
        COrvalexXml* other = AsNodeObject(node);
        if (!other) return call.failAlone(kUnexpected);
        m_node->SwapContents(other->m_node);
        return S_OK;
    });
}

HRESULT COrvalexXml::SwapTree(IOrvalexXml* tree) {
    return memberCall("SwapTree").runOpeningOnFailure([&](MemberCall& call) {
        if (!tree) return call.failAlone(kNullParameter);
        COrvalexXml* other = AsNodeObject(tree);
        if (!other) return call.failAlone(kUnexpected);
        TreeNode* a = m_node;
        TreeNode* b = other->m_node;
        // Swapping a node with itself changes nothing; with one of its own
        // ancestors or descendants it would hang a subtree below itself.
        if (a != b && (a->isSelfOrAncestorOf(b) || b->isSelfOrAncestorOf(a)))
            return call.failAlone(kSwapCycle);
        a->SwapSubtrees(b);
        return S_OK;
    });
}

HRESULT COrvalexXml::Clear() {
    return runWithoutLog([&] {
        TreeNode* fresh = new TreeNode("unnamed", nullptr);
        ReleaseHeldNode();
        HoldNode(fresh);
        return S_OK;
    });
}
