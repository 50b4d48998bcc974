/*
 * Exercises ContentCoding against tables of fixed results, against Python's base64 and email
 * modules, and against simple reference code in the tests themselves. Small helpers turn the
 * pointer-and-length calls into functions on std::string, so results holding zero bytes are
 * compared whole. For the Python check, samples encoded here go out as a tab-separated table; a
 * child process verifies it and writes its own encodings of the same data, which the test then
 * decodes. Random data comes from fixed seeds, so a failing sample comes back on the next run.
 */
#include "text/content_coding.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_buffer.h"
#include "support/temp_dir.h"
#include "text/string_buffer.h"

extern char** environ;

namespace {

std::string encodeLines(const std::string& in) {
    ContentCoding cc;
    StringBuffer out;
    cc.encodeBase64Lines(in.data(), static_cast<uint32_t>(in.size()), out);
    return std::string(out.getString(), out.getSize());
}

std::string encodePlain(const std::string& in) {
    ContentCoding cc;
    StringBuffer out;
    cc.encodeBase64(in.data(), static_cast<uint32_t>(in.size()), out);
    return std::string(out.getString(), out.getSize());
}

// Takes ownership of a block returned by the coder: the n bytes are copied first, then the block
// goes to std::free, so a caller must not touch it afterwards. The length is needed because
// decoded data may hold zero bytes.
std::string takeBlock(unsigned char* block, uint32_t n) {
    std::string s(reinterpret_cast<char*>(block), n);
    std::free(block);
    return s;
}

std::string decode64(const std::string& text) {
    ContentCoding cc;
    uint32_t n = 0;
    unsigned char* block = cc.decodeBase64(text.data(), static_cast<uint32_t>(text.size()), &n);
    return takeBlock(block, n);
}

std::string encodeQ(const std::string& in) {
    ContentCoding cc;
    uint32_t n = 0;
    unsigned char* block = cc.encodeQ(in.data(), static_cast<uint32_t>(in.size()), &n);
    return takeBlock(block, n);
}

// The length goes in as a signed number, and zero means reading up to the NUL, as the end of
// QEncodingAndDecoding shows. An empty string therefore relies on the terminator that std::string
// keeps behind its data.
std::string decodeQ(const std::string& in) {
    ContentCoding cc;
    uint32_t n = 0;
    unsigned char* block = cc.decodeQ(in.data(), static_cast<int32_t>(in.size()), &n);
    return takeBlock(block, n);
}

// Q words and B words have separate decoders, so the flag picks one. The result is raw bytes with
// no charset conversion: caf=E9 ends in the single byte 0xE9.
std::string decodeWords(const std::string& text, bool q) {
    ContentCoding cc;
    StringBuffer sb(text.data(), static_cast<int32_t>(text.size()));
    DataBuffer out;
    if (q) {
        cc.decodeQWords(sb, out);
    } else {
        cc.decodeBWords(sb, out);
    }
    return std::string(reinterpret_cast<const char*>(out.getData()), out.getSize());
}

TEST(ContentCodingTest, Base64Layouts) {
    const struct {
        std::string in, plain;
    } cases[] = {{"", ""},
                 {"a", "YQ=="},
                 {"ab", "YWI="},
                 {"abc", "YWJj"},
                 {std::string("\xff\xfe\x00\x01", 4), "//4AAQ=="}};
    for (const auto& c : cases) {
        EXPECT_EQ(encodePlain(c.in), c.plain);
        EXPECT_EQ(encodeLines(c.in), c.plain.empty() ? "" : c.plain + "\r\n");
        ContentCoding cc;
        // Starts at a value that no sample produces, so the empty case proves that the call itself
        // writes the zero.
        uint32_t n = 99;
        unsigned char* b =
            cc.encodeBase64Bytes(c.in.data(), static_cast<uint32_t>(c.in.size()), &n);
        if (c.in.empty()) {
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(n, 0u);
        } else {
            EXPECT_EQ(takeBlock(b, n), c.plain);
        }
    }
    // 54 bytes fill one line exactly: the text ends with an empty line.
    const std::string line54 = encodeLines(std::string(54, 'x'));
    // 18 groups of four make 72 characters; the full line brings its own CR LF and the end of the
    // text adds another, hence 76.
    EXPECT_EQ(line54.size(), 72u + 4u);
    EXPECT_EQ(line54.substr(72), "\r\n\r\n");
    const std::string line55 = encodeLines(std::string(55, 'x'));
    EXPECT_EQ(line55.size(), 72u + 2 + 4 + 2);
    EXPECT_EQ(line55.substr(72, 2), "\r\n");
    EXPECT_EQ(line55.substr(78), "\r\n");
    // Every line holds at most 72 characters and ends with CR LF.
    const std::string text = encodeLines(std::string(1000, '\x80'));
    std::string joined;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - start, 72u);
        joined += text.substr(start, end - start);
        start = end + 2;
    }
    EXPECT_EQ(joined, encodePlain(std::string(1000, '\x80')));
    ContentCoding narrow;
    // Eight characters hold two groups, so abcdef fills the first line and gh goes to the second
    // with its padding.
    narrow.setLineLength(8);
    StringBuffer out;
    narrow.encodeBase64Lines("abcdefgh", 8, out);
    EXPECT_STREQ(out.getString(), "YWJjZGVm\r\nZ2g=\r\n");
}

// Characters outside the alphabet are skipped, while the first "=" or NUL ends the input, so
// "YQ==YWJj" gives just "a". Missing padding is accepted: three characters carry 18 bits and give
// two bytes, two give one, and a lone character has 6 bits, too few for a byte.
TEST(ContentCodingTest, Base64DecodingIsLenient) {
    const struct {
        std::string text, bytes;
    } cases[] = {
        {"YW\r\nJj", "abc"},
        {"YW Jj\t", "abc"},
        {"YQ==YWJj", "a"},
        {"YWI", "ab"},
        {"YW", "a"},
        {"Y", ""},
        {"", ""},
        {"Y!W*J~j", "abc"},
        {std::string("YW\0Jj", 5), "a"},
        {"//4AAQ==", std::string("\xff\xfe\x00\x01", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decode64(c.text), c.bytes);
    }
    ContentCoding cc;
    DataBuffer appended;
    appended.append("<", 1);
    cc.decodeBase64("YWJj", 4, appended);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(appended.getData()), appended.getSize()),
              "<abc");
    uint32_t n = 7;
    std::free(cc.decodeBase64(nullptr, 10, &n));
    EXPECT_EQ(n, 0u);
}

TEST(ContentCodingTest, QEncodingAndDecoding) {
    EXPECT_EQ(encodeQ("a b=c?"), "a_b=3Dc=3F");
    EXPECT_EQ(encodeQ("\xe9"), "=E9");
    EXPECT_EQ(encodeQ(std::string("_\x7f\x00\t~", 5)), "=5F=7F=00=09~");
    // An escape needs two upper-case hex digits. Otherwise the "=" stays as text and reading goes
    // on right behind it, so in "==41" the first sign is kept and the second starts the escape for
    // "A". A raw space, a question mark and the bytes 0x01, 0x7F and 0x9F are dropped, but 0xA0
    // and 0xFF are kept.
    const struct {
        std::string in, out;
    } decoded[] = {{"=3d", "=3d"},
                   {"abc=", "abc="},
                   {"a=4", "a=4"},
                   {"=41=4", "A=4"},
                   {"a_b=3Dc=3F", "a b=c?"},
                   {"a b?\x01\x7f\x9f", "ab"},
                   {"\xa0\xff`", "\xa0\xff`"},
                   {"==41", "=A"}};
    for (const auto& c : decoded) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(decodeQ(c.in), c.out);
    }
    ContentCoding cc;
    uint32_t n = 0;
    // A length of zero makes the decoder stop at the NUL, so cd is not read. The block has one
    // byte more than n reports, a terminating zero.
    unsigned char* untilNul = cc.decodeQ("ab\0cd", 0, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(untilNul[n], 0);
    std::free(untilNul);
}

TEST(ContentCodingTest, EncodedWords) {
    ContentCoding cc;
    StringBuffer out;
    cc.encodeBWord("abc", 3, "utf-8", out);
    EXPECT_STREQ(out.getString(), "=?utf-8?B?YWJj?=");
    StringBuffer q;
    cc.encodeQWord("caf\xe9", 4, "iso-8859-1", q);
    EXPECT_STREQ(q.getString(), "=?iso-8859-1?Q?caf=E9?=");
    StringBuffer none;
    cc.encodeQWord(nullptr, 3, "x", none);
    cc.encodeQWord("a", 0, "x", none);
    cc.encodeBWord("a", 1, nullptr, none);
    EXPECT_EQ(none.getSize(), 0);

    const struct {
        std::string text;
        bool q;
        std::string bytes;
    } cases[] = {
        {"x =?iso-8859-1?q?caf=E9?= y", true, "x caf\xe9 y"},
        {"=?a?Q?one?= =?a?Q?two?=", true, "one two"},
        {"=?utf-8?b?YWJj?=", false, "abc"},
        {"pre =?x?B?YQ==?=post", false, "pre apost"},
        {"=?x?Q?"
         "?=",
         true, ""},
        {"plain text", true, "plain text"},
        {"no marker =?utf-8?X?abc?= end", true, "no marker =?utf-8?X?abc?= end"},
        {"unclosed =?x?Q?abc", true, "unclosed =?x?Q?abc"},
        {"=?=?=?", false, "=?=?=?"},
        {"=?", true, "=?"},
        {"a=?x?B?YWJj?=?=b", false, "aabc?=b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decodeWords(c.text, c.q), c.bytes);
    }
}

// Python's base64 and email modules judge what we write, and write what we read.
const char* kOracle = R"PY(
import base64, binascii, email.base64mime, email.header, email.quoprimime, quopri, random, sys
bad = []
out = open(sys.argv[2], "w")
for i, line in enumerate(open(sys.argv[1])):
    data_hex, b64, q_hex, qword, bword = line.rstrip("\n").split("\t")
    data = bytes.fromhex(data_hex)
    if base64.b64encode(data).decode() != b64: bad.append(("b64", i))
    if quopri.decodestring(bytes.fromhex(q_hex), header=True) != data: bad.append(("q", i))
    for word, cs in ((qword, "iso-8859-1"), (bword, "utf-8")):
        if data and email.header.decode_header(word) != [(data, cs)]: bad.append(("word", i))
    rng = random.Random(i)
    noisy = "".join(c + (rng.choice(["\r\n", " ", "\t", ""]) if rng.random() < 0.2 else "")
                    for c in base64.b64encode(data).decode())
    out.write("\t".join([data_hex, email.quoprimime.header_encode(data, "koi8-r") if data else "",
                         email.base64mime.header_encode(data, "utf-8") if data else "",
                         noisy.encode().hex()]) + "\n")
sys.exit(1 if bad else 0)
)PY";

// Runs the script with -c, which puts the two paths at sys.argv[1] and sys.argv[2]. The result is
// the exit status, 0 for agreement and 1 when a row differs. A child that cannot be started or
// dies from a signal gives -1, so neither passes for agreement.
int runPython(const std::string& in, const std::string& out) {
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const char* argv[] = {python, "-c", kOracle, in.c_str(), out.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, python, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string h;
    // Taking the character as unsigned keeps the index within 0 to 15: 0xE9 gives d[14] and d[9],
    // "e9", where a negative char would shift to a negative index.
    for (unsigned char c : s) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

std::string unhex(const std::string& h) {
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}

TEST(ContentCodingTest, AgreesWithPythonBothWays) {
    std::mt19937 rng(2047);
    std::vector<std::string> samples;
    for (size_t n = 0; n < 12; ++n) samples.push_back(std::string(n, static_cast<char>('a' + n)));
    for (int i = 0; i < 300; ++i) {
        std::string s(rng() % 200, 0);
        for (auto& c : s) c = static_cast<char>(rng());
        samples.push_back(s);
    }
    TempDir dir;
    std::ostringstream table;
    ContentCoding cc;
    for (const std::string& s : samples) {
        StringBuffer q, b;
        cc.encodeQWord(s.data(), static_cast<uint32_t>(s.size()), "iso-8859-1", q);
        cc.encodeBWord(s.data(), static_cast<uint32_t>(s.size()), "utf-8", b);
        // The columns must keep the order in which the script splits them. Raw data and Q text
        // travel as hex, so none of their bytes can be taken for a tab or a line end.
        table << hex(s) << '\t' << encodePlain(s) << '\t' << hex(encodeQ(s)) << '\t'
              << q.getString() << '\t' << b.getString() << '\n';
    }
    const std::string in = dir.write("ours.tsv", table.str());
    const std::string out = dir.file("python.tsv");
    ASSERT_EQ(runPython(in, out), 0) << "python3 disagrees with what we wrote (or did not run)";

    std::istringstream lines(TempDir::read(out));
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(i, samples.size());
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        // std::getline yields no field after a trailing tab, so the row of the empty sample splits
        // into three fields; the resize supplies the fourth.
        f.resize(4);
        ASSERT_EQ(f[0], hex(samples[i]));
        SCOPED_TRACE(f[0]);
        if (!samples[i].empty()) {
            EXPECT_EQ(hex(decodeWords("<" + f[1] + ">", true)), hex("<" + samples[i] + ">"));
            EXPECT_EQ(hex(decodeWords(f[2], false)), f[0]);
        }
        // This column is base64 with line ends, spaces and tabs scattered in it by the script,
        // sent as hex because they would break the table.
        EXPECT_EQ(hex(decode64(unhex(f[3]))), f[0]);
        ++i;
    }
    // Catches an output that ends early, which the loop alone would accept.
    EXPECT_EQ(i, samples.size());
}

// Every line length, including those that are not a multiple of four: a line
// ends once it holds lineLength characters or more, so each line holds the
// characters of ceil(lineLength / 4) whole groups.
TEST(ContentCodingTest, Base64LinesOfAnyLength) {
    std::mt19937 rng(72);
    for (int32_t lineLength : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 71, 72, 73}) {
        for (size_t n : {1u, 2u, 3u, 5u, 6u, 9u, 11u, 12u, 40u, 53u, 54u, 55u, 300u}) {
            std::string in(n, 0);
            for (auto& c : in) c = static_cast<char>(rng());
            const std::string plain = encodePlain(in);
            // Rounds up to whole groups: a line length of 5 gives (5 + 3) / 4 = 2 groups, so lines
            // of 8 characters.
            const size_t perLine = (static_cast<size_t>(lineLength) + 3) / 4;
            std::string expected;
            for (size_t g = 0; g * 4 < plain.size(); ++g) {
                expected += plain.substr(g * 4, 4);
                // A break follows a line filled by complete three-byte groups; a padded last group
                // gets none of its own. With lineLength 4, six bytes give two breaks here plus the
                // final one, so the text ends with an empty line, while five bytes give one break
                // plus the final one.
                if (g < n / 3 && (g + 1) % perLine == 0) expected += "\r\n";
            }
            expected += "\r\n";
            ContentCoding cc;
            cc.setLineLength(lineLength);
            StringBuffer out;
            cc.encodeBase64Lines(in.data(), static_cast<uint32_t>(in.size()), out);
            SCOPED_TRACE(std::to_string(lineLength) + " " + std::to_string(n));
            EXPECT_EQ(std::string(out.getString(), out.getSize()), expected);
        }
    }
}

// Stray bytes, whitespace, "=" and NUL at every position of a long clean run:
// the result is that of reading the text one character at a time.
TEST(ContentCodingTest, Base64DecodingOfDirtyTextAtEveryPosition) {
    auto oneAtATime = [](const std::string& text) {
        static const std::string alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        uint32_t bits = 0, have = 0;
        for (char c : text) {
            if (c == '=' || c == 0) break;
            const size_t v = alphabet.find(c);
            if (v == std::string::npos) continue;
            bits = (bits << 6) | static_cast<uint32_t>(v);
            if (++have == 4) {
                out += static_cast<char>(bits >> 16);
                out += static_cast<char>(bits >> 8);
                out += static_cast<char>(bits);
                bits = have = 0;
            }
        }
        // Two leftover characters hold 12 bits and are shifted by 4, three hold 18 bits and are
        // shifted by 10, which leaves the first byte at the bottom. "YWI" collects 99720: shifted
        // by 10 that is 97, and shifted by 2 its low eight bits are 98, so "ab". One character
        // gives nothing.
        if (have >= 2) out += static_cast<char>(bits >> (have * 6 - 8));
        if (have == 3) out += static_cast<char>(bits >> 2);
        return out;
    };
    std::mt19937 rng(4648);
    // 60 bytes make 80 characters without padding, so no "=" of the clean text itself ends the
    // decoding early.
    std::string bytes(60, 0);
    for (auto& c : bytes) c = static_cast<char>(rng());
    const std::string clean = encodePlain(bytes);
    ASSERT_EQ(decode64(clean), bytes);
    // The NUL is built with a count, since the literal "\0" would turn into an empty string.
    const std::string inserts[] = {
        "\r\n", " ", "\t", "!", "\x80", "\xff", "=", std::string(1, '\0'), "-_", "\r\n\r\n"};
    for (const std::string& insert : inserts) {
        for (size_t at = 0; at <= clean.size(); ++at) {
            const std::string text = clean.substr(0, at) + insert + clean.substr(at);
            SCOPED_TRACE(hex(insert) + " at " + std::to_string(at));
            EXPECT_EQ(hex(decode64(text)), hex(oneAtATime(text)));
            // Two insertions: the group boundaries move twice.
            const std::string twice =
                text.substr(0, text.size() / 2) + insert + text.substr(text.size() / 2);
            EXPECT_EQ(hex(decode64(twice)), hex(oneAtATime(twice)));
        }
    }
}

}  // namespace
