/*
 * Maps code page numbers to the engine that converts them and the name that engine knows the
 * encoding by. The data is one constant table, and codePageImplementation() finds a row in it by
 * binary search, so a row out of numeric order could be missed and its code page would look
 * unsupported. A number that is not in the table gives the same answer as a row listed without an
 * engine: engine None and a null name. Callers therefore need one test for both cases.
 * MultiLangConverter::create() passes the result straight to makeDecoder and makeEncoder.
 */
#include "text/multi_lang_code_pages.h"

#include <algorithm>

namespace {
// Rows with this engine carry a null name, so check the engine before using converterName.
constexpr CodePageEngine kNone = CodePageEngine::None;
// The name in such a row must be one that ucnv_open accepts. Text after a comma is read by ICU as
// options, not as part of the encoding's name: 50220, 50221 and 50222 all open ISO_2022 for
// Japanese and differ in the version alone.
constexpr CodePageEngine kIcu = CodePageEngine::Icu;
// The name in such a row is meant for iconv_open. glibc loads many encodings from modules at run
// time, so a row here does not promise that a converter can be opened on every system.
constexpr CodePageEngine kIconv = CodePageEngine::Iconv;
}  // namespace

// Ascending by code page, one row for every code page of the charset table.
extern const CodePageImplementation kCodePageImplementations[] = {
    {37, kIcu, "ibm-37_P100-1995"},
    {437, kIcu, "ibm-437_P100-1995"},
    {500, kIcu, "ibm-500_P100-1995"},
    // ASMO 708 is the Arabic repertoire of ISO-8859-6, which iconv names so.
    {708, kIconv, "ASMO-708"},
    {720, kIcu, "ibm-720_P100-1997"},
    {737, kIcu, "ibm-737_P100-1997"},
    {775, kIcu, "ibm-775_P100-1996"},
    {850, kIcu, "ibm-850_P100-1995"},
    {852, kIcu, "ibm-852_P100-1995"},
    {855, kIcu, "ibm-855_P100-1995"},
    {857, kIcu, "ibm-857_P100-1995"},
    {858, kIcu, "ibm-858_P100-1997"},
    {860, kIcu, "ibm-860_P100-1995"},
    {861, kIcu, "ibm-861_P100-1995"},
    {862, kIcu, "ibm-862_P100-1995"},
    {863, kIcu, "ibm-863_P100-1995"},
    {864, kIcu, "ibm-864_X110-1999"},
    {865, kIcu, "ibm-865_P100-1995"},
    {866, kIcu, "ibm-866_P100-1995"},
    {869, kIcu, "ibm-869_P100-1995"},
    {870, kIcu, "ibm-870_P100-1995"},
    {874, kIcu, "windows-874-2000"},
    {875, kIcu, "ibm-875_P100-1995"},
    {932, kIcu, "windows-31j"},
    {936, kIcu, "windows-936-2000"},
    {949, kIcu, "windows-949-2000"},
    {950, kIcu, "windows-950-2000"},
    {1026, kIcu, "ibm-1026_P100-1995"},
    {1047, kIcu, "ibm-1047_P100-1995"},
    {1140, kIcu, "ibm-1140_P100-1997"},
    {1141, kIcu, "ibm-1141_P100-1997"},
    {1142, kIcu, "ibm-1142_P100-1997"},
    {1143, kIcu, "ibm-1143_P100-1997"},
    {1144, kIcu, "ibm-1144_P100-1997"},
    {1145, kIcu, "ibm-1145_P100-1997"},
    {1146, kIcu, "ibm-1146_P100-1997"},
    {1147, kIcu, "ibm-1147_P100-1997"},
    {1148, kIcu, "ibm-1148_P100-1997"},
    {1149, kIcu, "ibm-1149_P100-1997"},
    {1200, CodePageEngine::Utf16Le, "UTF-16LE"},
    {1201, kIcu, "UTF-16BE"},
    {1250, kIcu, "windows-1250"},
    {1251, kIcu, "windows-1251"},
    {1252, kIcu, "windows-1252"},
    {1253, kIcu, "windows-1253"},
    {1254, kIcu, "windows-1254"},
    {1255, kIcu, "windows-1255"},
    {1256, kIcu, "windows-1256"},
    {1257, kIcu, "windows-1257"},
    {1258, kIcu, "windows-1258"},
    {1361, kIconv, "JOHAB"},
    {10000, kIcu, "macos-0_2-10.2"},
    {10001, kNone, nullptr},  // Mac Japanese
    {10002, kNone, nullptr},  // Mac Traditional Chinese
    {10003, kNone, nullptr},  // Mac Korean
    {10004, kNone, nullptr},  // Mac Arabic
    {10005, kNone, nullptr},  // Mac Hebrew
    {10006, kIcu, "macos-6_2-10.4"},
    {10007, kIcu, "macos-7_3-10.2"},
    {10008, kNone, nullptr},  // Mac Simplified Chinese
    {10010, kNone, nullptr},  // Mac Romanian
    {10017, kIconv, "MAC-UK"},
    {10021, kNone, nullptr},  // Mac Thai
    {10029, kIcu, "macos-29-10.2"},
    // iconv's MAC-IS is Mac Roman with a few changes, not Apple's Icelandic
    // (it has no Ý, ý, Ð or ð where Icelandic text puts them).
    {10079, kNone, nullptr},
    {10081, kIcu, "macos-35-10.2"},
    {10082, kNone, nullptr},  // Mac Croatian
    {20000, kNone, nullptr},  // CNS Taiwan
    {20001, kNone, nullptr},  // TCA Taiwan
    {20002, kNone, nullptr},  // Eten Taiwan
    {20003, kNone, nullptr},  // IBM5550 Taiwan
    {20004, kNone, nullptr},  // TeleText Taiwan
    {20005, kNone, nullptr},  // Wang Taiwan
    {20105, kNone, nullptr},  // IA5 IRV
    {20106, kIconv, "DIN_66003"},
    {20107, kIconv, "SEN_850200_B"},
    {20108, kIconv, "NS_4551-1"},
    {20127, kIcu, "US-ASCII"},
    {20261, kIconv, "T.61-8BIT"},
    {20269, kIconv, "ISO_6937"},
    {20273, kIcu, "ibm-273_P100-1995"},
    {20277, kIcu, "ibm-277_P100-1995"},
    {20278, kIcu, "ibm-278_P100-1995"},
    {20280, kIcu, "ibm-280_P100-1995"},
    {20284, kIcu, "ibm-284_P100-1995"},
    {20285, kIcu, "ibm-285_P100-1995"},
    {20290, kIcu, "ibm-290_P100-1995"},
    {20297, kIcu, "ibm-297_P100-1995"},
    {20420, kIcu, "ibm-420_X120-1999"},
    {20423, kIconv, "IBM423"},
    {20424, kIcu, "ibm-424_P100-1995"},
    {20833, kNone, nullptr},  // EBCDIC Korean Extended
    {20838, kIcu, "ibm-838_P100-1995"},
    {20866, kIcu, "ibm-878_P100-1996"},
    {20871, kIcu, "ibm-871_P100-1995"},
    {20880, kIconv, "IBM880"},
    {20905, kIconv, "IBM905"},
    {20924, kNone, nullptr},  // EBCDIC Latin 1 with euro (IBM 924)
    {20936, kIcu, "ibm-1383_P110-1999"},
    {20949, kIcu, "ibm-970_P110_P110-2006_U2"},
    {21025, kIcu, "ibm-1025_P100-1995"},
    {21027, kNone, nullptr},  // withdrawn by its vendor
    {21866, kIcu, "ibm-1168_P100-2002"},
    {28591, kIcu, "ISO-8859-1"},
    {28592, kIcu, "ISO-8859-2"},
    {28593, kIcu, "ISO-8859-3"},
    {28594, kIcu, "ISO-8859-4"},
    {28595, kIcu, "ISO-8859-5"},
    {28596, kIcu, "ISO-8859-6"},
    {28597, kIcu, "ISO-8859-7"},
    {28598, kIcu, "ISO-8859-8"},
    {28599, kIcu, "ISO-8859-9"},
    {28603, kIcu, "ISO-8859-13"},
    {28605, kIcu, "ISO-8859-15"},
    {29001, kNone, nullptr},  // Europa 3
    {38598, kIcu, "ISO-8859-8"},
    {50000, kNone, nullptr},  // user-defined
    {50220, kIcu, "ISO_2022,locale=ja,version=0"},
    {50221, kIcu, "ISO_2022,locale=ja,version=1"},
    {50222, kIcu, "ISO_2022,locale=ja,version=2"},
    {50225, kIcu, "ISO_2022,locale=ko,version=0"},
    {50227, kIcu, "ISO_2022,locale=zh,version=0"},
    {50930, kIcu, "ibm-930_P120-1999"},
    {50931, kIcu, "ibm-931"},
    {50933, kIcu, "ibm-933_P110-1995"},
    {50935, kIcu, "ibm-935_P110-1999"},
    {50937, kIcu, "ibm-937_P110-1999"},
    {50939, kIcu, "ibm-939_P120-1999"},
    {51932, kIcu, "EUC-JP"},
    {51936, kIcu, "EUC-CN"},
    {51949, kIcu, "EUC-KR"},
    {51950, kIcu, "EUC-TW"},
    {52936, kIcu, "HZ"},
    {54936, kIcu, "gb18030"},
    {57002, kIcu, "x-iscii-de"},
    {57003, kIcu, "x-iscii-be"},
    {57004, kIcu, "x-iscii-ta"},
    {57005, kIcu, "x-iscii-te"},
    {57006, kIcu, "x-iscii-as"},
    {57007, kIcu, "x-iscii-or"},
    {57008, kIcu, "x-iscii-ka"},
    {57009, kIcu, "x-iscii-ma"},
    {57010, kIcu, "x-iscii-gu"},
    {57011, kIcu, "x-iscii-pa"},
    {65000, kIcu, "UTF-7"},
    {65001, kIcu, "UTF-8"},
};

// Derived from the array, so adding a row needs no second edit. It has to be computed here because
// the header declares the array without a bound, and sizeof cannot be applied to that. The value
// is a compile-time constant, so static initializers in other files can rely on it.
extern const int32_t kCodePageImplementationCount =
    sizeof(kCodePageImplementations) / sizeof(kCodePageImplementations[0]);

// Returns a copy of the row. Its name points to a string literal and stays valid for the whole run
// of the program.
CodePageImplementation codePageImplementation(int32_t codePage) {
    const CodePageImplementation* begin = kCodePageImplementations;
    const CodePageImplementation* end = begin + kCodePageImplementationCount;
    // Finds the first row whose number is not below codePage. For 28600 that is the row for 28603,
    // for 0 the first row (37), and for 70000 it is end. The comparison takes a row and a plain
    // number, so no dummy row has to be built for the key.
    const CodePageImplementation* hit = std::lower_bound(
        begin, end, codePage,
        [](const CodePageImplementation& row, int32_t key) { return row.codePage < key; });
    // The test for end must come first, since end points past the last row and cannot be read. The
    // second test rejects a neighbour: 28600 lands on 28603 and so gives None, with the number
    // asked for echoed back.
    if (hit == end || hit->codePage != codePage) return {codePage, kNone, nullptr};
    return *hit;
}
