// COrvalexXmlNodeList: the nodes an XPath selection gave, in document order,
// behind IOrvalexXmlNodeList (Count, Item, ItemName, _NewEnum). The list
// holds each node's element as a node object would (a hold counted on the
// node and its tree), so the nodes stay alive and valid while the list lives,
// whatever happens to the objects it was selected through. Items: an element
// (or the root node: the tree's root element) is a new node object; an
// attribute is its value and a text node its text, read when asked for (an
// attribute removed meanwhile reads as empty).
#pragma once

#include <atomic>
#include <vector>

#include "OrvalexXml.h"
#include "xpath/xpath_node.h"

class COrvalexXmlNodeList final : public IOrvalexXmlNodeList {
  public:
    // A list with one reference; null when it cannot be made.
    static COrvalexXmlNodeList* create(xpath::NodeVector nodes);
    // The item for one node, as Item gives it.
    static HRESULT itemOf(const xpath::Node& node, VARIANT* item);
    // The name of one node, as ItemName gives it.
    static HRESULT nameOf(const xpath::Node& node, BSTR* name);

    size_t size() const { return m_nodes.size(); }
    const xpath::Node& at(size_t i) const { return m_nodes[i]; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argErr) override;
    // IOrvalexXmlNodeList
    HRESULT STDMETHODCALLTYPE Item(LONG index, VARIANT* item) override;
    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE ItemName(LONG index, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** pVal) override;

  private:
    explicit COrvalexXmlNodeList(xpath::NodeVector nodes);
    ~COrvalexXmlNodeList();

    std::atomic<ULONG> m_refCount{1};
    xpath::NodeVector m_nodes;
};
