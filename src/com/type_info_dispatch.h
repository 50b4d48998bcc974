// TypeInfoDispatch: IDispatch for the objects of the server, delegated to the
// type information of the library (on Windows OLE Automation's, over the
// embedded type library), and the table-driven Invoke that the member
// table's own type information uses where there is no such engine. That
// Invoke works as ITypeInfo::Invoke does: it picks the member by DispID and flags,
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
    // The four IDispatch methods of an object whose dispatch interface is the
    // member table's type typeIndex, through the library's type information
    // for that interface (module_type_library.h): one type information
    // (index 0, else DISP_E_BADINDEX); names resolved case-insensitively;
    // riid must be IID_NULL, else DISP_E_UNKNOWNINTERFACE; Invoke by the
    // type information's Invoke on the interface's vtable view, with the
    // error description the member published in EXCEPINFO.
    static HRESULT typeInfoCount(UINT* count);
    static HRESULT typeInfo(int typeIndex, UINT index, ITypeInfo** typeInfo);
    static HRESULT idsOfNames(int typeIndex, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* dispids);
    // instance: a pointer to the interface typeIndex names.
    static HRESULT dispatch(int typeIndex, void* instance, REFIID riid, DISPID dispid, WORD flags,
                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                            UINT* argErr);

    // The table-driven Invoke (what the member table's type information
    // runs). instance: a pointer to the interface `type` describes.
    static HRESULT invoke(const member_table::TypeEntry& type, void* instance, DISPID dispid,
                          WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                          UINT* argErr);
};
