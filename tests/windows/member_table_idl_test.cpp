// The IDL of the type library that the Windows build compiles with widl
// (src/com/orvalex_xml.idl) is written from the member table: this test
// renders the IDL from the table and requires the file to be exactly that
// text, so the table stays the one source of the dispatch information. On a
// difference it writes the rendered text next to the test program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "com/member_table.h"

namespace {

using namespace member_table;

// Writes a GUID as five groups of uppercase hex, 8-4-4-4-12 digits, without braces. The first two
// bytes of Data4 make the fourth group and the other six the fifth. The result is 36 characters,
// so the buffer of 40 also holds the terminator.
std::string uuidOf(const GUID& g) {
    char text[40];
    // Data1 is an unsigned long on Windows while %X takes an unsigned int, hence the cast; the
    // narrower fields are promoted by the variadic call.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Writes one member as an attribute line and a signature line. The dispinterface flag changes only
// the return type, void instead of HRESULT. A member that is neither PropGet nor PropPut gets no
// accessor attribute, so its list starts with id().
void renderMember(std::ostream& out, const MemberInfo& m, bool dispinterface) {
    out << "        [";
    if (m.kind == MemberKind::PropGet) out << "propget, ";
    if (m.kind == MemberKind::PropPut) out << "propput, ";
    out << "id(" << m.dispid << "), helpstring(\"" << m.helpString << "\")]\n";
    out << "        " << (dispinterface ? "void " : "HRESULT ") << m.name << "(";
    for (int i = 0; i < m.paramCount; ++i) {
        const MemberParam& p = m.params[i];
        if (i > 0) out << ", ";
        // The direction follows from the parameter's type alone. IDL accepts retval only on the
        // last parameter, and nothing is reordered here, so the table has to list the out
        // parameter last.
        out << (isOut(p.type) ? "[out, retval] " : "[in] ") << idlTypeName(p.type) << " " << p.name;
    }
    out << ");\n";
}

// Writes the attribute block, then the body for the type's kind. The order of attributes and the
// spacing are part of the result, because the stored IDL is compared character for character.
void renderType(std::ostream& out, const TypeEntry& type) {
    out << "    [\n        uuid(" << uuidOf(*type.guid) << "),\n";
    if (type.kind == TypeKind::DualInterface) {
        out << "        object,\n";
        if (type.typeFlags & TYPEFLAG_FDUAL) out << "        dual,\n";
        if (type.typeFlags & TYPEFLAG_FOLEAUTOMATION) out << "        oleautomation,\n";
    }
    if (type.kind == TypeKind::CoClass) {
        // The table's flag and the IDL keyword have opposite senses: a coclass is creatable unless
        // marked otherwise, so the attribute is written when the bit is clear.
        if (!(type.typeFlags & TYPEFLAG_FCANCREATE)) out << "        noncreatable,\n";
        if (type.typeFlags & TYPEFLAG_FHIDDEN) out << "        hidden,\n";
    }
    out << "        helpstring(\"" << type.helpString << "\")\n    ]\n";
    switch (type.kind) {
        case TypeKind::DualInterface:
            // Without a base in the table the interface derives from IDispatch. Only the type's
            // own members follow; inherited ones come through the base.
            out << "    interface " << type.name << " : "
                << (baseOf(type) ? baseOf(type)->name : "IDispatch") << "\n    {\n";
            for (int i = 0; i < type.memberCount; ++i) renderMember(out, type.members[i], false);
            break;
        case TypeKind::DispInterface:
            // Dispinterface syntax has both sections; properties stays empty because every member
            // is written as a method.
            out << "    dispinterface " << type.name << "\n    {\n    properties:\n    methods:\n";
            for (int i = 0; i < type.memberCount; ++i) renderMember(out, type.members[i], true);
            break;
        case TypeKind::CoClass:
            out << "    coclass " << type.name << "\n    {\n";
            for (int i = 0; i < type.implCount; ++i) {
                const ImplementedType& impl = type.implemented[i];
                const TypeEntry& target = kTypes[impl.typeIndex];
                const bool isDefault = impl.implTypeFlags & IMPLTYPEFLAG_FDEFAULT;
                const bool isSource = impl.implTypeFlags & IMPLTYPEFLAG_FSOURCE;
                out << "        ";
                if (isDefault || isSource) {
                    // The comma appears only when both flags are set, giving "[default, source] ";
                    // with neither flag the brackets are left out too.
                    out << "[" << (isDefault ? "default" : "")
                        << (isDefault && isSource ? ", " : "") << (isSource ? "source" : "")
                        << "] ";
                }
                out << (target.kind == TypeKind::DispInterface ? "dispinterface " : "interface ")
                    << target.name << ";\n";
            }
            break;
    }
    out << "    };\n";
}

// Builds the whole IDL in memory with bare \n line ends: header, library attributes, forward
// declarations, then the full definitions.
std::string renderIdl() {
    std::ostringstream out;
    // std::hex stays in force on the stream, so std::dec must follow the lcid; otherwise
    // renderMember would print a dispid of 10 as "a".
    out << "// The type library " << kLibrary.name << ", as the Windows build compiles it\n"
        << "// with widl. Written from the member table (src/com/member_table.h), which\n"
        << "// test_windows checks it against: change the table, not this file.\n"
        << "import \"oaidl.idl\";\nimport \"ocidl.idl\";\n\n"
        << "[\n    uuid(" << uuidOf(*kLibrary.libid) << "),\n"
        << "    version(" << kLibrary.majorVersion << "." << kLibrary.minorVersion << "),\n"
        << "    lcid(0x" << std::hex << kLibrary.lcid << std::dec << "),\n"
        << "    helpstring(\"" << kLibrary.helpString << "\")\n]\n"
        << "library " << kLibrary.name << "\n{\n    importlib(\"stdole2.tlb\");\n\n";
    // Forward declarations keep the types in the table's order.
    for (int i = 0; i < kLibrary.typeCount; ++i) {
        const TypeEntry& type = kTypes[i];
        // Coclasses get no forward declaration. With the interfaces declared up front, a member
        // can name one that is defined further down.
        if (type.kind == TypeKind::DualInterface) out << "    interface " << type.name << ";\n";
        if (type.kind == TypeKind::DispInterface) out << "    dispinterface " << type.name << ";\n";
    }
    out << "\n";
    for (int i = 0; i < kLibrary.typeCount; ++i) {
        if (i > 0) out << "\n";
        renderType(out, kTypes[i]);
    }
    out << "};\n";
    return out.str();
}

TEST(TypeLibraryIdl, IsWrittenFromTheMemberTable) {
    const std::string path = std::string(ORVALEX_TEST_DATA) + "/../../src/com/orvalex_xml.idl";
    // Binary mode keeps line ends as stored, so a file with CRLF counts as different from the
    // rendered text.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream stored;
    stored << in.rdbuf();
    const std::string expected = renderIdl();
    if (stored.str() != expected) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before FAIL leaves the test.
        std::ofstream("orvalex_xml.idl.expected", std::ios::binary) << expected;
        FAIL() << path << " differs from the member table; the text it should hold is in "
               << "orvalex_xml.idl.expected beside the test program";
    }
}

// Checks the renderer against literal text, which the comparison with the file cannot do: a
// mistake present in both table and file would pass there.
TEST(TypeLibraryIdl, RendersEveryMemberWithItsDispidAndParameters) {
    const std::string idl = renderIdl();
    EXPECT_NE(idl.find("[propput, id(5), helpstring(\"property Tag\")]\n"
                       "        HRESULT Tag([in] BSTR value);"),
              std::string::npos);
    EXPECT_NE(
        idl.find("HRESULT SearchForAttribute([in] IOrvalexXml* after, [in] BSTR Tag, "
                 "[in] BSTR attr, [in] BSTR valuePattern, [out, retval] IOrvalexXml** node);"),
        std::string::npos);
    EXPECT_NE(idl.find("void ParsePercentDone([in] long percentDone);"), std::string::npos);
    // The coclass lists IOrvalexXml2 after the two it always listed, with no attribute.
    EXPECT_NE(idl.find("    coclass OrvalexXml\n    {\n"
                       "        [default] interface IOrvalexXml;\n"
                       "        [default, source] dispinterface _IOrvalexXmlEvents;\n"
                       "        interface IOrvalexXml2;\n    };\n"),
              std::string::npos);
    EXPECT_NE(idl.find("        hidden,\n        helpstring(\"Orvalex Xml 3.0.0\")"),
              std::string::npos);
    // Counts HRESULT signatures, so dispinterface members, written as void, are left out, and a
    // property with both get and put counts twice. The expected sum is 99.
    size_t members = 0;
    for (size_t at = idl.find("HRESULT "); at != std::string::npos;
         at = idl.find("HRESULT ", at + 1))
        ++members;
    // IOrvalexXml's accessors and methods, NewXml, IOrvalexXml2's three and the node list's five.
    EXPECT_EQ(members, 90u + 1u + 3u + 5u);
    EXPECT_NE(idl.find("interface IOrvalexXml2 : IOrvalexXml\n"), std::string::npos);
    EXPECT_NE(idl.find("HRESULT SelectNodes([in] BSTR xpath, [out, retval] IOrvalexXmlNodeList** "
                       "nodes);"),
              std::string::npos);
}

}  // namespace
