// TypeInfoDispatch: IDispatch::Invoke for the interfaces of the member table,
// as ITypeInfo::Invoke does it: it picks the member by DispID and flags,
// matches positional and named arguments (named ones by parameter index,
// DISPID_PROPERTYPUT for the value of a property put), coerces each argument
// to the parameter's type the way scripting hosts rely on (VariantChangeType;
// by-reference arguments are read through), calls the member through its
// vtable slot and hands the [out, retval] result back in pVarResult.
//
// A member that fails makes Invoke return DISP_E_EXCEPTION with EXCEPINFO
// holding the member's HRESULT (scode) and the error description and source
// of the error information it published (when the object answers
// ISupportErrorInfo for the interface). Argument faults give the COM codes:
// DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTFOUND,
// DISP_E_PARAMNOTOPTIONAL, DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW), with
// puArgErr naming the argument (its index in rgvarg).
#pragma once

#include <windows.h>

#include "com/member_table.h"

class TypeInfoDispatch {
  public:
    // The other three IDispatch methods of an object whose dispatch
    // interface is the member table's type typeIndex: one type information
    // (index 0, else DISP_E_BADINDEX); names resolved case-insensitively
    // (riid must be IID_NULL, else DISP_E_UNKNOWNINTERFACE).
    static HRESULT typeInfoCount(UINT* count);
    static HRESULT typeInfo(int typeIndex, UINT index, ITypeInfo** typeInfo);
    static HRESULT idsOfNames(int typeIndex, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* dispids);

    // instance: a pointer to the interface `type` describes (its vtable).
    static HRESULT invoke(const member_table::TypeEntry& type, void* instance, DISPID dispid,
                          WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                          UINT* argErr);
};
