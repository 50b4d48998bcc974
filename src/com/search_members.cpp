// The members that search the held node's subtree breadth-first, sort its
// children, and step through records (siblings that carry a field child).
#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"
#include "xml/tree_sort.h"

using namespace member_text;

namespace {

class Trimmed : public StringBuffer {
  public:
    explicit Trimmed(BSTR text) : StringBuffer(text) { trim(); }
};

// Where a search resumes: the node held by `after`; none for null or for an
// object that is not one of ours.
TreeNode* resumeNode(IOrvalexXml* after) {
    COrvalexXml* object = COrvalexXml::AsNodeObject(after);
    return object ? object->heldNode() : nullptr;
}
}  // namespace

// --- Searches ----------------------------------------------------------------------
// Each opens its context at the start; only a null out-pointer is refused, a
// null string reads as empty.

HRESULT COrvalexXml::finishSearch(MemberCall& call, TreeNode* found, IOrvalexXml** node) {
    IOrvalexXml* result = nullptr;
    if (found && !(result = CreateNodeObject(found))) return call.failQuietly(kCannotCreate);
    *node = result;
    return call.finish(true);
}

HRESULT COrvalexXml::SearchForTag(IOrvalexXml* after, BSTR Tag, IOrvalexXml** node) {
    return memberCall("SearchForTag").run([&](MemberCall& call) {
        if (!node) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        return finishSearch(call, TreeSearch::byTag(m_node, resumeNode(after), tag.text()), node);
    });
}

HRESULT COrvalexXml::SearchForContent(IOrvalexXml* after, BSTR Tag, BSTR contentPattern,
                                      IOrvalexXml** node) {
    return memberCall("SearchForContent").run([&](MemberCall& call) {
        if (!node) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        ArgumentText pattern(contentPattern, false);
        return finishSearch(
            call, TreeSearch::byContent(m_node, resumeNode(after), tag.text(), pattern.text()),
            node);
    });
}

HRESULT COrvalexXml::SearchAllForContent(IOrvalexXml* after, BSTR contentPattern,
                                         IOrvalexXml** node) {
    return memberCall("SearchAllForContent").run([&](MemberCall& call) {
        if (!node) return call.failQuietly(kNullParameter);
        ArgumentText pattern(contentPattern, false);
        return finishSearch(
            call, TreeSearch::byAnyContent(m_node, resumeNode(after), pattern.text()), node);
    });
}

HRESULT COrvalexXml::SearchForAttribute(IOrvalexXml* after, BSTR Tag, BSTR attr, BSTR valuePattern,
                                        IOrvalexXml** node) {
    return memberCall("SearchForAttribute").run([&](MemberCall& call) {
        if (!node) return call.failQuietly(kNullParameter);
        ArgumentText tag(Tag, true);
        ArgumentText name(attr, true);
        ArgumentText pattern(valuePattern, false);
        return finishSearch(call,
                            TreeSearch::byAttribute(m_node, resumeNode(after), tag.text(),
                                                    name.text(), pattern.text()),
                            node);
    });
}

// --- Sorts ---------------------------------------------------------------------------
// They log nothing; only running out of memory (before any child moved) fails.

HRESULT COrvalexXml::SortByTag(LONG ascending) {
    return runWithoutLog([&] {
        TreeSort::byTag(m_node, ascending != 0);
        return S_OK;
    });
}

HRESULT COrvalexXml::SortByContent(LONG ascending) {
    return runWithoutLog([&] {
        TreeSort::byContent(m_node, ascending != 0);
        return S_OK;
    });
}

HRESULT COrvalexXml::SortByAttribute(BSTR attrName, LONG ascending) {
    return runWithoutLog([&] {
        Trimmed name(attrName);
        TreeSort::byAttribute(m_node, name.getString(), ascending != 0);
        return S_OK;
    });
}

HRESULT COrvalexXml::SortRecordsByContent(BSTR sortTag, LONG ascending) {
    return runWithoutLog([&] {
        Trimmed tag(sortTag);
        TreeSort::recordsByContent(m_node, tag.getString(), ascending != 0);
        return S_OK;
    });
}

HRESULT COrvalexXml::SortRecordsByAttribute(BSTR sortTag, BSTR attrName, LONG ascending) {
    return runWithoutLog([&] {
        Trimmed tag(sortTag);
        Trimmed name(attrName);
        TreeSort::recordsByAttribute(m_node, tag.getString(), name.getString(), ascending != 0);
        return S_OK;
    });
}

// --- Records ---------------------------------------------------------------------------

HRESULT COrvalexXml::FindNextRecord(BSTR Tag, BSTR contentPattern, IOrvalexXml** node) {
    if (!node) return S_OK;
    *node = nullptr;
    try {
        ArgumentText tag(Tag, true);
        ArgumentText pattern(contentPattern, false);
        TreeNode* record = TreeSearch::nextRecord(m_node, tag.text(), pattern.text());
        if (record) *node = CreateNodeObject(record);
    } catch (...) {
        // Always S_OK: a record that cannot be reached reads as none.
    }
    return S_OK;
}
