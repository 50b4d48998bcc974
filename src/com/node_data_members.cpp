// The members that read and change the held node's own data: tag, content,
// CDATA flag and attributes.
#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "xml/tree_node.h"

using namespace member_text;

namespace {

// Cleans a new tag: trimmed, spaces to "_", and no LF, CR, '>', '<' or '/'.
void cleanTag(StringBuffer& tag) {
    // Trimming comes first so that outer spaces vanish instead of turning into underscores: " a b
    // " becomes "a_b". It isn't repeated after the removals, so a space behind a bracket counts as
    // an inner one: "< a>" becomes "_a". An inner tab stays, and "</>" comes out empty.
    tag.trim();
    tag.replaceChar(' ', '_');
    tag.removeChar('\n');
    tag.removeChar('\r');
    tag.removeChar('>');
    tag.removeChar('<');
    tag.removeChar('/');
}
}  // namespace

// Under COM rules the caller owns the returned string and frees it with SysFreeString.
HRESULT COrvalexXml::get_Tag(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return runWithoutLog([&] {
        *pVal = StringBuffer(m_node->getTag()).toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::put_Tag(BSTR value) {
    return runWithoutLog([&] {
        StringBuffer tag(value);
        // SetTag gets the cleaned text, not the caller's: " my tag/" is passed on as "my_tag".
        cleanTag(tag);
        m_node->SetTag(tag.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::get_Content(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return runWithoutLog([&] {
        *pVal = m_node->ContentBuffer().toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::put_Content(BSTR value) {
    return runWithoutLog([&] {
        StringBuffer content(value);
        // Control characters are dropped before the text reaches the node, so the node may hold
        // less than the caller passed.
        content.removeControlChars();
        m_node->SetContent(content.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::AppendToContent(BSTR str) {
    return memberCall("AppendToContent").runOpeningOnFailure([&](MemberCall&) {
        // The text is passed on as it is, without the removeControlChars step of put_Content.
        StringBuffer text(str);
        m_node->AppendContent(text.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::get_Cdata(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_node->isCdata() ? 1 : 0;
    return S_OK;
}

HRESULT COrvalexXml::put_Cdata(LONG value) {
    // Any non-zero value sets the flag, so both 1 and VARIANT_TRUE (-1) work; get_Cdata answers
    // with 1, not -1.
    m_node->setCdata(value != 0);
    return S_OK;
}

HRESULT COrvalexXml::get_NumAttributes(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_node->numAttributes();
    return S_OK;
}

HRESULT COrvalexXml::AddAttribute(BSTR name, BSTR value) {
    return memberCall("AddAttribute").runOpeningOnFailure([&](MemberCall& call) {
        if (!name || !value) return call.failAlone(kNullParameter);
        StringBuffer attrName(name);
        attrName.trim();
        StringBuffer attrValue(value);
        // A name that is empty after trimming, such as "  ", adds nothing and the call still
        // succeeds; only null arguments fail.
        if (!attrName.isEmpty()) m_node->addAttribute(attrName.getString(), attrValue.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::UpdateAttribute(BSTR name, BSTR value) {
    return runWithoutLog([&] {
        // The name isn't trimmed here, unlike in AddAttribute: " id" is looked up with its space.
        // An empty name changes nothing and gives S_OK.
        StringBuffer attrName(name);
        StringBuffer attrValue(value);
        if (!attrName.isEmpty())
            m_node->updateAttribute(attrName.getString(), attrValue.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::RemoveAttribute(BSTR name) {
    return memberCall("RemoveAttribute").runOpeningOnFailure([&](MemberCall& call) {
        if (!name) return call.failAlone(kNullParameter);
        StringBuffer attrName(name);
        // Trimmed as in AddAttribute, so a name given with the same outer spaces there and here
        // means the same attribute.
        attrName.trim();
        m_node->removeAttribute(attrName.getString());
        return S_OK;
    });
}

HRESULT COrvalexXml::RemoveAllAttributes() {
    return memberCall("RemoveAllAttributes").runOpeningOnFailure([&](MemberCall&) {
        m_node->removeAllAttributes();
        return S_OK;
    });
}

HRESULT COrvalexXml::GetAttributeName(LONG index, BSTR* name) {
    return memberCall("GetAttributeName").runOpeningOnFailure([&](MemberCall& call) {
        if (!name) return call.failAlone(kNullParameter);
        StringBuffer attrName;
        if (!m_node->getAttributeName(index, attrName)) {
            // The log is opened by hand before the error lines are written, as in
            // failNoChildAtIndex. On this path the caller's name is left unassigned.
            call.open();
            m_log.logError("No attribute at this index");
            m_log.logDataInt("index", index);
            return call.finish(false);
        }
        *name = attrName.toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::GetAttributeValue(LONG index, BSTR* value) {
    return memberCall("GetAttributeValue").runOpeningOnFailure([&](MemberCall& call) {
        if (!value) return call.failAlone(kNullParameter);
        StringBuffer attrValue;
        // The outcome isn't tested, unlike in GetAttributeName: the buffer starts empty, and
        // whatever it holds afterwards is returned with S_OK.
        m_node->getAttributeValue(index, attrValue);
        *value = attrValue.toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::GetAttrValue(BSTR name, BSTR* value) {
    // Cleared before anything can fail, so that a failed call leaves null, not an uninitialised
    // pointer, with the caller.
    if (value) *value = nullptr;
    return memberCall("GetAttrValue").runOpeningOnFailure([&](MemberCall& call) {
        if (!name || !value) return call.failAlone(kNullParameter);
        ArgumentText attrName(name, true);
        StringBuffer attrValue;
        m_node->getAttrValue(attrName.text(), attrValue);
        *value = attrValue.toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::HasAttrWithValue(BSTR name, BSTR value, LONG* retval) {
    // Set to 0 first, so a failed call reads as "no match".
    if (retval) *retval = 0;
    return memberCall("HasAttrWithValue").runOpeningOnFailure([&](MemberCall& call) {
        // Only name and retval are required; a null value isn't rejected here but goes on to
        // ArgumentText.
        if (!name || !retval) return call.failAlone(kNullParameter);
        ArgumentText attrName(name, true);
        ArgumentText attrValue(value, false);
        *retval = m_node->hasAttrWithValue(attrName.text(), attrValue.text()) ? 1 : 0;
        return S_OK;
    });
}
