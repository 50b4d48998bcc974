// The members that load a document into the node object, write the held
// node's subtree back as XML text, save the log, and read and set the
// declaration's encoding and standalone attributes. A failed load keeps the
// previous document.
#include <memory>

#include "com/c_orvalex_xml.h"
#include "com/member_call.h"
#include "sys/file_sys.h"
#include "sys/progress_monitor.h"
#include "xml/tree_node.h"
#include "xml/validating_parser.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

using namespace member_text;

namespace {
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

HRESULT declarationAttrToBstr(const TreeNode* node, const char* name, BSTR* pVal) {
    if (!pVal) return E_POINTER;
    return runWithoutLog([&] {
        StringBuffer value;
        getDeclarationAttr(node, name, value);
        *pVal = value.toBstr();
        return S_OK;
    });
}

HRESULT setDeclarationAttrFromBstr(TreeNode* node, const char* name, BSTR value) {
    return runWithoutLog([&] {
        StringBuffer text(value);
        cleanDeclarationValue(text);
        setDeclarationAttr(node, name, text.getString());
        return S_OK;
    });
}
}  // namespace

HRESULT COrvalexXml::LoadXml(BSTR xmlData, LONG* success) {
    return memberCall("LoadXml").run(
        [&](MemberCall& call) {
            if (!xmlData || !success) return call.fail(kNullParameter);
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
                root = parseTextOnce(text, &monitor);
            }
            if (!root) return call.finish(false);
            // The old tree goes when nothing else holds it.
            ReleaseHeldNode();
            HoldNode(root);
            *success = 1;
            return call.finish(true);
        },
        [](MemberCall& call) { return call.failQuietly("Unexpected error in LoadXml"); });
}

HRESULT COrvalexXml::LoadXmlFile(BSTR fileName, LONG* success) {
    StringBuffer name;
    return memberCall("LoadXmlFile")
        .run(
            [&](MemberCall& call) {
                if (!fileName || !success) return call.fail(kNullParameter);
                *success = 0;
                name.appendWide(fileName);
                name.trim();
                // A file that does not load is logged; the call itself succeeds.
                auto notLoaded = [&](const char* message) {
                    m_log.logError(message);
                    m_log.logData("filename", name.getString());
                    return call.finish(true);
                };
                TreeNode* root = nullptr;
                if (m_validatingParser) {
                    std::unique_ptr<StringBuffer> text(
                        StringBuffer::createFromFile(name.getString(), nullptr));
                    if (!text) return notLoaded("MSXML parser failed to parse file");
                    if (m_autoFix) text->removeControlChars();
                    StringBuffer errorText;
                    root = buildTreeFromDom(*text, errorText);
                    if (!root) return notLoaded(errorText.getString());
                } else {
                    ProgressMonitor monitor(m_eventTarget, kLoadContext1, kLoadContext2, 100);
                    root = parseFile(name.getString(), &m_log, m_autoFix, &monitor);
                    if (!root) return notLoaded("Orvalex parser failed to parse file");
                }
                ReleaseHeldNode();
                HoldNode(root);
                *success = 1;
                m_log.logInfo("Loaded XML File");
                m_log.logData("filename", name.getString());
                return call.finish(true);
            },
            [&](MemberCall& call) {
                logQuietly(m_log, "Unexpected error in LoadXmlFile", "filename", name.getString());
                return call.finish(false);
            });
}

HRESULT COrvalexXml::GetXml(BSTR* xmlData) {
    return memberCall("GetXml").runOpeningOnFailure([&](MemberCall& call) {
        if (!xmlData) return call.failAlone(kNullParameter);
        StringBuffer text;
        writeXml(m_node, text);
        *xmlData = text.toBstr();
        return S_OK;
    });
}

HRESULT COrvalexXml::SaveXml(BSTR fileName) {
    return memberCall("SaveXml").run([&](MemberCall& call) {
        if (!fileName) return call.fail(kNullParameter);
        StringBuffer name(fileName);
        name.trim();
        // The text goes to the file as it is made, never held whole.
        StringBuffer errorText;
        if (FileSys::writeFileFrom(
                name.getString(), [&](ByteSink& sink) { writeXml(m_node, sink); }, errorText))
            return call.finish(true);
        m_log.logError("Failed to write file");
        return call.fail(errorText.getString());
    });
}

// The log is saved with this call's context open, so the file ends with it.
// It opens the context without trimming the log, and only a null file name
// fails the call.
HRESULT COrvalexXml::SaveXmlLog(BSTR fileName) {
    return memberCall("SaveXmlLog")
        .run(
            [&](MemberCall& call) {
                if (!fileName) return call.fail(kNullParameter);
                StringBuffer name(fileName);
                name.trim();
                m_log.saveXmlLog(false, name.getString());
                return call.leave(S_OK);
            },
            [&](MemberCall& call) {
                logQuietly(m_log, "Unexpected error in SaveXmlLog.");
                return call.leave(S_OK);
            },
            false);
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
