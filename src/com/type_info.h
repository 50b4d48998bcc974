// TableTypeInfo: the ITypeInfo of one type of the member table, as a type
// library would describe it: TYPEATTR, one FUNCDESC per member (parameter
// names, types and flags, [out, retval] results, vtable offsets), names and
// help strings, the implemented interfaces of a coclass, and Invoke
// (TypeInfoDispatch) for the dual interfaces.
//
// Promises: names resolve case-insensitively (GetIDsOfNames gives member
// DispIDs, then the parameters' indexes as their DispIDs); descriptions are
// built once and live as long as the library (the Release* functions do
// nothing); references are counted by the library (TypeInfoLibrary).
// Deviations: a dual interface is described once, as TKIND_INTERFACE with
// TYPEFLAG_FDUAL and its own members only (GetRefTypeOfImplType(-1) gives the
// interface itself); the IDispatch it derives from is referenced but its
// type information is not available (an interface that derives from another
// of the library references that one, whose members it resolves as its own) (GetRefTypeInfo gives
// TYPE_E_CANTLOADLIBRARY, as if the standard library were not loaded);
// GetTypeComp, GetDllEntry and AddressOfMember are not supported.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <deque>
#include <vector>

#include "com/member_table.h"

class TypeInfoLibrary;

class TableTypeInfo final : public ITypeInfo {
  public:
    // The reference to IDispatch, which every interface derives from.
    static constexpr HREFTYPE kDispatchRef = 0x7FFF0000;

    TableTypeInfo(TypeInfoLibrary& library, int index);
    TableTypeInfo(const TableTypeInfo&) = delete;
    TableTypeInfo& operator=(const TableTypeInfo&) = delete;

    const member_table::TypeEntry& entry() const { return m_entry; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attr) override;
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** comp) override;
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** desc) override;
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** desc) override;
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames,
                                       UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override;
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* flags) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString,
                                               DWORD* helpContext, BSTR* helpFile) override;
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND kind, BSTR* dll, BSTR* name,
                                          WORD* ordinal) override;
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE ref, ITypeInfo** typeInfo) override;
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND kind,
                                              PVOID* address) override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, PVOID* object) override;
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* mops) override;
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** library, UINT* index) override;
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attr) override;
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* desc) override;
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* desc) override;

  private:
    TYPEDESC typeOf(member_table::ParamType type);
    TYPEDESC* keep(const TYPEDESC& desc);

    TypeInfoLibrary& m_library;
    int m_index;
    const member_table::TypeEntry& m_entry;
    TYPEATTR m_attr;
    std::vector<FUNCDESC> m_funcs;
    std::deque<std::vector<ELEMDESC>> m_params;  // each FUNCDESC's parameters
    std::deque<TYPEDESC> m_pointees;             // the targets of VT_PTR descriptions
};
