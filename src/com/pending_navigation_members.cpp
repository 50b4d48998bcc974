// The navigation and structure members still to be built: they answer E_NOTIMPL until then.
#include "com/c_orvalex_xml.h"

// Gives members of the class a body, so that the class links and calls through its interface get a
// defined answer. The parameters have no names because none is read: out-pointers are not written,
// not even with null, and the tree stays as it was. E_NOTIMPL is a failure code, so a caller must
// test the result with FAILED before using an interface pointer or LONG it asked for. The members
// share no state and depend on no order of calls. A member can have one definition in the program,
// so a working body has to replace its line here.
HRESULT COrvalexXml::SwapNode(IOrvalexXml*) { return E_NOTIMPL; }
HRESULT COrvalexXml::SwapTree(IOrvalexXml*) { return E_NOTIMPL; }
HRESULT COrvalexXml::AddChildTree(IOrvalexXml*) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetChild(LONG, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::ExtractChildByIndex(LONG, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::ExtractChildByName(BSTR, BSTR, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::NumChildrenHavingTag(BSTR, LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetNthChildWithTag(BSTR, LONG, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::NewChild(BSTR, BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::FindOrAddNewChild(BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetParent(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::Clear() { return E_NOTIMPL; }
HRESULT COrvalexXml::FirstChild(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::LastChild(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::NextSibling(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::PreviousSibling(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetChildWithTag(BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetRoot(IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetChild2(LONG, LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::FindChild2(BSTR, LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::RemoveFromTree() { return E_NOTIMPL; }
HRESULT COrvalexXml::GetParent2(LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::FirstChild2(LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::LastChild2(LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::NextSibling2(LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::PreviousSibling2(LONG*) { return E_NOTIMPL; }
HRESULT COrvalexXml::GetRoot2() { return E_NOTIMPL; }
HRESULT COrvalexXml::FindChild(BSTR, IOrvalexXml**) { return E_NOTIMPL; }
HRESULT COrvalexXml::NewChild2(BSTR, BSTR) { return E_NOTIMPL; }
