// The character-set conversion members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::ConvertToEncoding(BSTR, LONG*) { return E_NOTIMPL; }
