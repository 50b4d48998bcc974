// The type information of one member-table type.
#include "com/type_info.h"

#include <oleauto.h>

#include <cstring>
#include <string>

#include "com/class_factory.h"
#include "com/type_info_dispatch.h"
#include "com/type_info_library.h"

namespace {

using member_table::MemberInfo;
using member_table::MemberKind;
using member_table::ParamType;
using member_table::TypeKind;

// The caller owns the BSTR; it is null if the allocation fails. ascii must not be null, and an
// empty string gives an empty BSTR rather than a null one.
BSTR bstrOf(const char* ascii) {
    std::basic_string<OLECHAR> text;
    // Going through unsigned char prevents sign extension of bytes from 0x80 up: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* c = ascii; *c; ++c)
        text += static_cast<OLECHAR>(static_cast<unsigned char>(*c));
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

INVOKEKIND invokeKindOf(MemberKind kind) {
    switch (kind) {
        case MemberKind::PropGet:
            return INVOKE_PROPERTYGET;
        case MemberKind::PropPut:
            return INVOKE_PROPERTYPUT;
        default:
            return INVOKE_FUNC;
    }
}

}  // namespace

// Builds the whole description up front, so that the getters can hand out pointers into it. index
// must be valid for kTypes; m_entry refers to the table entry and does not copy it.
TableTypeInfo::TableTypeInfo(TypeInfoLibrary& library, int index)
    : m_library(library), m_index(index), m_entry(member_table::kTypes[index]) {
    std::memset(&m_attr, 0, sizeof m_attr);
    m_attr.guid = *m_entry.guid;
    m_attr.lcid = member_table::kLibrary.lcid;
    m_attr.memidConstructor = MEMBERID_NIL;
    m_attr.memidDestructor = MEMBERID_NIL;
    m_attr.wTypeFlags = m_entry.typeFlags;
    m_attr.cbAlignment = static_cast<WORD>(alignof(void*));
    const bool coclass = m_entry.kind == TypeKind::CoClass;
    const bool dispatchOnly = m_entry.kind == TypeKind::DispInterface;
    m_attr.typekind = coclass ? TKIND_COCLASS : dispatchOnly ? TKIND_DISPATCH : TKIND_INTERFACE;
    // An interface reports one implemented type, its base, which GetRefTypeOfImplType(0)
    // identifies.
    m_attr.cImplTypes = coclass ? m_entry.implCount : 1;
    m_attr.cbSizeInstance = coclass ? 0 : static_cast<ULONG>(sizeof(void*));

    // Slots 0 to 2 are IUnknown's and 3 to 6 IDispatch's, so 6 is the starting maximum. If the
    // highest member slot is 9, cbSizeVft becomes 10 * 8 = 80 bytes with 8-byte pointers.
    uint16_t lastSlot = 6;  // IUnknown and IDispatch
    m_funcs.reserve(m_entry.memberCount);
    for (uint16_t i = 0; i < m_entry.memberCount; ++i) {
        const MemberInfo& m = m_entry.members[i];
        if (m.slot > lastSlot) lastSlot = m.slot;
        // The FUNCDESC below keeps a raw pointer into this vector. It stays valid because the
        // vector has its final size from the start and a deque does not move existing elements
        // when it grows at the end.
        std::vector<ELEMDESC>& params = m_params.emplace_back(m.paramCount);
        for (int p = 0; p < m.paramCount; ++p) {
            std::memset(&params[p], 0, sizeof(ELEMDESC));
            params[p].tdesc = typeOf(m.params[p].type);
            params[p].paramdesc.wParamFlags = member_table::isOut(m.params[p].type)
                                                  ? PARAMFLAG_FOUT | PARAMFLAG_FRETVAL
                                                  : PARAMFLAG_FIN;
        }
        FUNCDESC f;
        std::memset(&f, 0, sizeof f);
        f.memid = m.dispid;
        f.lprgelemdescParam = params.empty() ? nullptr : params.data();
        f.funckind = dispatchOnly ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        f.invkind = invokeKindOf(m.kind);
        f.callconv = CC_STDCALL;
        f.cParams = m.paramCount;
        // oVft is a byte offset, not a slot number: slot 7 gives 56 with 8-byte pointers and 28
        // with 4-byte ones.
        f.oVft = dispatchOnly ? 0 : static_cast<SHORT>(m.slot * sizeof(void*));
        f.elemdescFunc.tdesc.vt = dispatchOnly ? VT_VOID : VT_HRESULT;
        m_funcs.push_back(f);
    }
    m_attr.cFuncs = m_entry.memberCount;
    m_attr.cbSizeVft = coclass ? 0 : static_cast<WORD>((lastSlot + 1) * sizeof(void*));
}

// Gives a pointed-at description a lasting address, since TYPEDESC refers to its target by raw
// pointer. With a vector instead of a deque, growth would leave earlier lptdesc values dangling.
TYPEDESC* TableTypeInfo::keep(const TYPEDESC& desc) {
    m_pointees.push_back(desc);
    return &m_pointees.back();
}

// Works from the inside out: plain makes the leaf, and pointerTo stores its target with keep and
// returns a VT_PTR to it. For LongOut, the VT_I4 part ends up in m_pointees and the VT_PTR part is
// returned by value.
TYPEDESC TableTypeInfo::typeOf(ParamType type) {
    TYPEDESC node;  // IOrvalexXml, by reference into the library
    std::memset(&node, 0, sizeof node);
    node.vt = VT_USERDEFINED;
    node.hreftype = member_table::kIOrvalexXml;
    auto plain = [](VARTYPE vt) {
        TYPEDESC d;
        std::memset(&d, 0, sizeof d);
        d.vt = vt;
        return d;
    };
    auto pointerTo = [this, &plain](const TYPEDESC& target) {
        TYPEDESC d = plain(VT_PTR);
        d.lptdesc = keep(target);
        return d;
    };
    switch (type) {
        case ParamType::Bstr:
            return plain(VT_BSTR);
        case ParamType::Long:
            return plain(VT_I4);
        case ParamType::Variant:
            return plain(VT_VARIANT);
        case ParamType::Node:
            return pointerTo(node);
        case ParamType::BstrOut:
            return pointerTo(plain(VT_BSTR));
        case ParamType::LongOut:
            return pointerTo(plain(VT_I4));
        case ParamType::VariantOut:
            return pointerTo(plain(VT_VARIANT));
        case ParamType::NodeOut:
            // Two levels: the interface pointer, and the place the member writes it to. The inner
            // call runs first, so two entries are added to m_pointees.
            return pointerTo(pointerTo(node));
        case ParamType::NodeListOut: {
            TYPEDESC list = node;
            list.hreftype = member_table::kIOrvalexXmlNodeList;
            return pointerTo(pointerTo(list));
        }
        case ParamType::UnknownOut:
            return pointerTo(plain(VT_UNKNOWN));
    }
    return plain(VT_EMPTY);
}

HRESULT TableTypeInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITypeInfo)) return E_NOINTERFACE;
    *ppv = static_cast<ITypeInfo*>(this);
    AddRef();
    return S_OK;
}

// Counting on the library keeps it, and with it the descriptions lent out here, alive while a
// client holds nothing but this type information.
ULONG TableTypeInfo::AddRef() {
    return m_library.addReference();
}

ULONG TableTypeInfo::Release() {
    return m_library.releaseReference();
}

HRESULT TableTypeInfo::GetTypeAttr(TYPEATTR** attr) {
    if (!attr) return E_INVALIDARG;
    *attr = &m_attr;
    return S_OK;
}

HRESULT TableTypeInfo::GetTypeComp(ITypeComp** comp) {
    if (comp) *comp = nullptr;
    return E_NOTIMPL;
}

HRESULT TableTypeInfo::GetFuncDesc(UINT index, FUNCDESC** desc) {
    if (!desc) return E_INVALIDARG;
    *desc = nullptr;
    if (index >= m_funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    *desc = &m_funcs[index];
    return S_OK;
}

HRESULT TableTypeInfo::GetVarDesc(UINT, VARDESC** desc) {
    if (!desc) return E_INVALIDARG;
    *desc = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;  // no variables
}

// Writes the member's name, then its parameter names in table order, the [out, retval] one
// included, until maxNames is reached. With two parameters and maxNames 2, the caller gets the
// member and the first parameter. The caller frees the strings.
HRESULT TableTypeInfo::GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    const MemberInfo* m = member_table::memberByDispid(m_entry, memid);
    if (!m) return TYPE_E_ELEMENTNOTFOUND;
    if (maxNames == 0) return S_OK;
    names[(*count)++] = bstrOf(m->name);
    for (int p = 0; p < m->paramCount && *count < maxNames; ++p)
        names[(*count)++] = bstrOf(m->params[p].name);
    return S_OK;
}

// For a coclass the reference is the type index of the implemented interface. For an interface,
// index 0 is the base from the table, or kDispatchRef when baseOf finds none.
HRESULT TableTypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* ref) {
    if (!ref) return E_INVALIDARG;
    if (m_entry.kind == TypeKind::CoClass) {
        if (index >= m_entry.implCount) return TYPE_E_ELEMENTNOTFOUND;
        *ref = static_cast<HREFTYPE>(m_entry.implemented[index].typeIndex);
        return S_OK;
    }
    if (index == 0) {
        const member_table::TypeEntry* base = member_table::baseOf(m_entry);
        *ref = base ? static_cast<HREFTYPE>(member_table::typeIndexOf(base)) : kDispatchRef;
        return S_OK;
    }
    if (index == static_cast<UINT>(-1) && m_entry.kind == TypeKind::DualInterface) {
        *ref = static_cast<HREFTYPE>(m_index);  // the vtable side of the dual interface: itself
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

// An interface's base carries no flags, so index 0 answers 0. Unlike GetRefTypeOfImplType, index
// -1 is not found here.
HRESULT TableTypeInfo::GetImplTypeFlags(UINT index, INT* flags) {
    if (!flags) return E_INVALIDARG;
    *flags = 0;
    if (m_entry.kind == TypeKind::CoClass) {
        if (index >= m_entry.implCount) return TYPE_E_ELEMENTNOTFOUND;
        *flags = m_entry.implemented[index].implTypeFlags;
        return S_OK;
    }
    return index == 0 ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TableTypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    const MemberInfo* m = member_table::memberByName(m_entry, names[0]);
    if (!m) return DISP_E_UNKNOWNNAME;
    ids[0] = m->dispid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        const int p = member_table::parameterIndex(m_entry, *m, names[i]);
        if (p < 0) {
            // The loop goes on so that later names still get their ids. For a member, a wrong name
            // and the member's first parameter, ids ends up as the DispID, DISPID_UNKNOWN and 0.
            hr = DISP_E_UNKNOWNNAME;
        } else {
            ids[i] = p;
        }
    }
    return hr;
}

// instance must point at the interface this entry describes, because the call goes through its
// vtable by slot number.
HRESULT TableTypeInfo::Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    if (m_entry.kind != TypeKind::DualInterface) return DISP_E_MEMBERNOTFOUND;  // no vtable to call
    return TypeInfoDispatch::invoke(m_entry, instance, memid, flags, params, result, excepInfo,
                                    argErr);
}

// MEMBERID_NIL asks about the type itself. The member lookup comes before the outputs are written,
// so a failed lookup leaves them untouched. Each output is optional, and the caller frees the
// strings.
HRESULT TableTypeInfo::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString,
                                        DWORD* helpContext, BSTR* helpFile) {
    const char* n = m_entry.name;
    const char* doc = m_entry.helpString;
    if (memid != MEMBERID_NIL) {
        const MemberInfo* m = member_table::memberByDispid(m_entry, memid);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        n = m->name;
        doc = m->helpString;
    }
    if (name) *name = bstrOf(n);
    if (docString) *docString = bstrOf(doc);
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
}

HRESULT TableTypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dll, BSTR* name, WORD* ordinal) {
    if (dll) *dll = nullptr;
    if (name) *name = nullptr;
    if (ordinal) *ordinal = 0;
    return TYPE_E_BADMODULEKIND;
}

HRESULT TableTypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** typeInfo) {
    if (!typeInfo) return E_INVALIDARG;
    *typeInfo = nullptr;
    // kDispatchRef is not a table index, so it is answered here; other references go to the
    // library as type indexes.
    if (ref == kDispatchRef) return TYPE_E_CANTLOADLIBRARY;
    return m_library.GetTypeInfo(ref, typeInfo);
}

HRESULT TableTypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* address) {
    if (address) *address = nullptr;
    return TYPE_E_BADMODULEKIND;
}

HRESULT TableTypeInfo::CreateInstance(IUnknown* outer, REFIID riid, PVOID* object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (m_entry.kind != TypeKind::CoClass) return TYPE_E_WRONGTYPEKIND;
    return ClassFactory::createInstance(*m_entry.guid, outer, riid, object);
}

HRESULT TableTypeInfo::GetMops(MEMBERID, BSTR* mops) {
    if (!mops) return E_INVALIDARG;
    *mops = nullptr;
    return S_OK;
}

HRESULT TableTypeInfo::GetContainingTypeLib(ITypeLib** library, UINT* index) {
    if (!library) return E_INVALIDARG;
    // The pointer handed out carries its own reference, which the caller must release.
    m_library.AddRef();
    *library = &m_library;
    if (index) *index = static_cast<UINT>(m_index);
    return S_OK;
}

void TableTypeInfo::ReleaseTypeAttr(TYPEATTR*) {}
void TableTypeInfo::ReleaseFuncDesc(FUNCDESC*) {}
void TableTypeInfo::ReleaseVarDesc(VARDESC*) {}
