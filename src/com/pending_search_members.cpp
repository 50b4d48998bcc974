// The search, sort and records members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

// Refuses searches, sorts and record steps alike without reading an argument. A null out-pointer
// therefore gets the same answer as a valid one, a valid one keeps what the caller had stored in
// it, and the sorts leave the order of the children alone.
HRESULT COrvalexXml::SearchForTag(IOrvalexXml*, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::SearchForContent(IOrvalexXml*, BSTR, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::SearchAllForContent(IOrvalexXml*, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::SearchForAttribute(IOrvalexXml*, BSTR, BSTR, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::SortByTag(LONG) { return E_NOTIMPL; }
HRESULT COrvalexXml::SortByContent(LONG) { return E_NOTIMPL; }
HRESULT COrvalexXml::SortByAttribute(BSTR, LONG) { return E_NOTIMPL; }
HRESULT COrvalexXml::SortRecordsByContent(BSTR, LONG) { return E_NOTIMPL; }
HRESULT COrvalexXml::SortRecordsByAttribute(BSTR, BSTR, LONG) { return E_NOTIMPL; }
HRESULT COrvalexXml::FindNextRecord(BSTR, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
