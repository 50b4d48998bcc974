// The member table: the one description of every dispatchable member of the
// component's interfaces (name, DispID, kind, vtable slot, parameter names
// and types, help string) and of the type library ORVALEXXMLLib that holds
// them. Dispatch (GetIDsOfNames, Invoke), the type information handed to
// clients and the registration of the type library are all derived from it,
// and Invoke reaches each member through its vtable slot, so a member works
// through IDispatch as soon as its vtable method does.
//
// The tables are constexpr so that the dispatcher can make one typed call
// per entry at compile time (type_info_dispatch.cpp). Every `out` parameter is
// the member's [out, retval] result and comes last.
#pragma once

#include <windows.h>

#include <cstdint>

#include "OrvalexXml.h"

namespace member_table {

// The parameter types the interfaces use; the *Out forms are [out, retval].
enum class ParamType : uint8_t {
    Bstr,
    Long,
    Variant,
    Node,
    BstrOut,
    LongOut,
    VariantOut,
    NodeOut,
    NodeListOut,  // IOrvalexXmlNodeList**
    UnknownOut    // IUnknown** (an enumerator)
};
enum class MemberKind : uint8_t { PropGet, PropPut, Method };

struct MemberParam {
    const char* name;
    ParamType type;
};

constexpr int kMaxParams = 5;

struct MemberInfo {
    const char* name;
    DISPID dispid;
    MemberKind kind;
    uint16_t slot;  // vtable slot; 0 for dispinterface members, which have none
    uint8_t paramCount;
    MemberParam params[kMaxParams];
    const char* helpString;
};

enum class TypeKind : uint8_t { DualInterface, DispInterface, CoClass };

// An interface a coclass implements, by its index in the library's type list.
struct ImplementedType {
    int typeIndex;
    int implTypeFlags;  // IMPLTYPEFLAG_*
};

// A dual interface with implCount 1 derives from implemented[0] (its
// members come after the base's in the vtable); otherwise from IDispatch.
// A coclass lists the interfaces its objects answer for.
struct TypeEntry {
    const char* name;
    const GUID* guid;
    TypeKind kind;
    WORD typeFlags;  // TYPEFLAG_*
    const char* helpString;
    const MemberInfo* members;
    uint16_t memberCount;
    uint8_t implCount;
    ImplementedType implemented[3];
};

struct LibraryEntry {
    const char* name;
    const GUID* libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    const char* helpString;
    const TypeEntry* types;
    int typeCount;
};

constexpr bool isOut(ParamType t) {
    return t == ParamType::BstrOut || t == ParamType::LongOut || t == ParamType::VariantOut ||
           t == ParamType::NodeOut || t == ParamType::NodeListOut || t == ParamType::UnknownOut;
}

// The type library's spelling of a parameter type ("BSTR", "long*", "IOrvalexXml**", ...).
constexpr const char* idlTypeName(ParamType t) {
    switch (t) {
        case ParamType::Bstr:
            return "BSTR";
        case ParamType::Long:
            return "long";
        case ParamType::Variant:
            return "VARIANT";
        case ParamType::Node:
            return "IOrvalexXml*";
        case ParamType::BstrOut:
            return "BSTR*";
        case ParamType::LongOut:
            return "long*";
        case ParamType::VariantOut:
            return "VARIANT*";
        case ParamType::NodeOut:
            return "IOrvalexXml**";
        case ParamType::NodeListOut:
            return "IOrvalexXmlNodeList**";
        case ParamType::UnknownOut:
            return "IUnknown**";
    }
    return "?";
}

using P = ParamType;
using K = MemberKind;

// IOrvalexXml in vtable order (slots 0 to 6 are IUnknown and IDispatch).
// DispIDs 2, 3, 57 and 58 are not used.
// One line per member, as the table is read.
// clang-format off
inline constexpr MemberInfo kOrvalexXmlMembers[] = {
    {"Version", 1, K::PropGet, 7, 1, {{"pVal", P::BstrOut}}, "property Version"},
    {"NumAttributes", 4, K::PropGet, 8, 1, {{"pVal", P::LongOut}}, "property NumAttributes"},
    {"Tag", 5, K::PropGet, 9, 1, {{"pVal", P::BstrOut}}, "property Tag"},
    {"Tag", 5, K::PropPut, 10, 1, {{"value", P::Bstr}}, "property Tag"},
    {"Content", 6, K::PropGet, 11, 1, {{"pVal", P::BstrOut}}, "property Content"},
    {"Content", 6, K::PropPut, 12, 1, {{"value", P::Bstr}}, "property Content"},
    {"NumChildren", 7, K::PropGet, 13, 1, {{"pVal", P::LongOut}}, "property NumChildren"},
    {"ValidatingParser", 8, K::PropGet, 14, 1, {{"pVal", P::LongOut}}, "property ValidatingParser"},
    {"ValidatingParser", 8, K::PropPut, 15, 1, {{"value", P::Long}}, "property ValidatingParser"},
    {"Cdata", 9, K::PropGet, 16, 1, {{"pVal", P::LongOut}}, "property Cdata"},
    {"Cdata", 9, K::PropPut, 17, 1, {{"value", P::Long}}, "property Cdata"},
    {"LoadXml", 10, K::Method, 18, 2, {{"xmlData", P::Bstr}, {"success", P::LongOut}}, "method LoadXml"},
    {"LoadXmlFile", 11, K::Method, 19, 2, {{"fileName", P::Bstr}, {"success", P::LongOut}}, "method LoadXmlFile"},
    {"SaveXml", 12, K::Method, 20, 1, {{"fileName", P::Bstr}}, "method SaveXml"},
    {"GetXml", 13, K::Method, 21, 1, {{"xmlData", P::BstrOut}}, "method GetXml"},
    {"AppendToContent", 14, K::Method, 22, 1, {{"str", P::Bstr}}, "method AppendToContent"},
    {"AddAttribute", 15, K::Method, 23, 2, {{"name", P::Bstr}, {"value", P::Bstr}}, "method AddAttribute"},
    {"RemoveAttribute", 16, K::Method, 24, 1, {{"name", P::Bstr}}, "method RemoveAttribute"},
    {"RemoveAllAttributes", 17, K::Method, 25, 0, {}, "method RemoveAllAttributes"},
    {"GetAttributeName", 18, K::Method, 26, 2, {{"index", P::Long}, {"name", P::BstrOut}}, "method GetAttributeName"},
    {"GetAttributeValue", 19, K::Method, 27, 2, {{"index", P::Long}, {"value", P::BstrOut}}, "method GetAttributeValue"},
    {"GetAttrValue", 20, K::Method, 28, 2, {{"name", P::Bstr}, {"value", P::BstrOut}}, "method GetAttrValue"},
    {"HasAttrWithValue", 21, K::Method, 29, 3, {{"name", P::Bstr}, {"value", P::Bstr}, {"retval", P::LongOut}}, "method HasAttrWithValue"},
    {"SwapNode", 22, K::Method, 30, 1, {{"node", P::Node}}, "method SwapNode"},
    {"SwapTree", 23, K::Method, 31, 1, {{"tree", P::Node}}, "method SwapTree"},
    {"AddChildTree", 24, K::Method, 32, 1, {{"tree", P::Node}}, "method AddChildTree"},
    {"GetChild", 25, K::Method, 33, 2, {{"index", P::Long}, {"child", P::NodeOut}}, "method GetChild"},
    {"ExtractChildByIndex", 26, K::Method, 34, 2, {{"index", P::Long}, {"child", P::NodeOut}}, "method ExtractChildByIndex"},
    {"ExtractChildByName", 27, K::Method, 35, 4, {{"Tag", P::Bstr}, {"attrName", P::Bstr}, {"attrValue", P::Bstr}, {"child", P::NodeOut}}, "method ExtractChildByName"},
    {"NumChildrenHavingTag", 28, K::Method, 36, 2, {{"Tag", P::Bstr}, {"retval", P::LongOut}}, "method NumChildrenHavingTag"},
    {"GetNthChildWithTag", 29, K::Method, 37, 3, {{"Tag", P::Bstr}, {"n", P::Long}, {"child", P::NodeOut}}, "method GetNthChildWithTag"},
    {"NewChild", 30, K::Method, 38, 3, {{"Tag", P::Bstr}, {"Content", P::Bstr}, {"child", P::NodeOut}}, "method NewChild"},
    {"FindOrAddNewChild", 31, K::Method, 39, 2, {{"Tag", P::Bstr}, {"child", P::NodeOut}}, "method FindOrAddNewChild"},
    {"SearchForTag", 32, K::Method, 40, 3, {{"after", P::Node}, {"Tag", P::Bstr}, {"node", P::NodeOut}}, "method SearchForTag"},
    {"SearchForContent", 33, K::Method, 41, 4, {{"after", P::Node}, {"Tag", P::Bstr}, {"contentPattern", P::Bstr}, {"node", P::NodeOut}}, "method SearchForContent"},
    {"SearchAllForContent", 34, K::Method, 42, 3, {{"after", P::Node}, {"contentPattern", P::Bstr}, {"node", P::NodeOut}}, "method SearchAllForContent"},
    {"SearchForAttribute", 35, K::Method, 43, 5, {{"after", P::Node}, {"Tag", P::Bstr}, {"attr", P::Bstr}, {"valuePattern", P::Bstr}, {"node", P::NodeOut}}, "method SearchForAttribute"},
    {"GetParent", 36, K::Method, 44, 1, {{"parent", P::NodeOut}}, "method GetParent"},
    {"AutoFix", 37, K::PropGet, 45, 1, {{"pVal", P::LongOut}}, "property AutoFix"},
    {"AutoFix", 37, K::PropPut, 46, 1, {{"value", P::Long}}, "property AutoFix"},
    {"Clear", 38, K::Method, 47, 0, {}, "method Clear"},
    {"FirstChild", 39, K::Method, 48, 1, {{"child", P::NodeOut}}, "method FirstChild"},
    {"LastChild", 40, K::Method, 49, 1, {{"child", P::NodeOut}}, "method LastChild"},
    {"NextSibling", 41, K::Method, 50, 1, {{"sibling", P::NodeOut}}, "method NextSibling"},
    {"PreviousSibling", 42, K::Method, 51, 1, {{"sibling", P::NodeOut}}, "method PreviousSibling"},
    {"TreeId", 43, K::PropGet, 52, 1, {{"pVal", P::LongOut}}, "property TreeId"},
    {"GetChildWithTag", 44, K::Method, 53, 2, {{"Tag", P::Bstr}, {"child", P::NodeOut}}, "method GetChildWithTag"},
    {"Standalone", 45, K::PropGet, 54, 1, {{"pVal", P::BstrOut}}, "property Standalone"},
    {"Standalone", 45, K::PropPut, 55, 1, {{"value", P::Bstr}}, "property Standalone"},
    {"Encoding", 46, K::PropGet, 56, 1, {{"pVal", P::BstrOut}}, "property Encoding"},
    {"Encoding", 46, K::PropPut, 57, 1, {{"value", P::Bstr}}, "property Encoding"},
    {"GetRoot", 47, K::Method, 58, 1, {{"root", P::NodeOut}}, "method GetRoot"},
    {"SaveXmlLog", 48, K::Method, 59, 1, {{"fileName", P::Bstr}}, "method SaveXmlLog"},
    {"ConvertToEncoding", 49, K::Method, 60, 2, {{"Encoding", P::Bstr}, {"success", P::LongOut}}, "method ConvertToEncoding"},
    {"HttpPost", 50, K::Method, 61, 2, {{"url", P::Bstr}, {"response", P::NodeOut}}, "method HttpPost"},
    {"CompressSubtree", 51, K::Method, 62, 0, {}, "method CompressSubtree"},
    {"CompressNode", 52, K::Method, 63, 0, {}, "method CompressNode"},
    {"DecompressSubtree", 53, K::Method, 64, 0, {}, "method DecompressSubtree"},
    {"DecompressNode", 54, K::Method, 65, 0, {}, "method DecompressNode"},
    {"EncryptNode", 55, K::Method, 66, 1, {{"password", P::Bstr}}, "method EncryptNode"},
    {"DecryptNode", 56, K::Method, 67, 1, {{"password", P::Bstr}}, "method DecryptNode"},
    {"HttpParamName", 59, K::PropGet, 68, 1, {{"pVal", P::BstrOut}}, "property HttpParamName"},
    {"HttpParamName", 59, K::PropPut, 69, 1, {{"value", P::Bstr}}, "property HttpParamName"},
    {"ErrorLogHtml", 60, K::PropGet, 70, 1, {{"pVal", P::BstrOut}}, "property ErrorLogHtml"},
    {"ErrorLogXml", 61, K::PropGet, 71, 1, {{"pVal", P::BstrOut}}, "property ErrorLogXml"},
    {"ErrorLogText", 62, K::PropGet, 72, 1, {{"pVal", P::BstrOut}}, "property ErrorLogText"},
    {"ErrorLogClear", 63, K::Method, 73, 0, {}, "method ErrorLogClear"},
    {"GetChild2", 64, K::Method, 74, 2, {{"index", P::Long}, {"found", P::LongOut}}, "method GetChild2"},
    {"FindChild2", 65, K::Method, 75, 2, {{"Tag", P::Bstr}, {"found", P::LongOut}}, "method FindChild2"},
    {"RemoveFromTree", 66, K::Method, 76, 0, {}, "method RemoveFromTree"},
    {"GetParent2", 67, K::Method, 77, 1, {{"found", P::LongOut}}, "method GetParent2"},
    {"FirstChild2", 68, K::Method, 78, 1, {{"found", P::LongOut}}, "method FirstChild2"},
    {"LastChild2", 69, K::Method, 79, 1, {{"found", P::LongOut}}, "method LastChild2"},
    {"NextSibling2", 70, K::Method, 80, 1, {{"found", P::LongOut}}, "method NextSibling2"},
    {"PreviousSibling2", 71, K::Method, 81, 1, {{"found", P::LongOut}}, "method PreviousSibling2"},
    {"GetRoot2", 72, K::Method, 82, 0, {}, "method GetRoot2"},
    {"QEncodeContent", 73, K::Method, 83, 2, {{"charset", P::Bstr}, {"Content", P::Variant}}, "method QEncodeContent"},
    {"BEncodeContent", 74, K::Method, 84, 2, {{"charset", P::Bstr}, {"Content", P::Variant}}, "method BEncodeContent"},
    {"UpdateAttribute", 75, K::Method, 85, 2, {{"name", P::Bstr}, {"value", P::Bstr}}, "method UpdateAttribute"},
    {"DecodeContent", 76, K::Method, 86, 1, {{"Content", P::VariantOut}}, "method DecodeContent"},
    {"SetBinaryContent", 77, K::Method, 87, 4, {{"zipFlag", P::Long}, {"encryptFlag", P::Long}, {"password", P::Bstr}, {"Content", P::Variant}}, "method SetBinaryContent"},
    {"GetBinaryContent", 78, K::Method, 88, 4, {{"unzipFlag", P::Long}, {"decryptFlag", P::Long}, {"password", P::Bstr}, {"Content", P::VariantOut}}, "method GetBinaryContent"},
    {"FindChild", 79, K::Method, 89, 2, {{"Tag", P::Bstr}, {"child", P::NodeOut}}, "method FindChild"},
    {"NewChild2", 80, K::Method, 90, 2, {{"Tag", P::Bstr}, {"Content", P::Bstr}}, "method NewChild2"},
    {"SortByTag", 81, K::Method, 91, 1, {{"ascending", P::Long}}, "method SortByTag"},
    {"SortByContent", 82, K::Method, 92, 1, {{"ascending", P::Long}}, "method SortByContent"},
    {"SortByAttribute", 83, K::Method, 93, 2, {{"attrName", P::Bstr}, {"ascending", P::Long}}, "method SortByAttribute"},
    {"SortRecordsByContent", 84, K::Method, 94, 2, {{"sortTag", P::Bstr}, {"ascending", P::Long}}, "method SortRecordsByContent"},
    {"SortRecordsByAttribute", 85, K::Method, 95, 3, {{"sortTag", P::Bstr}, {"attrName", P::Bstr}, {"ascending", P::Long}}, "method SortRecordsByAttribute"},
    {"FindNextRecord", 86, K::Method, 96, 3, {{"Tag", P::Bstr}, {"contentPattern", P::Bstr}, {"node", P::NodeOut}}, "method FindNextRecord"},
};
// clang-format on

inline constexpr MemberInfo kOrvalexXmlEventsMembers[] = {
    {"ParsePercentDone", 1, K::Method, 0, 1, {{"percentDone", P::Long}}, "method ParsePercentDone"},
};

inline constexpr MemberInfo kXmlFactoryMembers[] = {
    {"NewXml", 1, K::Method, 7, 1, {{"root", P::NodeOut}}, "method NewXml"},
};

// IOrvalexXml2, which derives from IOrvalexXml: XPath selection. Its
// members follow IOrvalexXml's in the vtable and take the DispIDs after them.
// clang-format off
inline constexpr MemberInfo kOrvalexXml2Members[] = {
    {"SelectNodes", 87, K::Method, 97, 2, {{"xpath", P::Bstr}, {"nodes", P::NodeListOut}}, "method SelectNodes"},
    {"SelectSingleNode", 88, K::Method, 98, 2, {{"xpath", P::Bstr}, {"node", P::VariantOut}}, "method SelectSingleNode"},
    {"EvaluateXPath", 89, K::Method, 99, 2, {{"xpath", P::Bstr}, {"value", P::VariantOut}}, "method EvaluateXPath"},
};

// IOrvalexXmlNodeList: the nodes an XPath selection gave, in document order.
inline constexpr MemberInfo kOrvalexXmlNodeListMembers[] = {
    {"Item", 0, K::Method, 7, 2, {{"index", P::Long}, {"result", P::VariantOut}}, "method Item"},
    {"Count", 1, K::PropGet, 8, 1, {{"pVal", P::LongOut}}, "property Count"},
    {"ItemName", 2, K::Method, 9, 2, {{"index", P::Long}, {"name", P::BstrOut}}, "method ItemName"},
    {"_NewEnum", -4, K::PropGet, 10, 1, {{"pVal", P::UnknownOut}}, "property _NewEnum"},
    {"ItemBytes", 3, K::Method, 11, 2, {{"index", P::Long}, {"bytes", P::VariantOut}}, "method ItemBytes"},
};
// clang-format on

// The library's types, in the order of its type information.
enum TypeIndex {
    kOrvalexXmlClass,
    kIOrvalexXml,
    kIOrvalexXmlEvents,
    kXmlFactoryClass,
    kIXmlFactory,
    kIOrvalexXml2,
    kIOrvalexXmlNodeList
};

inline constexpr TypeEntry kTypes[] = {
    {"OrvalexXml",
     &CLSID_OrvalexXml,
     TypeKind::CoClass,
     TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN,
     "Orvalex Xml 3.0.0",
     nullptr,
     0,
     3,
     // IOrvalexXml2 comes last, so the first two keep their indexes.
     {{kIOrvalexXml, IMPLTYPEFLAG_FDEFAULT},
      {kIOrvalexXmlEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
      {kIOrvalexXml2, 0}}},
    {"IOrvalexXml",
     &IID_IOrvalexXml,
     TypeKind::DualInterface,
     TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
     "IOrvalexXml Interface",
     kOrvalexXmlMembers,
     static_cast<uint16_t>(sizeof kOrvalexXmlMembers / sizeof kOrvalexXmlMembers[0]),
     0,
     {}},
    {"_IOrvalexXmlEvents",
     &DIID__IOrvalexXmlEvents,
     TypeKind::DispInterface,
     TYPEFLAG_FDISPATCHABLE,
     "_IOrvalexXmlEvents Interface",
     kOrvalexXmlEventsMembers,
     1,
     0,
     {}},
    {"XmlFactory",
     &CLSID_XmlFactory,
     TypeKind::CoClass,
     TYPEFLAG_FCANCREATE,
     "XmlFactory Class",
     nullptr,
     0,
     1,
     {{kIXmlFactory, IMPLTYPEFLAG_FDEFAULT}}},
    {"IXmlFactory",
     &IID_IXmlFactory,
     TypeKind::DualInterface,
     TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
     "IXmlFactory Interface",
     kXmlFactoryMembers,
     1,
     0,
     {}},
    {"IOrvalexXml2",
     &IID_IOrvalexXml2,
     TypeKind::DualInterface,
     TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
     "IOrvalexXml2 Interface: XPath selection",
     kOrvalexXml2Members,
     static_cast<uint16_t>(sizeof kOrvalexXml2Members / sizeof kOrvalexXml2Members[0]),
     1,
     {{kIOrvalexXml, 0}}},
    {"IOrvalexXmlNodeList",
     &IID_IOrvalexXmlNodeList,
     TypeKind::DualInterface,
     TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
     "IOrvalexXmlNodeList Interface",
     kOrvalexXmlNodeListMembers,
     static_cast<uint16_t>(sizeof kOrvalexXmlNodeListMembers /
                           sizeof kOrvalexXmlNodeListMembers[0]),
     0,
     {}},
};

inline constexpr LibraryEntry kLibrary = {"ORVALEXXMLLib",
                                          &LIBID_ORVALEXXMLLib,
                                          1,
                                          0,
                                          0x409,
                                          "Orvalex Xml 3.0.0",
                                          kTypes,
                                          static_cast<int>(sizeof kTypes / sizeof kTypes[0])};

// Lookups. Names compare case-insensitively (ASCII), as scripting hosts
// expect; an interface's own members come first, then its base's. Each
// returns null or -1 when nothing matches.
const TypeEntry* typeByGuid(REFGUID guid);
int typeIndexOf(const TypeEntry* type);
// The interface type derives from, other than IDispatch; null if none.
const TypeEntry* baseOf(const TypeEntry& type);
// The first member of type with that name / DispID, in table order.
const MemberInfo* memberByName(const TypeEntry& type, const OLECHAR* name);
const MemberInfo* memberByDispid(const TypeEntry& type, DISPID dispid);
// The member invoked for dispid with wFlags: a method for DISPATCH_METHOD, a
// propget for DISPATCH_PROPERTYGET, a propput for DISPATCH_PROPERTYPUT.
const MemberInfo* memberToInvoke(const TypeEntry& type, DISPID dispid, WORD flags);
// The index of a parameter of any member named `member`; -1 if none.
int parameterIndex(const TypeEntry& type, const MemberInfo& member, const OLECHAR* name);
// Case-insensitive comparison of a UTF-16 name with an ASCII one.
bool sameName(const OLECHAR* name, const char* ascii);

}  // namespace member_table
