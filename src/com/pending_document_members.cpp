// The loading and saving documents members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::LoadXml(BSTR, LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::LoadXmlFile(BSTR, LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::SaveXml(BSTR) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetXml(BSTR*) { return E_NOTIMPL; }
HRESULT COrvalexXml::get_Standalone(BSTR*) { return E_NOTIMPL; }
HRESULT COrvalexXml::put_Standalone(BSTR) { return E_NOTIMPL; }
HRESULT COrvalexXml::get_Encoding(BSTR*) { return E_NOTIMPL; }
HRESULT COrvalexXml::put_Encoding(BSTR) { return E_NOTIMPL; }
HRESULT COrvalexXml::SaveXmlLog(BSTR) { return E_NOTIMPL; }
