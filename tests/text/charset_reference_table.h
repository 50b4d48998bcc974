// The charset names and their code pages as clients know them (grouped by
// code page), kept apart from the implementation's own table so that the
// tests check one against the other.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

// Each line is a code page, a colon and a space, then names separated by a comma and a space. The
// space matters: "iso-8859-1:1987" contains a colon and "iso-8859-8 visual" a space, and both stay
// whole. Names are stored in lower case with hyphens, so "Shift_JIS" appears as "shift-jis". A
// name belongs under one code page only, and stray spaces at the end of a line would become part
// of its last name.
inline const char* const kReferenceCharsetTable = R"(
37: cp037, csibm037, ebcdic-cp-ca, ebcdic-cp-nl, ebcdic-cp-us, ebcdic-cp-wt, ibm037
437: 437, cp437, cspc8codepage437, ibm437
500: cp500, csibm500, ebcdic-cp-be, ebcdic-cp-ch, ibm500
708: asmo-708
720: dos-720
737: ibm737
775: ibm775
850: cp850, ibm850
852: cp852, ibm852
855: cp855, ibm855
857: cp857, ibm857
858: ccsid00858, cp00858, cp858, ibm00858
860: cp860, ibm860
861: cp861, ibm861
862: cp862, dos-862, ibm862
863: cp863, ibm863
864: cp864, ibm864
865: cp865, ibm865
866: cp866, ibm866
869: cp869, ibm869
870: cp870, csibm870, ebcdic-cp-roece, ebcdic-cp-yu, ibm870
874: dos-874, iso-8859-11, tis-620, windows-874
875: cp875
932: csshiftjis, cswindows31j, ms-kanji, shift-jis, sjis, x-ms-cp932, x-sjis
936: chinese, cn-gb, csgb2312, csgb231280, csiso58gb231280, gb-2312-80, gb2312, gb2312-80, gb231280, gbk, iso-ir-58
949: csksc56011987, iso-ir-149, korean, ks-c-5601, ks-c-5601-1987, ks-c-5601-1989, ks-c5601, ksc-5601, ksc5601
950: big5, big5-hkscs, cn-big5, csbig5, x-x-big5
1026: cp1026, csibm1026, ibm1026
1047: ibm01047
1140: ccsid01140, cp01140, ebcdic-us-37+euro, ibm01140
1141: ccsid01141, cp01141, ebcdic-de-273+euro, ibm01141
1142: ccsid01142, cp01142, ebcdic-dk-277+euro, ebcdic-no-277+euro, ibm01142
1143: ccsid01143, cp01143, ebcdic-fi-278+euro, ebcdic-se-278+euro, ibm01143
1144: ccsid01144, cp01144, ebcdic-it-280+euro, ibm01144
1145: ccsid01145, cp01145, ebcdic-es-284+euro, ibm01145
1146: ccsid01146, cp01146, ebcdic-gb-285+euro, ibm01146
1147: ccsid01147, cp01147, ebcdic-fr-297+euro, ibm01147
1148: ccsid01148, cp01148, ibm01148
1149: ccsid01149, cp01149, ebcdic-is-871+euro, ibm01149
1200: iso-10646-ucs-2, ucs-2, unicode, utf-16, utf-16le
1201: unicodefffe, utf-16be
1250: windows-1250, x-cp1250
1251: windows-1251, x-cp1251
1252: windows-1252, x-ansi
1253: windows-1253
1254: windows-1254
1255: windows-1255
1256: cp1256, windows-1256
1257: windows-1257
1258: windows-1258
1361: johab
10000: macintosh
10001: x-mac-japanese
10002: x-mac-chinesetrad
10003: x-mac-korean
10004: x-mac-arabic
10005: x-mac-hebrew
10006: x-mac-greek
10007: x-mac-cyrillic
10008: x-mac-chinesesimp
10010: x-mac-romanian
10017: x-mac-ukrainian
10021: x-mac-thai
10029: x-mac-ce
10079: x-mac-icelandic
10081: x-mac-turkish
10082: x-mac-croatian
20000: x-chinese-cns
20001: x-cp20001
20002: x-chinese-eten
20003: x-cp20003
20004: x-cp20004
20005: x-cp20005
20105: irv, x-ia5
20106: din-66003, german, x-ia5-german
20107: sen-850200-b, swedish, x-ia5-swedish
20108: norwegian, ns-4551-1, x-ia5-norwegian
20127: ansi-x3.4-1968, ansi-x3.4-1986, ascii, cp367, csascii, ibm367, iso-646.irv:1991, iso-ir-6, iso646-us, us, us-ascii
20261: x-cp20261
20269: x-cp20269
20273: cp273, csibm273, ibm273
20277: csibm277, ebcdic-cp-dk, ebcdic-cp-no, ibm277
20278: cp278, csibm278, ebcdic-cp-fi, ebcdic-cp-se, ibm278
20280: cp280, csibm280, ebcdic-cp-it, ibm280
20284: cp284, csibm284, ebcdic-cp-es, ibm284
20285: cp285, csibm285, ebcdic-cp-gb, ibm285
20290: cp290, csibm290, ebcdic-jp-kana, ibm290
20297: cp297, csibm297, ebcdic-cp-fr, ibm297
20420: cp420, csibm420, ebcdic-cp-ar1, ibm420
20423: cp423, csibm423, ebcdic-cp-gr, ibm423
20424: cp424, csibm424, ebcdic-cp-he, ibm424
20833: x-ebcdic-koreanextended
20838: csibmthai, ibm-thai
20866: cskoi8r, koi, koi8, koi8-r, koi8r
20871: cp871, csibm871, ebcdic-cp-is, ibm871
20880: cp880, csibm880, ebcdic-cyrillic, ibm880
20905: cp905, csibm905, ebcdic-cp-tr, ibm905
20924: ccsid00924, cp00924, ebcdic-latin9--euro, ibm00924
20936: x-cp20936
20949: x-cp20949
21025: cp1025
21027: x-cp21027
21866: koi8-ru, koi8-u
28591: cp819, csisolatin1, ibm819, iso-8859-1, iso-8859-1:1987, iso-ir-100, iso8859-1, l1, latin1
28592: csisolatin2, iso-8859-2, iso-8859-2:1987, iso-ir-101, iso8859-2, l2, latin2
28593: csisolatin3, iso-8859-3, iso-8859-3:1988, iso-ir-109, l3, latin3
28594: csisolatin4, iso-8859-4, iso-8859-4:1988, iso-ir-110, l4, latin4
28595: csisolatincyrillic, cyrillic, iso-8859-5, iso-8859-5:1988, iso-ir-144
28596: arabic, csisolatinarabic, ecma-114, iso-8859-6, iso-8859-6:1987, iso-ir-127
28597: csisolatingreek, ecma-118, elot-928, greek, greek8, iso-8859-7, iso-8859-7:1987, iso-ir-126
28598: csisolatinhebrew, hebrew, iso-8859-8, iso-8859-8 visual, iso-8859-8:1988, iso-ir-138, logical, visual
28599: csisolatin5, iso-8859-9, iso-8859-9:1989, iso-ir-148, l5, latin5
28603: iso-8859-13
28605: csisolatin9, iso-8859-15, l9, latin9
29001: x-europa
38598: iso-8859-8-i
50000: x-user-defined
50220: iso-2022-jp
50221: csiso2022jp, iso-2022-jp-1
50222: iso-2022-jp-2
50225: csiso2022kr, iso-2022-kr, iso-2022-kr-7, iso-2022-kr-7bit
50227: cp50227, x-cp50227
50930: cp930
50931: x-ebcdic-japaneseanduscanada
50933: cp933
50935: cp935
50937: cp937
50939: cp939
51932: cseucpkdfmtjapanese, euc-jp, iso-2022-jpeuc, x-euc, x-euc-jp
51936: euc-cn, x-euc-cn
51949: cseuckr, euc-kr, iso-2022-kr-8, iso-2022-kr-8bit
51950: euc-tw
52936: hz-gb-2312
54936: gb18030, gb18030-2000
57002: x-iscii-de
57003: x-iscii-be
57004: x-iscii-ta
57005: x-iscii-te
57006: x-iscii-as
57007: x-iscii-or
57008: x-iscii-ka
57009: x-iscii-ma
57010: x-iscii-gu
57011: x-iscii-pa
65000: csunicode11utf7, unicode-1-1-utf-7, unicode-2-0-utf-7, utf-7, x-unicode-1-1-utf-7, x-unicode-2-0-utf-7
65001: unicode-1-1-utf-8, unicode-2-0-utf-8, utf-8, x-unicode-1-1-utf-8, x-unicode-2-0-utf-8
)";

// name -> code page, parsed from the table above.
inline std::map<std::string, int32_t> referenceCharsetNames() {
    // Keyed by name, so many names can share a code page but a name has just one. If a name were
    // listed twice, the later line would silently win.
    std::map<std::string, int32_t> names;
    std::istringstream lines(kReferenceCharsetTable);
    std::string line;
    while (std::getline(lines, line)) {
        // Finds the first colon that is followed by a space, which is the one after the number;
        // colons inside names come later and have no space after them.
        size_t colon = line.find(": ");
        // The raw string starts with a line break, so the first line read is empty and is skipped
        // here. A line without the separator is dropped in the same way, without an error.
        if (colon == std::string::npos) continue;
        // Throws if the text before the colon does not start with a number, which makes a test
        // that uses the table fail instead of running on partial data.
        int32_t codePage = std::stoi(line.substr(0, colon));
        // Skips the colon and the space, so the first name starts at index 0 of the rest.
        std::string rest = line.substr(colon + 2);
        size_t start = 0;
        // The loop normally leaves through the break after the last name, not through this
        // condition. An empty rest would still enter once and store an empty name, so a code page
        // needs at least one name.
        while (start <= rest.size()) {
            size_t comma = rest.find(", ", start);
            // For "437, cp437, cspc8codepage437, ibm437" the first separator is at 3, giving
            // "437"; start moves to 5, the next is at 10, and 10 - 5 = 5 characters give "cp437".
            // The last name has no separator after it and runs to the end of the line.
            names[rest.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start)] = codePage;
            // This must come before start is advanced: adding 2 to npos would wrap around to 1 and
            // the loop would read the same line again.
            if (comma == std::string::npos) break;
            start = comma + 2;
        }
    }
    // The text is parsed again on each call and the caller owns the resulting map, so tests share
    // no state through it.
    return names;
}
