// The members that read and change the held node's own data: tag, content,
// CDATA flag and attributes.
#include "com/c_orvalex_xml.h"
#include "xml/tree_node.h"

namespace {
constexpr const char* kNullParameter = "Parameter is NULL";
constexpr const char* kUnexpected = "Unexpected error.";

// Cleans a new tag: trimmed, spaces to "_", and no LF, CR, '>', '<' or '/'.
void cleanTag(StringBuffer& tag) {
    tag.trim();
    tag.replaceChar(' ', '_');
    tag.removeChar('\n');
    tag.removeChar('\r');
    tag.removeChar('>');
    tag.removeChar('<');
    tag.removeChar('/');
}
}  // namespace

HRESULT COrvalexXml::get_Tag(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    try {
        *pVal = StringBuffer(m_node->getTag()).toBstr();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::put_Tag(BSTR value) {
    try {
        StringBuffer tag(value);
        cleanTag(tag);
        m_node->SetTag(tag.getString());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::get_Content(BSTR* pVal) {
    if (!pVal) return E_POINTER;
    try {
        *pVal = m_node->ContentBuffer().toBstr();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::put_Content(BSTR value) {
    try {
        StringBuffer content(value);
        content.removeControlChars();
        m_node->SetContent(content.getString());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::AppendToContent(BSTR str) {
    try {
        StringBuffer text(str);
        m_node->AppendContent(text.getString());
    } catch (...) {
        return failCall("AppendToContent", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::get_Cdata(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_node->isCdata() ? 1 : 0;
    return S_OK;
}

HRESULT COrvalexXml::put_Cdata(LONG value) {
    m_node->setCdata(value != 0);
    return S_OK;
}

HRESULT COrvalexXml::get_NumAttributes(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_node->numAttributes();
    return S_OK;
}

HRESULT COrvalexXml::AddAttribute(BSTR name, BSTR value) {
    if (!name || !value) return failCall("AddAttribute", kNullParameter);
    try {
        StringBuffer attrName(name);
        attrName.trim();
        StringBuffer attrValue(value);
        if (!attrName.isEmpty()) m_node->addAttribute(attrName.getString(), attrValue.getString());
    } catch (...) {
        return failCall("AddAttribute", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::UpdateAttribute(BSTR name, BSTR value) {
    try {
        StringBuffer attrName(name);
        StringBuffer attrValue(value);
        if (!attrName.isEmpty())
            m_node->updateAttribute(attrName.getString(), attrValue.getString());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT COrvalexXml::RemoveAttribute(BSTR name) {
    if (!name) return failCall("RemoveAttribute", kNullParameter);
    try {
        StringBuffer attrName(name);
        attrName.trim();
        m_node->removeAttribute(attrName.getString());
    } catch (...) {
        return failCall("RemoveAttribute", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::RemoveAllAttributes() {
    try {
        m_node->removeAllAttributes();
    } catch (...) {
        return failCall("RemoveAllAttributes", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::GetAttributeName(LONG index, BSTR* name) {
    if (!name) return failCall("GetAttributeName", kNullParameter);
    try {
        StringBuffer attrName;
        if (!m_node->getAttributeName(index, attrName)) {
            m_log.trimIfFull();
            m_log.enterContext("GetAttributeName", true);
            m_log.logError("No attribute at this index");
            m_log.logDataInt("index", index);
            return finishCall(false);
        }
        *name = attrName.toBstr();
    } catch (...) {
        return failCall("GetAttributeName", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::GetAttributeValue(LONG index, BSTR* value) {
    if (!value) return failCall("GetAttributeValue", kNullParameter);
    try {
        StringBuffer attrValue;
        m_node->getAttributeValue(index, attrValue);
        *value = attrValue.toBstr();
    } catch (...) {
        return failCall("GetAttributeValue", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::GetAttrValue(BSTR name, BSTR* value) {
    if (value) *value = nullptr;
    if (!name || !value) return failCall("GetAttrValue", kNullParameter);
    try {
        StringBuffer attrName(name);
        attrName.trim();
        StringBuffer attrValue;
        m_node->getAttrValue(attrName.getString(), attrValue);
        *value = attrValue.toBstr();
    } catch (...) {
        return failCall("GetAttrValue", kUnexpected);
    }
    return S_OK;
}

HRESULT COrvalexXml::HasAttrWithValue(BSTR name, BSTR value, LONG* retval) {
    if (retval) *retval = 0;
    if (!name || !retval) return failCall("HasAttrWithValue", kNullParameter);
    try {
        StringBuffer attrName(name);
        attrName.trim();
        StringBuffer attrValue(value);
        *retval = m_node->hasAttrWithValue(attrName.getString(), attrValue.getString()) ? 1 : 0;
    } catch (...) {
        return failCall("HasAttrWithValue", kUnexpected);
    }
    return S_OK;
}
