// The type library of the member table.
#include "com/type_info_library.h"

#include <oleauto.h>

#include <cstring>
#include <string>

#include "com/com_module.h"

namespace {

using member_table::kLibrary;
using member_table::kTypes;

// Widens each byte through unsigned char, so a byte of 0x80 or above becomes a character of the
// same value instead of being sign-extended. The text must not be null. The returned string
// belongs to the caller, who frees it with SysFreeString; it is null when memory runs out.
BSTR bstrOf(const char* ascii) {
    std::basic_string<OLECHAR> text;
    for (const char* c = ascii; *c; ++c)
        text += static_cast<OLECHAR>(static_cast<unsigned char>(*c));
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Writes the stored spelling of a matched name over the caller's buffer, as
// IsName and FindName do.
void restoreCase(LPOLESTR buffer, const char* stored) {
    // Stopping at the shorter of the two strings keeps the write inside the caller's text and
    // leaves its terminator in place. A matched "newxml" becomes "NewXml".
    for (size_t i = 0; stored[i] && buffer[i]; ++i) buffer[i] = static_cast<OLECHAR>(stored[i]);
}

}  // namespace

// The library is built on the first call; the language makes that initialization happen once even
// when threads race for it.
TypeInfoLibrary& TypeInfoLibrary::instance() {
    static TypeInfoLibrary library;
    return library;
}

// m_types has kTypeCount slots, so a type added to kTypes without raising the constant stops the
// build.
static_assert(sizeof kTypes / sizeof kTypes[0] == TypeInfoLibrary::kTypeCount,
              "one TableTypeInfo per type");

TypeInfoLibrary::TypeInfoLibrary() {
    // Fields not set below, such as wLibFlags, stay zero.
    std::memset(&m_attr, 0, sizeof m_attr);
    m_attr.guid = *kLibrary.libid;
    m_attr.lcid = kLibrary.lcid;
    m_attr.syskind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    m_attr.wMajorVerNum = kLibrary.majorVersion;
    m_attr.wMinorVerNum = kLibrary.minorVersion;
    for (int i = 0; i < kLibrary.typeCount; ++i)
        m_types[i] = std::make_unique<TableTypeInfo>(*this, i);
}

// fetch_add returns the count before the change, so just the caller that moves it from 0 to 1
// takes the server lock; going from 1 to 2 takes none.
ULONG TypeInfoLibrary::addReference() {
    const ULONG before = m_references.fetch_add(1);
    if (before == 0) ComModule::lockServer(true);
    return before + 1;
}

// The mirror of addReference: the step from 1 to 0 gives the lock back. Nothing is deleted,
// because the library is a static object and can be referenced again later.
ULONG TypeInfoLibrary::releaseReference() {
    const ULONG before = m_references.fetch_sub(1);
    if (before == 1) ComModule::lockServer(false);
    return before - 1;
}

HRESULT TypeInfoLibrary::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITypeLib)) return E_NOINTERFACE;
    *ppv = static_cast<ITypeLib*>(this);
    AddRef();
    return S_OK;
}

ULONG TypeInfoLibrary::AddRef() {
    return addReference();
}

ULONG TypeInfoLibrary::Release() {
    return releaseReference();
}

UINT TypeInfoLibrary::GetTypeInfoCount() {
    return static_cast<UINT>(kLibrary.typeCount);
}

HRESULT TypeInfoLibrary::GetTypeInfo(UINT index, ITypeInfo** typeInfo) {
    if (!typeInfo) return E_INVALIDARG;
    *typeInfo = nullptr;
    if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
    // The caller receives this reference and must release it.
    m_types[index]->AddRef();
    *typeInfo = m_types[index].get();
    return S_OK;
}

HRESULT TypeInfoLibrary::GetTypeInfoType(UINT index, TYPEKIND* kind) {
    if (!kind) return E_INVALIDARG;
    if (index >= GetTypeInfoCount()) return TYPE_E_ELEMENTNOTFOUND;
    TYPEATTR* attr = nullptr;
    m_types[index]->GetTypeAttr(&attr);
    *kind = attr->typekind;
    return S_OK;
}

HRESULT TypeInfoLibrary::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) {
    if (!typeInfo) return E_INVALIDARG;
    *typeInfo = nullptr;
    // A GUID outside the table has to come back from typeIndexOf as a negative index, which is
    // tested before the cast to unsigned.
    const int index = member_table::typeIndexOf(member_table::typeByGuid(guid));
    if (index < 0) return TYPE_E_ELEMENTNOTFOUND;
    return GetTypeInfo(static_cast<UINT>(index), typeInfo);
}

// Callers all get the address of the same m_attr, not a copy, so they must treat it as read-only.
HRESULT TypeInfoLibrary::GetLibAttr(TLIBATTR** attr) {
    if (!attr) return E_INVALIDARG;
    *attr = &m_attr;
    return S_OK;
}

HRESULT TypeInfoLibrary::GetTypeComp(ITypeComp** comp) {
    if (comp) *comp = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeInfoLibrary::GetDocumentation(INT index, BSTR* name, BSTR* docString,
                                          DWORD* helpContext, BSTR* helpFile) {
    const char* n = kLibrary.name;
    const char* doc = kLibrary.helpString;
    // Index -1 asks for the library's own name and help string; 0 and up select a type, and other
    // values fail before any output is written.
    if (index != -1) {
        if (index < 0 || index >= kLibrary.typeCount) return TYPE_E_ELEMENTNOTFOUND;
        n = kTypes[index].name;
        doc = kTypes[index].helpString;
    }
    // Each output is optional, and a null pointer skips it. The two strings are fresh allocations
    // that the caller frees.
    if (name) *name = bstrOf(n);
    if (docString) *docString = bstrOf(doc);
    if (helpContext) *helpContext = 0;
    if (helpFile) *helpFile = nullptr;
    return S_OK;
}

// Searches the types in table order, each type's own name before its members, and stops at the
// first match. The hash is ignored. A name that is not found is still S_OK, with *found left
// FALSE.
HRESULT TypeInfoLibrary::IsName(LPOLESTR name, ULONG, BOOL* found) {
    if (!name || !found) return E_INVALIDARG;
    *found = FALSE;
    for (const member_table::TypeEntry& type : kTypes) {
        const char* stored = nullptr;
        if (member_table::sameName(name, type.name)) stored = type.name;
        for (uint16_t i = 0; !stored && i < type.memberCount; ++i) {
            if (member_table::sameName(name, type.members[i].name)) stored = type.members[i].name;
        }
        if (stored) {
            restoreCase(name, stored);
            *found = TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

// On entry *found is the room in both arrays, on return the number of entries filled. Each type
// gives at most one entry, so a member name shared by two interfaces yields two entries if there
// is room, or just the first when *found was 1.
HRESULT TypeInfoLibrary::FindName(LPOLESTR name, ULONG, ITypeInfo** typeInfos, MEMBERID* memberIds,
                                  USHORT* found) {
    if (!name || !typeInfos || !memberIds || !found || *found == 0) return E_INVALIDARG;
    const USHORT room = *found;
    USHORT count = 0;
    for (int t = 0; t < kLibrary.typeCount && count < room; ++t) {
        const member_table::TypeEntry& type = kTypes[t];
        MEMBERID id = MEMBERID_NIL;
        const char* stored = nullptr;
        if (member_table::sameName(name, type.name)) {
            // MEMBERID_NIL tells the caller that the type itself matched, not one of its members.
            id = MEMBERID_NIL;
            stored = type.name;
        } else if (const member_table::MemberInfo* m = member_table::memberByName(type, name)) {
            id = m->dispid;
            stored = m->name;
        }
        if (!stored) continue;
        restoreCase(name, stored);
        // Each entry carries its own reference, which the caller releases.
        GetTypeInfo(static_cast<UINT>(t), &typeInfos[count]);
        memberIds[count] = id;
        ++count;
    }
    *found = count;
    return S_OK;
}

void TypeInfoLibrary::ReleaseTLibAttr(TLIBATTR*) {}
