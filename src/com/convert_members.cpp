// ConvertToEncoding: converts the text of the whole document from the
// encoding its declaration names into another charset and records the new
// name in the declaration. Unrecognised names are logged and the work goes
// on, so the call reports success unless something unexpected fails.
#include "com/c_orvalex_xml.h"
#include "xml/tree_encoding.h"

HRESULT COrvalexXml::ConvertToEncoding(BSTR Encoding, LONG* success) {
    try {
        m_log.trimIfFull();
        m_log.enterContext("ConvertToEncoding", true);
        if (!Encoding || !success) {
            m_log.logError("Parameter is NULL");
            return finishCall(false);
        }
        *success = 0;
        StringBuffer charset(Encoding);
        charset.trim();
        convertTreeEncoding(m_node, charset.getString(), &m_log);
        *success = 1;
    } catch (...) {
        if (success) *success = 0;
        try {
            m_log.logError("Unexpected error.");
        } catch (...) {
        }
    }
    return finishCall(true);
}
