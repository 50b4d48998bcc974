// The type information clients reach through IDispatch::GetTypeInfo and
// IProvideClassInfo: the library ORVALEXXMLLib, its seven types, their
// members' descriptions, names and help strings.
#include <gtest/gtest.h>

#include "com_shell/com_shell_support.h"

using namespace com_shell;

namespace {

// Starts from a live node object, takes its ITypeInfo through GetTypeInfo(0, ...), climbs to the
// containing ITypeLib and compares what both report with expected tables. The first test checks
// the library's attributes, its types by index and by GUID, and the interfaces the OrvalexXml
// coclass lists. The second checks the function descriptions, parameter types, names and help of
// IOrvalexXml. Attribute and function descriptions stay the property of the object that handed
// them out, so they go back to that same object once they have been compared.
struct Doc {
    std::string name, help;
};

// MEMBERID_NIL asks for the type's own name and help, another id for those of that member. The
// check is EXPECT_EQ because ASSERT_EQ needs a function that returns void; after a failure the
// caller's comparisons still run.
Doc docOf(ITypeInfo* info, MEMBERID id) {
    BSTR name = nullptr, help = nullptr;
    EXPECT_EQ(info->GetDocumentation(id, &name, &help, nullptr, nullptr), S_OK);
    return {take(name), take(help)};
}

}  // namespace

TEST_F(RegisteredServer, TheTypeLibraryDescribesFiveTypes) {
    Ref<IOrvalexXml> node(newNode());
    Ref<ITypeInfo> info;
    ASSERT_EQ(node->GetTypeInfo(0, 0x409, info.out()), S_OK);
    Ref<ITypeLib> library;
    UINT index = 99;
    ASSERT_EQ(info->GetContainingTypeLib(library.out(), &index), S_OK);

    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_ORVALEXXMLLib));
    EXPECT_EQ(attr->lcid, 0x409u);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    library->ReleaseTLibAttr(attr);
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the documentation of the library itself instead of one of its types.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(take(name), "ORVALEXXMLLib");
    EXPECT_EQ(take(help), "Orvalex Xml 3.0.0");

    struct Type {
        const char* name;
        const GUID* guid;
        TYPEKIND kind;
        const char* help;
        WORD flags;
    };
    // The rows stand in the library's index order, because row i is compared with GetTypeInfo(i).
    // Further down, index 0 is used as the OrvalexXml coclass and index 3 as XmlFactory, so moving
    // a row means changing those too.
    const Type types[] = {
        {"OrvalexXml", &CLSID_OrvalexXml, TKIND_COCLASS, "Orvalex Xml 3.0.0",
         TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN},
        {"IOrvalexXml", &IID_IOrvalexXml, TKIND_INTERFACE, "IOrvalexXml Interface",
         TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
        {"_IOrvalexXmlEvents", &DIID__IOrvalexXmlEvents, TKIND_DISPATCH,
         "_IOrvalexXmlEvents Interface", 0},
        {"XmlFactory", &CLSID_XmlFactory, TKIND_COCLASS, "XmlFactory Class", TYPEFLAG_FCANCREATE},
        {"IXmlFactory", &IID_IXmlFactory, TKIND_INTERFACE, "IXmlFactory Interface",
         TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
        {"IOrvalexXml2", &IID_IOrvalexXml2, TKIND_INTERFACE,
         "IOrvalexXml2 Interface: XPath selection", TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
        {"IOrvalexXmlNodeList", &IID_IOrvalexXmlNodeList, TKIND_INTERFACE,
         "IOrvalexXmlNodeList Interface", TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION},
    };
    // The five types of the library as it was, then the two XPath interfaces after them.
    ASSERT_EQ(library->GetTypeInfoCount(), 7u);
    for (UINT i = 0; i < 7; ++i) {
        Ref<ITypeInfo> t;
        ASSERT_EQ(library->GetTypeInfo(i, t.out()), S_OK);
        TYPEATTR* a = nullptr;
        ASSERT_EQ(t->GetTypeAttr(&a), S_OK);
        EXPECT_TRUE(IsEqualGUID(a->guid, *types[i].guid)) << types[i].name;
        EXPECT_EQ(a->typekind, types[i].kind) << types[i].name;
        // The mask keeps just the expected bits, so additional flags on a type pass. For
        // _IOrvalexXmlEvents the row holds 0 and the check becomes 0 == 0.
        EXPECT_EQ(a->wTypeFlags & types[i].flags, types[i].flags) << types[i].name;
        t->ReleaseTypeAttr(a);
        const Doc doc = docOf(t.get(), MEMBERID_NIL);
        EXPECT_EQ(doc.name, types[i].name);
        EXPECT_EQ(doc.help, types[i].help);
        Ref<ITypeInfo> byGuid;
        ASSERT_EQ(library->GetTypeInfoOfGuid(*types[i].guid, byGuid.out()), S_OK);
        // Compares pointers: looking a type up by GUID has to give the very object that the lookup
        // by index gave, while t still holds it.
        EXPECT_EQ(byGuid.get(), t.get());
    }
    Ref<ITypeInfo> none;
    // Seven types occupy indexes 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(library->GetTypeInfo(7, none.out()), TYPE_E_ELEMENTNOTFOUND);

    // The coclass OrvalexXml: IOrvalexXml by default, _IOrvalexXmlEvents as its default source,
    // and IOrvalexXml2 after them.
    Ref<ITypeInfo> coclass;
    ASSERT_EQ(library->GetTypeInfo(0, coclass.out()), S_OK);
    // Both order and flags count here. IMPLTYPEFLAG_FSOURCE marks an interface the object calls on
    // its clients instead of implementing.
    const struct {
        const GUID* iid;
        INT flags;
    } implemented[] = {{&IID_IOrvalexXml, IMPLTYPEFLAG_FDEFAULT},
                       {&DIID__IOrvalexXmlEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
                       {&IID_IOrvalexXml2, 0}};
    TYPEATTR* classAttr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&classAttr), S_OK);
    EXPECT_EQ(classAttr->cImplTypes, 3);
    coclass->ReleaseTypeAttr(classAttr);
    for (UINT i = 0; i < 3; ++i) {
        // An HREFTYPE has meaning only within the type information that issued it, so it is
        // resolved below through coclass and not through the library.
        HREFTYPE ref = 0;
        ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &ref), S_OK);
        // The expected values are 1, 3 and 0, so a call that left flags untouched would show up as
        // -1.
        INT flags = -1;
        EXPECT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, implemented[i].flags);
        Ref<ITypeInfo> target;
        ASSERT_EQ(coclass->GetRefTypeInfo(ref, target.out()), S_OK);
        TYPEATTR* a = nullptr;
        target->GetTypeAttr(&a);
        EXPECT_TRUE(IsEqualGUID(a->guid, *implemented[i].iid));
        target->ReleaseTypeAttr(a);
    }
    HREFTYPE past = 0;
    EXPECT_EQ(coclass->GetRefTypeOfImplType(3, &past), TYPE_E_ELEMENTNOTFOUND);
    // A coclass creates its objects.
    Ref<IXmlFactory> made;
    Ref<ITypeInfo> factoryClass;
    ASSERT_EQ(library->GetTypeInfo(3, factoryClass.out()), S_OK);
    // The null first argument creates a standalone, not an aggregated, object.
    ASSERT_EQ(factoryClass->CreateInstance(nullptr, IID_IXmlFactory, made.outVoid()), S_OK);
    EXPECT_NE(made.get(), nullptr);
}

TEST_F(RegisteredServer, MembersAreDescribedWithNamesTypesAndHelp) {
    Ref<IOrvalexXml> node(newNode());
    Ref<ITypeInfo> info;
    ASSERT_EQ(node->GetTypeInfo(0, 0, info.out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->cFuncs, 90);
    // The interface's own 90 functions follow three slots from IUnknown and four from IDispatch,
    // which makes 97.
    EXPECT_EQ(attr->cbSizeVft, 97 * sizeof(void*));
    info->ReleaseTypeAttr(attr);

    // LoadXml: [id(10)] HRESULT LoadXml([in] BSTR xmlData, [out, retval] long* success), slot 18.
    FUNCDESC* f = nullptr;
    // GetFuncDesc takes a function index, not a member id: LoadXml has index 11 but id 10. Its
    // slot follows from the index, 7 inherited slots + 11 = 18, and oVft gives that in bytes, 144
    // with 8-byte pointers.
    ASSERT_EQ(info->GetFuncDesc(11, &f), S_OK);
    EXPECT_EQ(f->memid, 10);
    EXPECT_EQ(f->invkind, INVOKE_FUNC);
    EXPECT_EQ(f->oVft, static_cast<SHORT>(18 * sizeof(void*)));
    // Fatal on a mismatch, since the lines below index both parameters.
    ASSERT_EQ(f->cParams, 2);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(f->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_PTR);
    EXPECT_EQ(f->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_I4);
    EXPECT_EQ(f->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    // The description is of the vtable form of a dual interface, so the return type is HRESULT and
    // the retval stays in the parameter list.
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
    info->ReleaseFuncDesc(f);

    // GetChild's result is an IOrvalexXml**, a reference to the interface's own type.
    ASSERT_EQ(info->GetFuncDesc(26, &f), S_OK);
    EXPECT_EQ(f->memid, 25);
    // This reference points into f, so it must not be used after ReleaseFuncDesc. The asserts go
    // down one pointer level at a time because lptdesc has meaning only for a VT_PTR.
    const TYPEDESC& result = f->lprgelemdescParam[1].tdesc;
    ASSERT_EQ(result.vt, VT_PTR);
    ASSERT_EQ(result.lptdesc->vt, VT_PTR);
    ASSERT_EQ(result.lptdesc->lptdesc->vt, VT_USERDEFINED);
    Ref<ITypeInfo> referenced;
    ASSERT_EQ(info->GetRefTypeInfo(result.lptdesc->lptdesc->hreftype, referenced.out()), S_OK);
    EXPECT_EQ(docOf(referenced.get(), MEMBERID_NIL).name, "IOrvalexXml");
    info->ReleaseFuncDesc(f);

    BSTR names[4] = {};
    UINT count = 0;
    // GetNames takes the member id and puts the member's own name first, followed by its
    // parameters in declaration order.
    ASSERT_EQ(info->GetNames(35, names, 4, &count), S_OK);  // SearchForAttribute
    ASSERT_EQ(count, 4u);
    const char* expected[] = {"SearchForAttribute", "after", "Tag", "attr"};
    for (UINT i = 0; i < count; ++i) EXPECT_EQ(take(names[i]), expected[i]);

    struct Case {
        MEMBERID id;
        const char* name;
        const char* help;
    };
    for (const Case& c :
         {Case{1, "Version", "property Version"}, Case{13, "GetXml", "method GetXml"},
          Case{86, "FindNextRecord", "method FindNextRecord"},
          Case{60, "ErrorLogHtml", "property ErrorLogHtml"}}) {
        const Doc doc = docOf(info.get(), c.id);
        EXPECT_EQ(doc.name, c.name);
        EXPECT_EQ(doc.help, c.help);
    }
    BSTR ignored = nullptr;
    // Member ids have gaps: 1 is Version, while 2 must be reported as not found.
    EXPECT_EQ(info->GetDocumentation(2, &ignored, nullptr, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
}
