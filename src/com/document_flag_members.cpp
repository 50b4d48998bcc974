// The per-object parser flags. ValidatingParser and AutoFix only store their
// value here; loading reads them.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::get_ValidatingParser(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_validatingParser ? 1 : 0;
    return S_OK;
}

HRESULT COrvalexXml::put_ValidatingParser(LONG value) {
    m_validatingParser = value != 0;
    return S_OK;
}

HRESULT COrvalexXml::get_AutoFix(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = m_autoFix ? 1 : 0;
    return S_OK;
}

HRESULT COrvalexXml::put_AutoFix(LONG value) {
    m_autoFix = value != 0;
    return S_OK;
}
