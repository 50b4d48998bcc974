// Invoke over the member table: argument matching and coercion, and one
// typed vtable call per table entry, generated at compile time from the
// entry's parameter types.
#include "com/type_info_dispatch.h"

#include <oleauto.h>

#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "com/module_type_library.h"

namespace {

using member_table::MemberInfo;
using member_table::MemberKind;
using member_table::ParamType;
using member_table::TypeEntry;

// One argument as the member receives it, and what must be freed after.
struct ArgSlot {
    // Borrowed from the caller's argument or from owned, so the destructor does not free it.
    BSTR bstr = nullptr;
    LONG lng = 0;
    VARIANT var;
    IOrvalexXml* node = nullptr;
    // The out fields start null or empty, so a member that fails without writing them leaves
    // nothing to free.
    BSTR outBstr = nullptr;
    LONG outLong = 0;
    VARIANT outVar;
    IOrvalexXml* outNode = nullptr;
    IOrvalexXmlNodeList* outNodeList = nullptr;
    IUnknown* outUnknown = nullptr;
    VARIANT owned;  // a converted or dereferenced value the slot owns
    // The reference that QueryInterface returned; node is the same pointer without a count of its
    // own.
    IOrvalexXml* heldNode = nullptr;

    ArgSlot() {
        VariantInit(&var);
        VariantInit(&outVar);
        VariantInit(&owned);
    }
    ArgSlot(const ArgSlot&) = delete;
    ArgSlot& operator=(const ArgSlot&) = delete;
    // Releases what nobody took over. Values that giveResult moved out are null or VT_EMPTY by
    // now, so the out fields still hold something just when the call failed or the caller wanted
    // no result.
    ~ArgSlot() {
        VariantClear(&owned);
        if (heldNode) heldNode->Release();
        SysFreeString(outBstr);
        VariantClear(&outVar);
        if (outNode) outNode->Release();
        if (outNodeList) outNodeList->Release();
        if (outUnknown) outUnknown->Release();
    }
};

// The C type of each parameter type and how a slot supplies it.
template <ParamType T>
struct Param;
// Param has no general definition, so a table entry whose type lacks a specialization fails to
// compile. A new type also needs a case in takeArgument if it is an input, or in giveResult if it
// is an output.
template <>
struct Param<ParamType::Bstr> {
    using type = BSTR;
    static type get(ArgSlot& a) { return a.bstr; }
};
template <>
struct Param<ParamType::Long> {
    using type = LONG;
    static type get(ArgSlot& a) { return a.lng; }
};
template <>
struct Param<ParamType::Variant> {
    using type = VARIANT;  // by value: the member borrows it
    static type get(ArgSlot& a) { return a.var; }
};
template <>
struct Param<ParamType::Node> {
    using type = IOrvalexXml*;
    static type get(ArgSlot& a) { return a.node; }
};
template <>
struct Param<ParamType::BstrOut> {
    using type = BSTR*;
    static type get(ArgSlot& a) { return &a.outBstr; }
};
template <>
struct Param<ParamType::LongOut> {
    using type = LONG*;
    static type get(ArgSlot& a) { return &a.outLong; }
};
template <>
struct Param<ParamType::VariantOut> {
    using type = VARIANT*;
    static type get(ArgSlot& a) { return &a.outVar; }
};
template <>
struct Param<ParamType::NodeOut> {
    using type = IOrvalexXml**;
    static type get(ArgSlot& a) { return &a.outNode; }
};

template <>
struct Param<ParamType::NodeListOut> {
    using type = IOrvalexXmlNodeList**;
    static type get(ArgSlot& a) { return &a.outNodeList; }
};
template <>
struct Param<ParamType::UnknownOut> {
    using type = IUnknown**;
    static type get(ArgSlot& a) { return &a.outUnknown; }
};

using SlotCall = HRESULT (*)(void* instance, ArgSlot* args);

// Calls entry I of Table through the instance's vtable, with the entry's
// parameter types: the binary contract of the interface.
template <const MemberInfo* Table, size_t I, size_t... K>
HRESULT callSlotWith(void* instance, ArgSlot* args, std::index_sequence<K...>) {
    using Function =
        HRESULT(STDMETHODCALLTYPE*)(void*, typename Param<Table[I].params[K].type>::type...);
    // The first word of a COM object's interface is the address of its vtable. instance must be
    // the interface the table describes; through another one, the same slot number would reach a
    // different function.
    void** vtable = *static_cast<void***>(instance);
    Function function = reinterpret_cast<Function>(vtable[Table[I].slot]);
    // The packs expand in step: parameter K takes its C type and its value from the same table
    // entry, so a LongOut passes the address of args[K].outLong.
    return function(instance, Param<Table[I].params[K].type>::get(args[K])...);
}

template <const MemberInfo* Table, size_t I>
HRESULT callSlot(void* instance, ArgSlot* args) {
    (void)args;  // unused for members without parameters
    return callSlotWith<Table, I>(instance, args, std::make_index_sequence<Table[I].paramCount>{});
}

// Element n calls entry n of Table; lookUp depends on this match.
template <const MemberInfo* Table, size_t... I>
constexpr std::array<SlotCall, sizeof...(I)> makeCalls(std::index_sequence<I...>) {
    return {{&callSlot<Table, I>...}};
}

// The argument serves to deduce N. Table must be a template argument, because its entries decide
// the types in the call.
template <const MemberInfo* Table, size_t N>
constexpr std::array<SlotCall, N> callsFor(const MemberInfo (&)[N]) {
    return makeCalls<Table>(std::make_index_sequence<N>{});
}

// A member table without such an array and a lookUp line in callFor has no calls, and invokeMember
// then gives DISP_E_MEMBERNOTFOUND.
constexpr auto kOrvalexXmlCalls =
    callsFor<member_table::kOrvalexXmlMembers>(member_table::kOrvalexXmlMembers);
constexpr auto kXmlFactoryCalls =
    callsFor<member_table::kXmlFactoryMembers>(member_table::kXmlFactoryMembers);

constexpr auto kOrvalexXml2Calls =
    callsFor<member_table::kOrvalexXml2Members>(member_table::kOrvalexXml2Members);
constexpr auto kNodeListCalls =
    callsFor<member_table::kOrvalexXmlNodeListMembers>(member_table::kOrvalexXmlNodeListMembers);

// The entry's call when member is one of table's entries.
template <size_t N, size_t M>
bool lookUp(const MemberInfo (&table)[N], const std::array<SlotCall, M>& calls,
            const MemberInfo& member, SlotCall& call) {
    // Membership goes by address, not by content, so member must be the table's own entry and not
    // a copy. The third entry lies at table + 2 and takes calls[2].
    if (&member < table || &member >= table + N) return false;
    call = calls[static_cast<size_t>(&member - table)];
    return true;
}

// The call for a member of a table that has vtable slots (the member may be
// one of a base interface's); null otherwise.
SlotCall callFor(const MemberInfo& member) {
    SlotCall call = nullptr;
    if (lookUp(member_table::kOrvalexXmlMembers, kOrvalexXmlCalls, member, call) ||
        lookUp(member_table::kXmlFactoryMembers, kXmlFactoryCalls, member, call) ||
        lookUp(member_table::kOrvalexXml2Members, kOrvalexXml2Calls, member, call) ||
        lookUp(member_table::kOrvalexXmlNodeListMembers, kNodeListCalls, member, call))
        return call;
    return nullptr;
}

// A VT_VARIANT | VT_BYREF argument stands for the VARIANT it points at.
const VARIANT* throughReference(const VARIANT* v) {
    if (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) return v->pvarVal;
    return v;
}

// VariantChangeType and VariantCopyInd only read their source; MinGW's
// headers declare it without const.
VARIANT* mutableSource(const VARIANT* v) {
    return const_cast<VARIANT*>(v);
}

bool isMissing(const VARIANT* v) {
    return v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND;
}

// Keeps the two codes that tell the caller something more exact and turns other conversion errors
// into a type mismatch.
HRESULT coercionFailure(HRESULT hr) {
    if (hr == E_OUTOFMEMORY || hr == DISP_E_OVERFLOW) return hr;
    return DISP_E_TYPEMISMATCH;
}

// Fills slot from the caller's argument for an [in] parameter of type t.
HRESULT takeArgument(ParamType t, const VARIANT* given, ArgSlot& slot) {
    const VARIANT* v = throughReference(given);
    // An omitted argument is refused for Variant parameters too, so the member does not receive
    // the marker value.
    if (isMissing(v)) return DISP_E_PARAMNOTOPTIONAL;
    HRESULT hr = S_OK;
    switch (t) {
        case ParamType::Bstr:
            // An existing BSTR is lent without copying, even a null one. Other types are converted
            // into owned, which keeps the new string alive until the slot is destroyed: the number
            // 12 arrives as "12".
            if (v->vt == VT_BSTR) {
                slot.bstr = v->bstrVal;
            } else if (v->vt == (VT_BSTR | VT_BYREF) && v->pbstrVal) {
                slot.bstr = *v->pbstrVal;
            } else {
                hr = VariantChangeType(&slot.owned, mutableSource(v), 0, VT_BSTR);
                if (FAILED(hr)) return coercionFailure(hr);
                slot.bstr = slot.owned.bstrVal;
            }
            return S_OK;
        case ParamType::Long:
            if (v->vt == VT_I4) {
                slot.lng = v->lVal;
                return S_OK;
            }
            // The string "42" becomes 42, while the double 3000000000 does not fit a LONG and
            // gives DISP_E_OVERFLOW.
            hr = VariantChangeType(&slot.owned, mutableSource(v), 0, VT_I4);
            if (FAILED(hr)) return coercionFailure(hr);
            slot.lng = slot.owned.lVal;
            return S_OK;
        case ParamType::Variant:
            if (v->vt & VT_BYREF) {
                // Follows the reference and copies the value, since the member expects a plain
                // VARIANT. var then shares its contents with owned, and owned alone is cleared.
                hr = VariantCopyInd(&slot.owned, mutableSource(v));
                if (FAILED(hr)) return coercionFailure(hr);
                slot.var = slot.owned;
            } else {
                slot.var = *v;  // borrowed, as an [in] VARIANT is
            }
            return S_OK;
        case ParamType::Node: {
            IUnknown* object = nullptr;
            if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
                object = v->punkVal;
            } else if ((v->vt == (VT_DISPATCH | VT_BYREF) || v->vt == (VT_UNKNOWN | VT_BYREF)) &&
                       v->ppunkVal) {
                object = *v->ppunkVal;
            } else if (v->vt != VT_EMPTY && v->vt != VT_NULL) {
                return DISP_E_TYPEMISMATCH;
            }
            if (!object) return S_OK;  // Nothing: a null node
            // The argument may be a different interface of the object, with another vtable, so it
            // cannot simply be cast to IOrvalexXml.
            if (FAILED(object->QueryInterface(IID_IOrvalexXml,
                                              reinterpret_cast<void**>(&slot.heldNode))) ||
                !slot.heldNode) {
                slot.heldNode = nullptr;
                return DISP_E_TYPEMISMATCH;
            }
            slot.node = slot.heldNode;
            return S_OK;
        }
        // Reached when an output type stands anywhere but last, because invokeMember treats just
        // the last parameter as a result.
        default:
            return E_UNEXPECTED;
    }
}

// Moves the [out, retval] value of slot into result (VariantInit'ed).
void giveResult(ParamType t, ArgSlot& slot, VARIANT* result) {
    switch (t) {
        case ParamType::BstrOut:
            result->vt = VT_BSTR;
            result->bstrVal = slot.outBstr;
            // Ownership has passed to result; without this the slot's destructor would free the
            // string the caller now holds.
            slot.outBstr = nullptr;
            break;
        case ParamType::LongOut:
            result->vt = VT_I4;
            result->lVal = slot.outLong;
            break;
        case ParamType::VariantOut:
            *result = slot.outVar;
            // Resets the type without freeing anything, so the contents belong to result alone.
            VariantInit(&slot.outVar);
            break;
        case ParamType::NodeOut:
            result->vt = VT_DISPATCH;
            result->pdispVal = slot.outNode;
            slot.outNode = nullptr;
            break;
        case ParamType::NodeListOut:
            result->vt = VT_DISPATCH;
            result->pdispVal = slot.outNodeList;
            slot.outNodeList = nullptr;
            break;
        case ParamType::UnknownOut:
            result->vt = VT_UNKNOWN;
            result->punkVal = slot.outUnknown;
            slot.outUnknown = nullptr;
            break;
        default:
            break;
    }
}

// EXCEPINFO for a member that returned hr, from the error information it
// published (taken from the thread, as a scripting host would).
void describeFailure(const TypeEntry& type, void* instance, HRESULT hr, EXCEPINFO* excepInfo) {
    if (!excepInfo) return;
    std::memset(excepInfo, 0, sizeof *excepInfo);
    excepInfo->scode = hr;
    ISupportErrorInfo* support = nullptr;
    auto* unknown = static_cast<IUnknown*>(instance);
    bool supported = false;
    if (SUCCEEDED(
            unknown->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) &&
        support) {
        // Error information counts just when the object vouches for it on this interface.
        // Otherwise scode is the one field filled in, and the thread's error object is left where
        // it is.
        supported = support->InterfaceSupportsErrorInfo(*type.guid) == S_OK;
        support->Release();
    }
    if (!supported) return;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return;
    info->GetSource(&excepInfo->bstrSource);
    info->GetDescription(&excepInfo->bstrDescription);
    info->GetHelpFile(&excepInfo->bstrHelpFile);
    info->GetHelpContext(&excepInfo->dwHelpContext);
    info->Release();
}

// Maps the arguments to parameters, converts them into slots, calls the member and hands over its
// result. An argument that cannot be matched or converted is reported before the member is called.
HRESULT invokeMember(const TypeEntry& type, const MemberInfo& member, void* instance,
                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    const SlotCall call = callFor(member);
    if (!call) return DISP_E_MEMBERNOTFOUND;
    // Three parameters ending in a LongOut give hasResult true and inCount 2: args[0] and args[1]
    // are inputs, and args[2] receives the result.
    const bool hasResult =
        member.paramCount > 0 && member_table::isOut(member.params[member.paramCount - 1].type);
    const UINT inCount = member.paramCount - (hasResult ? 1u : 0u);
    if (params->cArgs != inCount) return DISP_E_BADPARAMCOUNT;

    // Which rgvarg entry feeds each [in] parameter: named arguments first
    // (rgvarg[0..cNamedArgs-1]), then the positional ones in reverse order.
    int source[member_table::kMaxParams];
    for (int& s : source) s = -1;
    const UINT positional = params->cArgs - params->cNamedArgs;
    // With cArgs 3 and one named argument, positional is 2: source[0] is 2 and source[1] is 1,
    // while rgvarg[0] is left for the named argument.
    for (UINT j = 0; j < positional; ++j) source[j] = static_cast<int>(params->cArgs - 1 - j);
    for (UINT k = 0; k < params->cNamedArgs; ++k) {
        DISPID id = params->rgdispidNamedArgs[k];
        // A property put labels its new value DISPID_PROPERTYPUT instead of giving a parameter
        // index. The value is the last input, so for a property with one index argument inCount is
        // 2 and the id becomes 1.
        if (id == DISPID_PROPERTYPUT && member.kind == MemberKind::PropPut)
            id = static_cast<DISPID>(inCount - 1);
        // Refuses an id outside the inputs and one whose parameter is already filled. Named
        // arguments lead rgvarg, so k is also the index to report.
        if (id < 0 || static_cast<UINT>(id) >= inCount || source[id] >= 0) {
            if (argErr) *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        source[id] = static_cast<int>(k);
    }

    ArgSlot args[member_table::kMaxParams];
    for (UINT p = 0; p < inCount; ++p) {
        if (source[p] < 0) return DISP_E_PARAMNOTOPTIONAL;
        const HRESULT hr = takeArgument(member.params[p].type, &params->rgvarg[source[p]], args[p]);
        if (FAILED(hr)) {
            if (argErr) *argErr = static_cast<UINT>(source[p]);
            return hr;
        }
    }

    SetErrorInfo(0, nullptr);  // what the member publishes is what a failure reports
    const HRESULT hr = call(instance, args);
    // The member's own HRESULT travels in excepInfo->scode, and DISP_E_EXCEPTION tells the caller
    // to look there.
    if (FAILED(hr)) {
        describeFailure(type, instance, hr, excepInfo);
        return DISP_E_EXCEPTION;
    }
    if (hasResult && result)
        giveResult(member.params[member.paramCount - 1].type, args[inCount], result);
    return S_OK;
}

}  // namespace

// Checks the raw arguments, selects the member by DispID and flags, and turns C++ exceptions into
// HRESULTs so that they do not cross the COM boundary.
HRESULT TypeInfoDispatch::invoke(const TypeEntry& type, void* instance, DISPID dispid, WORD flags,
                                 DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                 UINT* argErr) {
    if (!instance || !params) return E_INVALIDARG;
    // Ruling out more named arguments than arguments in total keeps cArgs - cNamedArgs in
    // invokeMember from wrapping round.
    if ((params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs)) {
        return E_INVALIDARG;
    }
    // Does not free what result held before. It stays VT_EMPTY if the call fails or the member has
    // no result.
    if (result) VariantInit(result);
    const MemberInfo* member = member_table::memberToInvoke(type, dispid, flags);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    try {
        return invokeMember(type, *member, instance, params, result, excepInfo, argErr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT TypeInfoDispatch::typeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT TypeInfoDispatch::typeInfo(int typeIndex, UINT index, ITypeInfo** typeInfo) {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ITypeLib* library = nullptr;
    HRESULT hr = moduleTypeLibrary(&library);
    if (FAILED(hr)) return hr;
    // typeIndex must be valid for kTypes. The lookup goes by GUID, so the library need not list
    // its types in table order.
    hr = library->GetTypeInfoOfGuid(*member_table::kTypes[typeIndex].guid, typeInfo);
    // The type information returned carries its own reference, so the library can be let go here.
    library->Release();
    return hr;
}

// riid is a reserved argument of IDispatch and has to be IID_NULL.
HRESULT TypeInfoDispatch::idsOfNames(int typeIndex, REFIID riid, LPOLESTR* names, UINT count,
                                     DISPID* dispids) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = typeInfo(typeIndex, 0, &info);
    if (FAILED(hr)) return hr;
    hr = info->GetIDsOfNames(names, count, dispids);
    info->Release();
    return hr;
}

// Leaves the call to ITypeInfo::Invoke, which for a TableTypeInfo leads back to invoke above.
// instance must be the interface that typeIndex stands for.
HRESULT TypeInfoDispatch::dispatch(int typeIndex, void* instance, REFIID riid, DISPID dispid,
                                   WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argErr) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = typeInfo(typeIndex, 0, &info);
    if (FAILED(hr)) return hr;
    // A type library describes a dual interface twice; Invoke must run on
    // the vtable view (the dispatch view would call IDispatch::Invoke on the
    // object again).
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
        const bool dualDispatchView =
            attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
        // attr must not be used after this, which is why the test result is stored first.
        info->ReleaseTypeAttr(attr);
        HREFTYPE vtableRef = 0;
        ITypeInfo* vtableView = nullptr;
        if (dualDispatchView &&
            SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef)) &&
            SUCCEEDED(info->GetRefTypeInfo(vtableRef, &vtableView))) {
            // Swaps one reference for the other, so the single Release at the end fits both views.
            // If the vtable view cannot be had, the original stays in use.
            info->Release();
            info = vtableView;
        }
    }
    // Script hosts pass "no object" as VT_NULL (JScript null) or VT_EMPTY;
    // ITypeInfo::Invoke refuses both for an interface parameter, so such
    // arguments go over as a null VT_DISPATCH.
    const MemberInfo* member =
        member_table::memberToInvoke(member_table::kTypes[typeIndex], dispid, flags);
    // Shallow copies that borrow the caller's contents, so they must not be cleared. The caller's
    // own rgvarg stays unchanged.
    VARIANT args[member_table::kMaxParams];
    DISPPARAMS adjusted{};
    DISPPARAMS* toInvoke = params;
    // Position follows from plain reversal just when there are no named arguments: of two
    // arguments, rgvarg[0] is parameter 1 and rgvarg[1] is parameter 0. In other cases the
    // caller's params go on as they are.
    if (member && params && params->rgvarg && params->cArgs <= member_table::kMaxParams &&
        params->cNamedArgs == 0) {
        bool changed = false;
        for (UINT i = 0; i < params->cArgs; ++i) {
            args[i] = params->rgvarg[i];
            const UINT position = params->cArgs - 1 - i;  // rgvarg holds the arguments last first
            if (position < member->paramCount && member->params[position].type == ParamType::Node &&
                (V_VT(&args[i]) == VT_NULL || V_VT(&args[i]) == VT_EMPTY)) {
                V_VT(&args[i]) = VT_DISPATCH;
                V_DISPATCH(&args[i]) = nullptr;
                changed = true;
            }
        }
        if (changed) {
            adjusted = *params;
            adjusted.rgvarg = args;
            toInvoke = &adjusted;
        }
    }
    // What the member publishes is what a failure reports.
    SetErrorInfo(0, nullptr);
    // An unknown member is not handled above; it reaches this call, whose result reports it.
    hr = info->Invoke(instance, dispid, flags, toInvoke, result, excepInfo, argErr);
    info->Release();
    return hr;
}
