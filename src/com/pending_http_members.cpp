// The HTTP posting members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::HttpPost(BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::get_HttpParamName(BSTR*) { return E_NOTIMPL; }
HRESULT COrvalexXml::put_HttpParamName(BSTR) { return E_NOTIMPL; }
