// TypeInfoLibrary: the type library ORVALEXXMLLib 1.0 (locale 0x409, help
// string "Orvalex Xml 3.0.0") as an ITypeLib, with one TableTypeInfo per type
// of the member table: the coclasses OrvalexXml and XmlFactory, the dual
// interfaces IOrvalexXml and IXmlFactory and the dispinterface
// _IOrvalexXmlEvents. It is built once per process and never changes.
//
// Its objects are static; their references are counted together, and while
// a client holds any of them the server counts one lock, so DllCanUnloadNow
// answers S_FALSE. The descriptions GetLibAttr hands out live as long as the
// library (ReleaseTLibAttr does nothing). GetTypeComp is not supported
// (E_NOTIMPL). IsName and FindName compare names case-insensitively.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <atomic>
#include <memory>

#include "com/type_info.h"

class TypeInfoLibrary final : public ITypeLib {
  public:
    static constexpr int kTypeCount = 7;
    static TypeInfoLibrary& instance();

    // The client references to the library and its type information; each
    // returns the count after the change.
    ULONG addReference();
    ULONG releaseReference();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    UINT STDMETHODCALLTYPE GetTypeInfoCount() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** typeInfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* kind) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) override;
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** attr) override;
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** comp) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* name, BSTR* docString,
                                               DWORD* helpContext, BSTR* helpFile) override;
    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR name, ULONG hash, BOOL* found) override;
    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR name, ULONG hash, ITypeInfo** typeInfos,
                                       MEMBERID* memberIds, USHORT* found) override;
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* attr) override;

  private:
    TypeInfoLibrary();

    std::atomic<ULONG> m_references{0};
    TLIBATTR m_attr;
    std::unique_ptr<TableTypeInfo> m_types[kTypeCount];
};
