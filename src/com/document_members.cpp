// The members that load a document into the node object, write the held
// node's subtree back as XML text, save the log, and read and set the
// declaration's encoding and standalone attributes. A failed load keeps the
// previous document.
#include <memory>

#include "com/c_orvalex_xml.h"
#include "sys/file_sys.h"
#include "sys/progress_monitor.h"
#include "xml/tree_node.h"
#include "xml/validating_parser.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
constexpr const char* kNullParameter = "Parameter is NULL";
// The progress monitor's context values for a document load.
constexpr int32_t kLoadContext1 = 103;
constexpr int32_t kLoadContext2 = 0;

// Cleans a declaration value: trimmed, and no space, LF, CR, '>', '<' or '/'.
void cleanDeclarationValue(StringBuffer& value) {
    value.trim();
    value.removeChar(' ');
    value.removeChar('\n');
    value.removeChar('\r');
    value.removeChar('>');
    value.removeChar('<');
    value.removeChar('/');
}

// Logs a catch-all message (and a data entry) where running out of memory
// again must not escape the member.
void logQuietly(LogBase& log, const char* message, const char* keyword, const char* value) {
    try {
        log.logError(message);
        if (keyword) log.logData(keyword, value);
    } catch (...) {
    }
}

HRESULT declarationAttrToBstr(const TreeNode* node, const char* name, BSTR* pVal) {
    if (!pVal) return E_POINTER;
    try {
        StringBuffer value;
        getDeclarationAttr(node, name, value);
        *pVal = value.toBstr();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT setDeclarationAttrFromBstr(TreeNode* node, const char* name, BSTR value) {
    try {
        StringBuffer text(value);
        cleanDeclarationValue(text);
        setDeclarationAttr(node, name, text.getString());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
}  // namespace

HRESULT COrvalexXml::LoadXml(BSTR xmlData, LONG* success) {
    bool ok = false;
    try {
        m_log.trimIfFull();
        m_log.enterContext("LoadXml", true);
        if (!xmlData || !success) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        *success = 0;
        StringBuffer text(xmlData);
        if (m_autoFix) text.removeControlChars();
        TreeNode* root = nullptr;
        if (m_validatingParser) {
            StringBuffer errorText;
            root = buildTreeFromDom(text, errorText);
            if (!root) m_log.logError(errorText.getString());
        } else {
            ProgressMonitor monitor(m_eventTarget, kLoadContext1, kLoadContext2, 100);
            root = parseText(text, &monitor);
        }
        if (root) {
            // The old tree goes when nothing else holds it.
            ReleaseHeldNode();
            HoldNode(root);
            ok = true;
        }
    } catch (...) {
        logQuietly(m_log, "Unexpected error in LoadXml", nullptr, nullptr);
    }
    if (ok) *success = 1;
    return finishCall(ok);
}

HRESULT COrvalexXml::LoadXmlFile(BSTR fileName, LONG* success) {
    StringBuffer name;
    try {
        m_log.trimIfFull();
        m_log.enterContext("LoadXmlFile", true);
        if (!fileName || !success) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        *success = 0;
        name.appendWide(fileName);
        name.trim();
        TreeNode* root = nullptr;
        if (m_validatingParser) {
            std::unique_ptr<StringBuffer> text(
                StringBuffer::createFromFile(name.getString(), nullptr));
            if (!text) {
                m_log.logError("MSXML parser failed to parse file");
                m_log.logData("filename", name.getString());
                return finishCall(true);
            }
            if (m_autoFix) text->removeControlChars();
            StringBuffer errorText;
            root = buildTreeFromDom(*text, errorText);
            if (!root) {
                m_log.logError(errorText.getString());
                m_log.logData("filename", name.getString());
                return finishCall(true);
            }
        } else {
            ProgressMonitor monitor(m_eventTarget, kLoadContext1, kLoadContext2, 100);
            root = parseFile(name.getString(), &m_log, m_autoFix, &monitor);
            if (!root) {
                m_log.logError("Orvalex parser failed to parse file");
                m_log.logData("filename", name.getString());
                return finishCall(true);
            }
        }
        ReleaseHeldNode();
        HoldNode(root);
        *success = 1;
        m_log.logInfo("Loaded XML File");
        m_log.logData("filename", name.getString());
    } catch (...) {
        logQuietly(m_log, "Unexpected error in LoadXmlFile", "filename", name.getString());
        return finishCall(false);
    }
    return finishCall(true);
}

HRESULT COrvalexXml::GetXml(BSTR* xmlData) {
    if (!xmlData) return failCall("GetXml", kNullParameter);
    try {
        StringBuffer text;
        writeXml(m_node, text);
        *xmlData = text.toBstr();
    } catch (...) {
        return failCall("GetXml", "Unexpected error.");
    }
    return S_OK;
}

HRESULT COrvalexXml::SaveXml(BSTR fileName) {
    bool ok = false;
    try {
        m_log.trimIfFull();
        m_log.enterContext("SaveXml", true);
        if (!fileName) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        StringBuffer name(fileName);
        name.trim();
        StringBuffer text;
        writeXml(m_node, text);
        StringBuffer errorText;
        ok = FileSys::writeFile(name.getString(), text.getString(),
                                static_cast<uint32_t>(text.getSize()), errorText);
        if (!ok) {
            m_log.logError("Failed to write file");
            m_log.logError(errorText.getString());
        }
    } catch (...) {
        ok = false;
        logQuietly(m_log, "Unexpected error.", nullptr, nullptr);
    }
    return finishCall(ok);
}

// The log is saved with this call's context open, so the file ends with it.
HRESULT COrvalexXml::SaveXmlLog(BSTR fileName) {
    try {
        m_log.enterContext("SaveXmlLog", true);
        if (!fileName) {
            m_log.logError(kNullParameter);
            return finishCall(false);
        }
        StringBuffer name(fileName);
        name.trim();
        m_log.saveXmlLog(false, name.getString());
    } catch (...) {
        logQuietly(m_log, "Unexpected error in SaveXmlLog.", nullptr, nullptr);
    }
    try {
        m_log.leaveContext();
    } catch (...) {
    }
    return S_OK;
}

HRESULT COrvalexXml::get_Encoding(BSTR* pVal) {
    return declarationAttrToBstr(m_node, "encoding", pVal);
}

HRESULT COrvalexXml::put_Encoding(BSTR value) {
    return setDeclarationAttrFromBstr(m_node, "encoding", value);
}

HRESULT COrvalexXml::get_Standalone(BSTR* pVal) {
    return declarationAttrToBstr(m_node, "standalone", pVal);
}

HRESULT COrvalexXml::put_Standalone(BSTR value) {
    return setDeclarationAttrFromBstr(m_node, "standalone", value);
}
