// The type library that OrvalexXml.dll carries as resource TYPELIB 1 (made
// by widl from the IDL), read back through OLE Automation and compared with
// the member table: library attributes, the types with their kinds, flags
// and help strings, and every member's DispID, kind, vtable offset,
// parameter names and help string. (widl lists the interfaces before the
// coclasses, so the types are looked up by their GUIDs.)
#include <gtest/gtest.h>

#include <string>

#include "com/member_table.h"

namespace {

using namespace member_table;

#define WIDEN2(text) L##text
#define WIDEN(text) WIDEN2(text)

std::string narrow(BSTR text) {
    std::string out;
    for (const OLECHAR* c = text; c && *c; ++c) out += static_cast<char>(*c);
    SysFreeString(text);
    return out;
}

INVOKEKIND invokeKindOf(MemberKind kind) {
    switch (kind) {
        case MemberKind::PropGet:
            return INVOKE_PROPERTYGET;
        case MemberKind::PropPut:
            return INVOKE_PROPERTYPUT;
        case MemberKind::Method:
            break;
    }
    return INVOKE_FUNC;
}

class EmbeddedTypeLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(WIDEN(ORVALEX_DLL), REGKIND_NONE, &m_library), S_OK) << ORVALEX_DLL;
    }
    void TearDown() override {
        if (m_library) m_library->Release();
    }

    // The members of an interface as the type library lists them: the
    // vtable view of a dual interface, the dispatch view of a dispinterface.
    void checkMembers(ITypeInfo* info, const TypeEntry& type) {
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        const WORD functions = attr->cFuncs;
        info->ReleaseTypeAttr(attr);
        ASSERT_EQ(functions, type.memberCount) << type.name;
        for (UINT i = 0; i < functions; ++i) {
            const MemberInfo& m = type.members[i];
            FUNCDESC* f = nullptr;
            ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
            EXPECT_EQ(f->memid, m.dispid) << m.name;
            EXPECT_EQ(f->invkind, invokeKindOf(m.kind)) << m.name;
            EXPECT_EQ(f->cParams, m.paramCount) << m.name;
            if (type.kind == TypeKind::DualInterface) {
                EXPECT_EQ(f->oVft, static_cast<SHORT>(m.slot * sizeof(void*))) << m.name;
                EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT) << m.name;
            } else {
                EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_VOID) << m.name;
            }
            BSTR names[kMaxParams + 1] = {};
            UINT count = 0;
            ASSERT_EQ(info->GetNames(f->memid, names, kMaxParams + 1, &count), S_OK);
            // GetNames answers for the first member with the DispID: a put
            // accessor's own parameter name cannot be asked for this way.
            EXPECT_EQ(narrow(names[0]), m.name);
            for (UINT n = 1; n < count; ++n) {
                const std::string param = narrow(names[n]);
                if (m.kind != MemberKind::PropPut) {
                    EXPECT_EQ(param, m.params[n - 1].name) << m.name;
                }
            }
            for (int p = 0; p < m.paramCount && p < f->cParams; ++p) {
                const USHORT flags = f->lprgelemdescParam[p].paramdesc.wParamFlags;
                if (isOut(m.params[p].type)) {
                    EXPECT_EQ(flags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL),
                              PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)
                        << m.name;
                } else {
                    EXPECT_TRUE(flags & PARAMFLAG_FIN) << m.name;
                }
            }
            BSTR help = nullptr;
            ASSERT_EQ(info->GetDocumentation(f->memid, nullptr, &help, nullptr, nullptr), S_OK);
            // A property's accessors share one DispID and one help string.
            EXPECT_EQ(narrow(help), m.helpString) << m.name;
            info->ReleaseFuncDesc(f);
        }
    }

    ITypeLib* m_library = nullptr;
};

TEST_F(EmbeddedTypeLibrary, LibraryAttributesAreThoseOfTheTable) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(m_library->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, *kLibrary.libid));
    EXPECT_EQ(attr->wMajorVerNum, kLibrary.majorVersion);
    EXPECT_EQ(attr->wMinorVerNum, kLibrary.minorVersion);
    EXPECT_EQ(attr->lcid, kLibrary.lcid);
    m_library->ReleaseTLibAttr(attr);
    BSTR name = nullptr, help = nullptr;
    ASSERT_EQ(m_library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(narrow(name), kLibrary.name);
    EXPECT_EQ(narrow(help), kLibrary.helpString);
}

TEST_F(EmbeddedTypeLibrary, TypesKindsFlagsAndMembersAreThoseOfTheTable) {
    ASSERT_EQ(m_library->GetTypeInfoCount(), static_cast<UINT>(kLibrary.typeCount));
    for (int i = 0; i < kLibrary.typeCount; ++i) {
        const TypeEntry& type = kTypes[i];
        SCOPED_TRACE(type.name);
        ITypeInfo* info = nullptr;
        ASSERT_EQ(m_library->GetTypeInfoOfGuid(*type.guid, &info), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        const TYPEKIND kind = attr->typekind;
        const WORD flags = attr->wTypeFlags;
        const WORD implemented = attr->cImplTypes;
        info->ReleaseTypeAttr(attr);
        // A dual interface's dispatch view lacks FOLEAUTOMATION; its vtable
        // view (checked below) has every flag.
        if (type.kind != TypeKind::DualInterface) {
            EXPECT_EQ(flags & type.typeFlags, type.typeFlags);
        }
        BSTR name = nullptr, help = nullptr;
        ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr), S_OK);
        EXPECT_EQ(narrow(name), type.name);
        EXPECT_EQ(narrow(help), type.helpString);
        switch (type.kind) {
            case TypeKind::CoClass:
                EXPECT_EQ(kind, TKIND_COCLASS);
                ASSERT_EQ(implemented, type.implCount);
                for (int n = 0; n < type.implCount; ++n) {
                    INT implFlags = 0;
                    EXPECT_EQ(info->GetImplTypeFlags(n, &implFlags), S_OK);
                    EXPECT_EQ(implFlags, type.implemented[n].implTypeFlags);
                    HREFTYPE ref = 0;
                    ITypeInfo* target = nullptr;
                    ASSERT_EQ(info->GetRefTypeOfImplType(n, &ref), S_OK);
                    ASSERT_EQ(info->GetRefTypeInfo(ref, &target), S_OK);
                    TYPEATTR* targetAttr = nullptr;
                    ASSERT_EQ(target->GetTypeAttr(&targetAttr), S_OK);
                    EXPECT_TRUE(
                        IsEqualGUID(targetAttr->guid, *kTypes[type.implemented[n].typeIndex].guid));
                    target->ReleaseTypeAttr(targetAttr);
                    target->Release();
                }
                break;
            case TypeKind::DispInterface:
                EXPECT_EQ(kind, TKIND_DISPATCH);
                checkMembers(info, type);
                break;
            case TypeKind::DualInterface: {
                // A dual interface is listed as its dispatch view; its vtable
                // view holds the members with their slots.
                EXPECT_EQ(kind, TKIND_DISPATCH);
                HREFTYPE ref = 0;
                ITypeInfo* vtable = nullptr;
                ASSERT_EQ(info->GetRefTypeOfImplType(-1, &ref), S_OK);
                ASSERT_EQ(info->GetRefTypeInfo(ref, &vtable), S_OK);
                TYPEATTR* vtableAttr = nullptr;
                ASSERT_EQ(vtable->GetTypeAttr(&vtableAttr), S_OK);
                EXPECT_EQ(vtableAttr->typekind, TKIND_INTERFACE);
                EXPECT_EQ(vtableAttr->wTypeFlags & type.typeFlags, type.typeFlags);
                vtable->ReleaseTypeAttr(vtableAttr);
                checkMembers(vtable, type);
                vtable->Release();
                break;
            }
        }
        info->Release();
    }
}

}  // namespace
