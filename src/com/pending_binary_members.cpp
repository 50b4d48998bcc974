// The encoded, binary, compressed and encrypted content members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

HRESULT COrvalexXml::CompressSubtree() { return E_NOTIMPL; }
HRESULT COrvalexXml::CompressNode() { return E_NOTIMPL; }
HRESULT COrvalexXml::DecompressSubtree() { return E_NOTIMPL; }
HRESULT COrvalexXml::DecompressNode() { return E_NOTIMPL; }
HRESULT COrvalexXml::QEncodeContent(BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT COrvalexXml::BEncodeContent(BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT COrvalexXml::DecodeContent(VARIANT*) { return E_NOTIMPL; }
HRESULT COrvalexXml::SetBinaryContent(LONG, LONG, BSTR, VARIANT) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetBinaryContent(LONG, LONG, BSTR, VARIANT*) { return E_NOTIMPL; }
