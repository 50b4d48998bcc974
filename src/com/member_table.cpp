// Lookups over the member table.
#include "com/member_table.h"

namespace member_table {

// Folds only A to Z, so no locale affects the result. The loop stops at the end of the shorter
// name and both must end there: "Tag" does not match "TagName".
bool sameName(const OLECHAR* name, const char* ascii) {
    if (!name || !ascii) return false;
    for (; *name && *ascii; ++name, ++ascii) {
        OLECHAR a = *name;
        char b = *ascii;
        if (a >= 'A' && a <= 'Z') a = static_cast<OLECHAR>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        // The cast keeps a negative char from being sign-extended in the comparison.
        if (a != static_cast<unsigned char>(b)) return false;
    }
    return *name == 0 && *ascii == 0;
}

const TypeEntry* typeByGuid(REFGUID guid) {
    for (const TypeEntry& type : kTypes) {
        if (IsEqualGUID(*type.guid, guid)) return &type;
    }
    return nullptr;
}

// Compares addresses, so a copy of a table entry gives -1.
int typeIndexOf(const TypeEntry* type) {
    for (int i = 0; i < kLibrary.typeCount; ++i) {
        if (&kTypes[i] == type) return i;
    }
    return -1;
}

const TypeEntry* baseOf(const TypeEntry& type) {
    // The kind is checked too because a coclass can also have an implCount of 1, as XmlFactory
    // does, without deriving from anything. IOrvalexXml2 leads to IOrvalexXml, whose implCount of
    // 0 ends the walk.
    if (type.kind != TypeKind::DualInterface || type.implCount != 1) return nullptr;
    return &kTypes[type.implemented[0].typeIndex];
}

const MemberInfo* memberByName(const TypeEntry& type, const OLECHAR* name) {
    for (const TypeEntry* t = &type; t; t = baseOf(*t)) {
        for (uint16_t i = 0; i < t->memberCount; ++i) {
            if (sameName(name, t->members[i].name)) return &t->members[i];
        }
    }
    return nullptr;
}

// A property's get and put share a DispID, and the first entry wins: 5 gives the propget of Tag.
// memberToInvoke tells the two apart.
const MemberInfo* memberByDispid(const TypeEntry& type, DISPID dispid) {
    for (const TypeEntry* t = &type; t; t = baseOf(*t)) {
        for (uint16_t i = 0; i < t->memberCount; ++i) {
            if (t->members[i].dispid == dispid) return &t->members[i];
        }
    }
    return nullptr;
}

const MemberInfo* memberToInvoke(const TypeEntry& type, DISPID dispid, WORD flags) {
    // As ITypeInfo::Invoke matches INVOKEKIND against the flags: a method
    // needs DISPATCH_METHOD, a propget DISPATCH_PROPERTYGET, a propput
    // DISPATCH_PROPERTYPUT (scripting hosts often pass METHOD | PROPERTYGET).
    for (const TypeEntry* t = &type; t; t = baseOf(*t)) {
        for (uint16_t i = 0; i < t->memberCount; ++i) {
            const MemberInfo& m = t->members[i];
            if (m.dispid != dispid) continue;
            const WORD needs = m.kind == MemberKind::Method    ? DISPATCH_METHOD
                               : m.kind == MemberKind::PropGet ? DISPATCH_PROPERTYGET
                                                               : DISPATCH_PROPERTYPUT;
            // An entry of the wrong kind does not end the search: DispID 5 with
            // DISPATCH_PROPERTYPUT passes over the propget of Tag and returns the propput after
            // it.
            if (flags & needs) return &m;
        }
    }
    return nullptr;
}

int parameterIndex(const TypeEntry& type, const MemberInfo& member, const OLECHAR* name) {
    // A property's get and put share the name: look through every entry of it.
    for (const TypeEntry* t = &type; t; t = baseOf(*t)) {
        for (uint16_t i = 0; i < t->memberCount; ++i) {
            const MemberInfo& m = t->members[i];
            if (m.dispid != member.dispid) continue;
            // Tag's get names its parameter pVal and its put names it value, so either name gives
            // 0, whichever entry was passed in.
            for (int p = 0; p < m.paramCount; ++p) {
                if (sameName(name, m.params[p].name)) return p;
            }
        }
    }
    return -1;
}

}  // namespace member_table
