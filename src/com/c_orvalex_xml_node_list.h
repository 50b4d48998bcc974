// COrvalexXmlNodeList: the nodes an XPath selection gave, in document order,
// behind IOrvalexXmlNodeList (Count, Item, ItemName, _NewEnum, ItemBytes). The list is a
// snapshot of one tree: it holds the tree's root as a node object would (so
// the tree lives as long as the list, whatever happens to the objects it was
// selected through) and remembers the root's shape count. Once the tree's
// shape changes (a child added, removed, moved or exchanged anywhere in it,
// or the root attached into another tree) the nodes may be gone, so Item and
// ItemName fail with "The tree changed since the nodes were selected" instead
// of reaching them; select again. Holding the root alone keeps a large
// selection as cheap as the walk that made it. Items: an element (or the
// root node: the tree's root element) is a new node object; an attribute is
// its value and a text node its text, read when asked for (an attribute
// removed meanwhile reads as empty). ItemBytes gives the same items as the
// document's own bytes, which a COM string would convert through the ANSI
// code page: an element as SaveXml writes it, a value or text as stored.
#pragma once

#include <atomic>
#include <vector>

#include "OrvalexXml.h"
#include "xpath/xpath_node.h"

class TreeNode;

class COrvalexXmlNodeList final : public IOrvalexXmlNodeList, public ISupportErrorInfo {
  public:
    // A list of nodes of root's tree, with one reference; null when it cannot be made.
    static COrvalexXmlNodeList* create(TreeNode* root, xpath::NodeVector nodes);
    // The item for one node, as Item gives it.
    static HRESULT itemOf(const xpath::Node& node, VARIANT* item);
    // The name of one node, as ItemName gives it.
    static HRESULT nameOf(const xpath::Node& node, BSTR* name);

    size_t size() const { return m_nodes.size(); }
    const xpath::Node& at(size_t i) const { return m_nodes[i]; }
    // False (with the error published) when the tree changed since the selection.
    bool stillValid() const;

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
    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;
    // IOrvalexXmlNodeList
    HRESULT STDMETHODCALLTYPE Item(LONG index, VARIANT* item) override;
    HRESULT STDMETHODCALLTYPE get_Count(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE ItemName(LONG index, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** pVal) override;
    HRESULT STDMETHODCALLTYPE ItemBytes(LONG index, VARIANT* bytes) override;

  private:
    COrvalexXmlNodeList(TreeNode* root, xpath::NodeVector nodes);
    ~COrvalexXmlNodeList();

    std::atomic<ULONG> m_refCount{1};
    TreeNode* m_root;
    uint32_t m_shapeVersion;
    xpath::NodeVector m_nodes;
};
