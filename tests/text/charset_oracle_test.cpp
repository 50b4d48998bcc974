// Conversions checked byte for byte against Python's codecs on real text: the
// translations of country, language and currency names that Debian's
// iso-codes ships (in every language it has), plus a few sentences of our
// own. Python picks, for each code page, the texts its codec can encode
// and writes them both as UTF-8 and encoded; both directions must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/multi_lang_impl.h"
#include "text/string_buffer.h"

namespace {

// Takes the output directory, then one page=codec=pattern argument per code page, and writes
// page.txt (UTF-8) and page.bin (encoded). A text is picked only if each of its characters encodes
// alone and the pattern finds nothing in it. Sorting keeps the choice repeatable, and picking
// stops once the total passes 30000 characters, with the text that crosses the limit included.
// Catalogs that can't be read are skipped, so the built-in sentences remain even without
// iso-codes.
const char* const kOracleScript = R"PY(
import gettext, glob, os, re, sys
out = sys.argv[1]
texts = set([
    'The quick brown fox jumps over the lazy dog; 0123456789 <&> "quoted" ~{}',
    'Größenwahn über Straßen, déjà vu, naïve façade, smörgåsbord',
    'Příliš žluťoučký kůň úpěl ďábelské ódy; Zażółć gęślą jaźń',
    'Съешь же ещё этих мягких французских булок, да выпей чаю',
    'Ξεσκεπάζω την ψυχοφθόρα βδελυγμία',
    'いろはにほへと ちりぬるを 日本語のテキスト カタカナ ｶﾀｶﾅ',
    '中文简体字测试，繁體中文測試。',
    '다람쥐 헌 쳇바퀴에 타고파',
    'עטלף אבק נס דרך מזגן שהתפוצץ כי חם',
    'صِف خَلقَ خَودِ كَمِثلِ الشَمسِ إِذ بَزَغَت',
    'เป็นมนุษย์สุดประเสริฐเลิศคุณค่า',
    'Tiếng Việt có dấu đầy đủ',
    'Pijamalı hasta yağız şoföre çabucak güvendi',
])
for mo in (glob.glob('/usr/share/locale/*/LC_MESSAGES/iso_3166-1.mo') +
           glob.glob('/usr/share/locale/*/LC_MESSAGES/iso_639-2.mo') +
           glob.glob('/usr/share/locale/*/LC_MESSAGES/iso_4217.mo')):
    try:
        with open(mo, 'rb') as f:
            catalog = gettext.GNUTranslations(f)._catalog
    except Exception:
        continue
    # The translations that are more than plain ASCII.
    texts.update(v for k, v in catalog.items()
                 if isinstance(k, str) and k and v and any(ord(c) > 127 for c in v))
texts = sorted(texts)
characters = set(''.join(texts))
for pair in sys.argv[2:]:
    page, codec, exclude = pair.split('=')
    skip = re.compile(exclude) if exclude else None
    encodable = set()
    for c in characters:
        try:
            c.encode(codec)
            encodable.add(c)
        except UnicodeError:
            pass
    picked, size = [], 0
    for s in texts:
        if not encodable.issuperset(s) or (skip and skip.search(s)):
            continue
        picked.append(s)
        size += len(s)
        if size > 30000:
            break
    sample = '\n'.join(picked)
    with open(os.path.join(out, page + '.txt'), 'wb') as f:
        f.write(sample.encode('utf-8'))
    with open(os.path.join(out, page + '.bin'), 'wb') as f:
        f.write(sample.encode(codec))
)PY";

// Decodes our encodings of the texts with Python's codecs.
const char* const kVerifyScript = R"PY(
import os, sys
out, failed = sys.argv[1], False
for pair in sys.argv[2:]:
    page, codec = pair.split('=')
    with open(os.path.join(out, page + '.txt'), 'rb') as f:
        text = f.read().decode('utf-8')
    with open(os.path.join(out, page + '.ours'), 'rb') as f:
        ours = f.read()
    if ours.decode(codec) != text:
        print('Python decodes our', codec, 'differently')
        failed = True
sys.exit(1 if failed else 0)
)PY";

struct OraclePair {
    int32_t codePage;
    // Python's name for the codec. It travels between '=' signs inside single quotes on a command
    // line, so it can contain neither character.
    const char* codec;
    // Byte sequences differ legitimately where an encoding allows choices
    // (UTF-7's optional direct characters, where ISO-2022-KR's header goes,
    // which ISO-2022-JP-2 set a character is taken from): then Python must
    // decode our bytes to the text instead.
    bool compareEncoding = true;
    // A regular expression (Python's) for characters whose mapping differs
    // between vendors' tables of the same code page: texts with them are left
    // out.
    const char* vendorVariants = "";
};

const OraclePair kPairs[] = {
    {37, "cp037"},
    {437, "cp437"},
    {500, "cp500"},
    {708, "iso8859_6"},
    {720, "cp720"},
    {737, "cp737"},
    {775, "cp775"},
    {850, "cp850"},
    {852, "cp852"},
    {855, "cp855"},
    {857, "cp857"},
    {858, "cp858"},
    {860, "cp860"},
    {861, "cp861"},
    {862, "cp862"},
    {863, "cp863"},
    {864, "cp864"},
    {865, "cp865"},
    {866, "cp866"},
    {869, "cp869", true, "[\\u00b7\\u0387]"},
    {874, "cp874"},
    {875, "cp875"},
    {932, "cp932"},
    {936, "gbk"},
    {949, "cp949"},
    {950, "cp950", true, "[\\u0400-\\u04ff\\u2460-\\u24ff\\u3000-\\u30ff]"},
    {1026, "cp1026"},
    {1140, "cp1140"},
    {1200, "utf-16-le"},
    {1201, "utf-16-be"},
    {1250, "cp1250"},
    {1251, "cp1251"},
    {1252, "cp1252"},
    {1253, "cp1253"},
    {1254, "cp1254"},
    {1255, "cp1255"},
    {1256, "cp1256"},
    {1257, "cp1257"},
    {1258, "cp1258"},
    {1361, "johab"},
    {10000, "mac_roman"},
    {10006, "mac_greek"},
    {10007, "mac_cyrillic"},
    {10029, "mac_latin2"},
    {10081, "mac_turkish"},
    {20127, "ascii"},
    {20273, "cp273"},
    {20424, "cp424", true, "[\\u00b7\\u2022]"},
    {20866, "koi8_r"},
    {20936, "gb2312"},
    {20949, "euc_kr"},
    {21866, "koi8_u"},
    {28591, "latin_1"},
    {28592, "iso8859_2"},
    {28593, "iso8859_3"},
    {28594, "iso8859_4"},
    {28595, "iso8859_5"},
    {28596, "iso8859_6"},
    {28597, "iso8859_7"},
    {28598, "iso8859_8"},
    {28599, "iso8859_9"},
    {28603, "iso8859_13"},
    {28605, "iso8859_15"},
    {38598, "iso8859_8"},
    {50220, "iso2022_jp"},
    {50221, "iso2022_jp_1"},
    {50222, "iso2022_jp_2", false},
    {50225, "iso2022_kr", false, "[\\u00b7\\u30fb]"},
    {51932, "euc_jp"},
    {51936, "gb2312"},
    {51949, "euc_kr"},
    {52936, "hz"},
    {54936, "gb18030"},
    {65001, "utf-8"},
    {65000, "utf-7", false},
};

// Keeps zero bytes, which UTF-16 output is full of: 'T' in page 1200 is 54 00.
std::string bytesOf(const StringBuffer& text) {
    return std::string(text.getString(), static_cast<size_t>(text.getSize()));
}

// The first differing position, for a readable failure.
std::string firstDifference(const std::string& got, const std::string& want) {
    // When one string is a prefix of the other, the index ends at the shorter length and that
    // side's dump is empty.
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto hex = [](const std::string& s, size_t at) {
        std::string out;
        // Room for two hex digits, a space and the terminating zero.
        char cell[4];
        for (size_t k = at; k < s.size() && k < at + 8; ++k) {
            // Without the cast a byte such as E9 could be sign-extended to FFFFFFE9 and cut to
            // "FFF" by the small buffer.
            std::snprintf(cell, sizeof(cell), "%02X ", static_cast<unsigned char>(s[k]));
            out += cell;
        }
        return out;
    };
    // Each dumped byte ends in a space, so "want" needs none before it: "at byte 3: got C3 want E9
    // ".
    return "at byte " + std::to_string(i) + ": got " + hex(got, i) + "want " + hex(want, i);
}

// Runs the Python script once for the whole suite and keeps its directory and outcome in static
// members, because GoogleTest builds a new fixture object for each test.
class CharsetOracle : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        std::string script = s_dir->write("oracle.py", kOracleScript);
        std::string command = "python3 " + script + " " + s_dir->path();
        for (const OraclePair& pair : kPairs) {
            command += " '" + std::to_string(pair.codePage) + "=" + pair.codec + "=" +
                       pair.vendorVariants + "'";
        }
        // An uncaught Python exception, such as an unknown codec name, gives a nonzero status. The
        // outcome is only recorded here; the test asserts it before reading any file.
        s_ran = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    static TempDir* s_dir;
    static bool s_ran;
};

TempDir* CharsetOracle::s_dir = nullptr;
bool CharsetOracle::s_ran = false;

}  // namespace

// For each pair the engine decodes Python's bytes to UTF-8 and encodes Python's UTF-8 to the code
// page. Decoding is compared exactly for all pairs; encoding is either compared exactly or left
// for Python to decode at the end.
TEST_F(CharsetOracle, BothDirectionsMatchPythonsCodecs) {
    ASSERT_TRUE(s_ran) << "python3 could not produce the reference texts";
    std::unique_ptr<MultiLangImpl> engine(MultiLangImpl::create(nullptr));
    ASSERT_NE(engine, nullptr);
    std::string verify;
    for (const OraclePair& pair : kPairs) {
        const std::string page = std::to_string(pair.codePage);
        const std::string utf8 = TempDir::read(s_dir->file(page + ".txt"));
        const std::string encoded = TempDir::read(s_dir->file(page + ".bin"));
        // Two empty files would match each other and the page would pass with nothing tested.
        ASSERT_FALSE(utf8.empty()) << page;

        // convertString replaces the buffer's content with the result, so each direction starts
        // from a fresh copy.
        StringBuffer decoded(encoded.data(), static_cast<int32_t>(encoded.size()));
        ASSERT_TRUE(engine->convertString(pair.codePage, 65001, decoded, nullptr)) << page;
        // Comparing inside EXPECT_TRUE keeps both long texts out of the failure message; only the
        // bytes around the first difference are printed.
        EXPECT_TRUE(bytesOf(decoded) == utf8)
            << page << " decoding " << firstDifference(bytesOf(decoded), utf8);

        StringBuffer text(utf8.data(), static_cast<int32_t>(utf8.size()));
        // A failed conversion ends the whole test, so later pages go untested, whereas a mere
        // mismatch is reported and the loop goes on.
        ASSERT_TRUE(engine->convertString(65001, pair.codePage, text, nullptr)) << page;
        if (pair.compareEncoding) {
            EXPECT_TRUE(bytesOf(text) == encoded)
                << page << " encoding " << firstDifference(bytesOf(text), encoded);
        } else {
            s_dir->write(page + ".ours", bytesOf(text));
            // Adds an argument such as " 50222=iso2022_jp_2"; it has two parts, not three, as the
            // verifying script expects.
            verify += " " + page + "=" + pair.codec;
        }
    }
    std::string script = s_dir->write("verify.py", kVerifyScript);
    // One run checks all the collected pages, here 50222, 50225 and 65000, and exits with 1 if any
    // of them decodes to a different text.
    EXPECT_EQ(std::system(("python3 " + script + " " + s_dir->path() + verify).c_str()), 0);
}
