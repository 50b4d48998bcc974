// The encryption members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::EncryptNode(BSTR) { return E_NOTIMPL; }
HRESULT COrvalexXml::DecryptNode(BSTR) { return E_NOTIMPL; }
