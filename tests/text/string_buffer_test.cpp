/*
 * Pins down what callers can rely on in StringBuffer, its free helper functions and FileSys, from
 * exact capacities and growth steps to UTF-8 conversion, editing, splitting, wildcard matching,
 * file loading and the per-thread pool of blocks. Many expected values are plain numbers, so a
 * changed growth rule shows up at once. The file tests work in a TempDir and read messages back
 * from a RecordingLog, whose entries carry a prefix such as "E:". Whatever the class hands out is
 * released here in the matching way, with delete, std::free or SysFreeString.
 */
#include "text/string_buffer.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/recording_log.h"
#include "support/temp_dir.h"
#include "sys/ext_ptr_array.h"
#include "sys/file_sys.h"

namespace {
std::string str(const StringBuffer& sb) {
    return std::string(sb.getString(), static_cast<size_t>(sb.getSize()));
}

// Copies the tokens before clearAndDeleteObjects destroys the StringBuffer objects that split put
// into the list. They are copied as C strings, so this helper suits tokens without zero bytes.
std::vector<std::string> splitTokens(const char* text, const char* delims, bool quotes,
                                     bool backslash) {
    StringBuffer sb(text);
    ExtPtrArray list;
    sb.split(list, delims, quotes, backslash);
    std::vector<std::string> out;
    for (int i = 0; i < list.getSize(); ++i) out.push_back(list.at<StringBuffer>(i)->getString());
    list.clearAndDeleteObjects();
    return out;
}
}  // namespace

TEST(StringBuffer, GrowthRuleOneByteAtATime) {
    StringBuffer sb;
    EXPECT_EQ(sb.capacity(), 200);
    EXPECT_EQ(sb.growthIncrement(), 200);
    // 199 characters and the terminator fill the 200 bytes exactly. Growth comes when the size
    // plus one reaches the capacity, so the next character takes it to 400, and the 400th
    // character takes it to 600.
    for (int i = 0; i < 199; ++i) sb.appendChar('x');
    EXPECT_EQ(sb.capacity(), 200);
    sb.appendChar('x');  // 199 + 1 >= 200
    EXPECT_EQ(sb.capacity(), 400);
    EXPECT_EQ(sb.growthIncrement(), 200);
    while (sb.getSize() < 399) sb.appendChar('x');
    EXPECT_EQ(sb.capacity(), 400);
    sb.appendChar('x');
    EXPECT_EQ(sb.capacity(), 600);
    EXPECT_EQ(sb.growthIncrement(), 300);
    EXPECT_EQ(sb.getString()[sb.getSize()], '\0');
}

TEST(StringBuffer, GrowthIncrementCappedAtHalfAMillion) {
    StringBuffer sb;
    std::string chunk(300000, 'a');
    for (int i = 0; i < 12; ++i) sb.append(chunk.c_str());
    EXPECT_EQ(sb.getSize(), 3600000);
    EXPECT_LE(sb.growthIncrement(), 500000);
    // Bounds the unused space by one capped increment plus a chunk of 300000 characters and its
    // terminator.
    EXPECT_LE(sb.capacity() - sb.getSize(), 500000 + 300001);
}

TEST(StringBuffer, ConstructorsSetCapacityAndIncrement) {
    // The casts in this test choose the overload: a bare nullptr could mean narrow or wide text,
    // and a literal 0 could be read as a null pointer instead of a capacity. A null text gives an
    // empty buffer that still has 4 bytes.
    StringBuffer fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.capacity(), 4);
    EXPECT_EQ(fromNull.getSize(), 0);
    StringBuffer fromText("abc");
    EXPECT_EQ(fromText.capacity(), 4);
    StringBuffer fromBytes("a\0b", 3, 0);
    EXPECT_EQ(fromBytes.getSize(), 3);
    EXPECT_EQ(fromBytes.capacity(), 4);
    EXPECT_EQ(fromBytes.growthIncrement(), 200);
    StringBuffer withCapacity(static_cast<int32_t>(1000));
    EXPECT_EQ(withCapacity.capacity(), 1000);
    EXPECT_EQ(withCapacity.growthIncrement(), 1000);
    StringBuffer zeroCapacity(static_cast<int32_t>(0));
    EXPECT_EQ(zeroCapacity.capacity(), 200);
}

TEST(StringBuffer, WideConversionsUseUtf8) {
    // The last character lies outside the 16-bit range, so it is a surrogate pair in the source
    // and four bytes in UTF-8. The seven 16-bit units become 11 bytes, and toBstr has to restore
    // the pair. Its result belongs to the caller, even when the text is empty.
    StringBuffer sb(u"gr\u00fc\u00df \U0001F600");
    EXPECT_EQ(str(sb), "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80");
    BSTR back = sb.toBstr();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back, SysStringLen(back)), u"gr\u00fc\u00df \U0001F600");
    SysFreeString(back);
    StringBuffer empty;
    BSTR e = empty.toBstr();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SysStringLen(e), 0u);
    SysFreeString(e);
    // conversion stops at the first NUL
    const char16_t withNul[] = {u'a', 0, u'b', 0};
    EXPECT_EQ(str(StringBuffer(withNul)), "a");
    StringBuffer appended("x");
    appended.appendWide(u"\u00e9");
    appended.appendWide(nullptr);
    EXPECT_EQ(str(appended), "x\xC3\xA9");
}

TEST(StringBuffer, TrimAndControlCharacters) {
    StringBuffer blank("  \t\r\n");
    blank.trim();
    EXPECT_EQ(str(blank), "");
    StringBuffer a(" a ");
    a.trim();
    EXPECT_EQ(str(a), "a");
    StringBuffer right(" a \r\n");
    right.trimRight();
    EXPECT_EQ(str(right), " a");

    StringBuffer keep("a\tb\r\n");
    keep.removeControlChars();
    EXPECT_EQ(str(keep), "a\tb\r\n");
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x1Fb"
    // would be read as one escape, not as 0x1F and a b.
    StringBuffer drop(
        "a\x01\x1F"
        "b\x80\xFF\x0B\x0C");
    drop.removeControlChars();
    EXPECT_EQ(str(drop), "ab\x80\xFF");
}

TEST(StringBuffer, QueriesAtTheEdges) {
    StringBuffer sb("abc");
    EXPECT_EQ(sb.charAt(-1), 0);
    EXPECT_EQ(sb.charAt(3), 0);
    EXPECT_EQ(sb.charAt(2), 'c');
    EXPECT_EQ(StringBuffer().lastChar(), 0);
    // A null text counts as empty for equals, so it matches an empty buffer but not "abc".
    EXPECT_TRUE(StringBuffer().equals(nullptr));
    EXPECT_FALSE(sb.equals(nullptr));
    EXPECT_TRUE(sb.equals("abc"));
    EXPECT_FALSE(sb.equals("abcd"));
    EXPECT_FALSE(sb.contains(nullptr));
    EXPECT_TRUE(sb.containsNoCase("BC"));
    EXPECT_EQ(StringBuffer("a\xE9").compare("a\x41"), 1);  // unsigned bytes
    EXPECT_EQ(sb.compare("abd"), -1);
    EXPECT_EQ(sb.compare("abc"), 0);
    EXPECT_EQ(sb.compare("ab"), 1);
}

TEST(StringBuffer, ReplaceOperations) {
    StringBuffer sb("aaaa");
    // Matches do not overlap: the four letters hold two pairs, not three. An empty or null pattern
    // matches nothing and gives 0, and a null replacement deletes the match.
    EXPECT_EQ(sb.replaceAll("aa", "b"), 2);
    EXPECT_EQ(str(sb), "bb");
    EXPECT_EQ(sb.replaceAll("", "x"), 0);
    EXPECT_EQ(sb.replaceAll(nullptr, "x"), 0);
    StringBuffer rm("a-b-c");
    EXPECT_EQ(rm.replaceAll("-", nullptr), 2);
    EXPECT_EQ(str(rm), "abc");
    StringBuffer first("x.y.z");
    EXPECT_TRUE(first.replaceFirst(".", "::"));
    EXPECT_EQ(str(first), "x::y.z");
    EXPECT_FALSE(first.replaceFirst("q", "r"));
    EXPECT_FALSE(first.replaceFirst("", "r"));
    StringBuffer ent("<a href=\"x&y\">");
    // The ampersands of the entities it writes must not be encoded again, or "&lt;" would turn
    // into "&amp;lt;".
    ent.entityEncode();
    EXPECT_EQ(str(ent), "&lt;a href=&quot;x&amp;y&quot;&gt;");
    StringBuffer noQuote("\"&\"");
    noQuote.entityEncodeNoQuote();
    EXPECT_EQ(str(noQuote), "\"&amp;\"");
}

TEST(StringBuffer, EditingInPlace) {
    StringBuffer sb("a/b/c");
    // The second argument is a start index: the slash at 1 lies before it and stays, the one at 3
    // goes. A start behind the end changes nothing.
    sb.removeCharFrom('/', 2);
    EXPECT_EQ(str(sb), "a/bc");
    sb.removeCharFrom('/', 10);
    EXPECT_EQ(str(sb), "a/bc");
    sb.removeChar('/');
    EXPECT_EQ(str(sb), "abc");
    // A chunk that runs past the end is refused as a whole, not cut to fit, whereas shorten(5) on
    // two characters empties the buffer.
    sb.removeChunk(1, 3);  // out of range: nothing
    EXPECT_EQ(str(sb), "abc");
    sb.removeChunk(1, 1);
    EXPECT_EQ(str(sb), "ac");
    sb.shorten(5);
    EXPECT_EQ(str(sb), "");
    StringBuffer up("Hello \xC3\x89");
    up.toLowerCase();
    EXPECT_EQ(str(up), "hello \xC3\x89");
    StringBuffer pre("world");
    pre.prepend("hello ");
    EXPECT_EQ(str(pre), "hello world");
    StringBuffer self("abcdef");
    // The source shares the block being overwritten, so the old contents must stay readable until
    // the new text is copied.
    self.setString(self.getString() + 2);  // a text inside the buffer itself
    EXPECT_EQ(str(self), "cdef");
}

TEST(StringBuffer, AppendForms) {
    StringBuffer sb;
    sb.appendInt(-42);
    sb.appendBytes("x\0y", 3);
    sb.appendBytes(nullptr, 3);
    sb.appendBytes("z", 0);
    EXPECT_EQ(str(sb), std::string("-42x\0y", 6));
    StringBuffer hex;
    hex.appendHexDump("ABC", 3);
    // A space follows each pair of bytes, and a line break follows 16 bytes. The 17 bytes below
    // therefore give a first line that ends with a space, then a lone 0F.
    EXPECT_EQ(str(hex), "4142 43");
    StringBuffer line;
    std::string seventeen(17, '\x0f');
    line.appendHexDump(seventeen.data(), 17);
    EXPECT_EQ(str(line), "0F0F 0F0F 0F0F 0F0F 0F0F 0F0F 0F0F 0F0F \n0F");
    StringBuffer ent;
    ent.appendEntityEncoded("a<b\0>c", 6);
    EXPECT_EQ(str(ent), "a&lt;b");
    StringBuffer err;
    err.appendErrorText(ENOENT);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_NE(err.lastChar(), '\n');
}

TEST(StringBuffer, TakeBufferHandsOverTheBlock) {
    StringBuffer sb("hello");
    int32_t len = 0;
    // The caller now owns the block and frees it with std::free. The buffer stays usable: it is
    // empty and has a fresh capacity of one increment.
    char* block = sb.takeBuffer(&len);
    EXPECT_EQ(len, 5);
    EXPECT_STREQ(block, "hello");
    std::free(block);
    EXPECT_EQ(sb.getSize(), 0);
    EXPECT_EQ(sb.capacity(), sb.growthIncrement());
    sb.append("again");
    EXPECT_EQ(str(sb), "again");
}

// A buffer allocated with its bytes reads, grows, hands over and gives up
// its block as one made by the bytes constructor does.
TEST(StringBuffer, SizedInOneBlockBehavesAsTheBytesConstructor) {
    enum Step { kAppend, kTake, kReplaceAll, kSetString };
    for (Step step : {kAppend, kTake, kReplaceAll, kSetString}) {
        SCOPED_TRACE(step);
        // Each step starts from a new object, since the steps give up or replace the first block
        // in different ways. The comparison of five bytes below takes in the terminator behind the
        // four.
        std::unique_ptr<StringBuffer> sb(StringBuffer::createSized("ab\0c", 4));
        StringBuffer plain("ab\0c", 4);
        EXPECT_EQ(sb->getSize(), 4);
        EXPECT_EQ(sb->capacity(), plain.capacity());
        EXPECT_EQ(sb->growthIncrement(), plain.growthIncrement());
        EXPECT_EQ(std::memcmp(sb->getString(), "ab\0c", 5), 0);
        switch (step) {
            case kAppend:
                sb->append(sb->getString());  // a text inside the block itself
                sb->appendChar('d');
                EXPECT_EQ(str(*sb), std::string("ab\0cabd", 7));
                // Size 4, two characters from the appended text, which ends at its NUL, the
                // increment of 200 and one byte for the terminator make 207. The single d fits
                // without further growth.
                EXPECT_EQ(sb->capacity(), 4 + 2 + 200 + 1);
                break;
            case kTake: {
                int32_t len = 0;
                // The block must be one that std::free accepts, although the object was created
                // together with its bytes.
                char* block = sb->takeBuffer(&len);
                EXPECT_EQ(len, 4);
                EXPECT_EQ(std::memcmp(block, "ab\0c", 5), 0);
                std::free(block);
                EXPECT_EQ(sb->getSize(), 0);
                EXPECT_EQ(sb->capacity(), 200);
                break;
            }
            case kReplaceAll:
                EXPECT_EQ(sb->replaceAll("b", "xyz"), 1);
                // The replacement works on the text up to the NUL: "ab" becomes "axyz" and the c
                // behind the NUL is gone.
                EXPECT_EQ(str(*sb), "axyz");
                break;
            case kSetString:
                sb->setString("a longer text than the first block holds");
                EXPECT_EQ(str(*sb), "a longer text than the first block holds");
                break;
        }
    }
    std::unique_ptr<StringBuffer> empty(StringBuffer::createSized(nullptr, 5));
    EXPECT_EQ(empty->getSize(), 0);
    // One byte for the terminator; the length of 5 is ignored when there is no data.
    EXPECT_EQ(empty->capacity(), 1);
    empty->append("x");
    EXPECT_EQ(str(*empty), "x");
}

TEST(StringBuffer, SplitTokens) {
    // Adjacent delimiters and one at the end give empty tokens, but an empty text gives no token
    // at all. The delimiters form a set, so CR LF splits twice with an empty token between. Quotes
    // and backslashes shield a delimiter and stay in the token.
    EXPECT_EQ(splitTokens("a,,b", ",", false, false), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitTokens("a,", ",", false, false), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(splitTokens("x,\"a,b\",y", ",", true, false),
              (std::vector<std::string>{"x", "\"a,b\"", "y"}));
    EXPECT_EQ(splitTokens("a\\,b,c", ",", false, true), (std::vector<std::string>{"a\\,b", "c"}));
    EXPECT_EQ(splitTokens("l1\r\nl2", "\r\n", false, false),
              (std::vector<std::string>{"l1", "", "l2"}));
    EXPECT_TRUE(splitTokens("", ",", false, false).empty());
}

TEST(StringBuffer, StripDirectoryAnyLength) {
    StringBuffer sb("C:\\dir/sub\\file.xml");
    sb.stripDirectory();
    EXPECT_EQ(str(sb), "file.xml");
    StringBuffer plain("file.xml");
    plain.stripDirectory();
    EXPECT_EQ(str(plain), "file.xml");
    // A path of 5009 characters shows that the result does not depend on a fixed-size path buffer.
    std::string longPath(5000, 'd');
    longPath += "/name.txt";
    StringBuffer lp(longPath.c_str());
    lp.stripDirectory();
    EXPECT_EQ(str(lp), "name.txt");
}

// One row of the wildcard table. Text and pattern may be null, and the rows expect null to behave
// like an empty string.
struct WildcardCase {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    bool expected;
};

TEST(FreeFunctions, WildcardMatch) {
    // The star may stand for nothing, but literal characters cannot be used twice: "ab" fails
    // against "a*b*b", and "aa" against "a*a*a". The pattern has to cover the whole text, so "ab"
    // does not match "abc".
    const WildcardCase cases[] = {
        {"abcabc", "a*c", true, true},
        {"abc", "*b", true, false},
        {"", "**", true, true},
        {"ABC", "a*", false, true},
        {"ABC", "a*", true, false},
        {"", "", true, true},
        {nullptr, nullptr, true, true},
        {"", "a", true, false},
        {"a", "", true, false},
        {"a", nullptr, true, false},
        {"abc", "abc", true, true},
        {"abc", "ab", true, false},
        {"abc", "*", true, true},
        {"abc", "a**c", true, true},
        {"abcbd", "a*b*d", true, true},
        {"ab", "a*b*b", true, false},
        {"aXbXc", "*X*X*", true, true},
        {"abc", "*c*", true, true},
        {"aa", "a*a*a", true, false},
        {"xyz", "x*yz", true, true},
        {"\xC3\xA9t\xC3\xA9", "*t*", true, true},
    };
    for (const auto& c : cases) {
        // Streaming a null char pointer is undefined, so the message puts a word in its place.
        EXPECT_EQ(wildcardMatch(c.text, c.pattern, c.caseSensitive), c.expected)
            << (c.text ? c.text : "(null)") << " ~ " << (c.pattern ? c.pattern : "(null)");
    }
}

TEST(FreeFunctions, FindNoCaseAndIntToString) {
    const char* text = "Hello World";
    EXPECT_EQ(findNoCase(text, "WORLD"), text + 6);
    EXPECT_EQ(findNoCase(text, ""), nullptr);
    EXPECT_EQ(findNoCase("", "a"), nullptr);
    EXPECT_EQ(findNoCase(nullptr, "a"), nullptr);
    EXPECT_EQ(findNoCase(text, "worlds"), nullptr);
    // Written as a subtraction because 2147483648 does not fit in an int, so the minus sign would
    // come too late.
    EXPECT_STREQ(intToString(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(intToString(17), "17");
}

TEST(StringBufferFiles, LoadAppendsWholeFile) {
    TempDir dir;
    // The count of 10 takes in the literal's own terminator, so the file ends with a zero byte.
    // The plain load keeps it; the load with cleaning drops it together with 0x01.
    std::string bytes("<a>\x01\x80</a>", 10);
    std::string path = dir.write("a.xml", bytes);
    StringBuffer sb("pre:");
    ASSERT_TRUE(sb.loadFromFile(path.c_str(), false, nullptr));
    EXPECT_EQ(str(sb), "pre:" + bytes);
    StringBuffer cleaned;
    ASSERT_TRUE(cleaned.loadFromFile(path.c_str(), true, nullptr));
    EXPECT_EQ(str(cleaned), "<a>\x80</a>");
    std::string empty = dir.write("empty", "");
    StringBuffer unchanged("keep");
    EXPECT_TRUE(unchanged.loadFromFile(empty.c_str(), false, nullptr));
    EXPECT_EQ(str(unchanged), "keep");
}

TEST(StringBufferFiles, LoadFailuresAreLogged) {
    TempDir dir;
    RecordingLog log;
    StringBuffer sb;
    EXPECT_FALSE(sb.loadFromFile("", false, &log));
    EXPECT_TRUE(log.has("E:filename is missing"));
    log.clearLog();
    std::string missing = dir.file("missing.xml");
    EXPECT_FALSE(sb.loadFromFile(missing.c_str(), false, &log));
    // A failed open logs three entries in a fixed order: the system's message, the filename and
    // the general error. The rfind call with position 0 is a test for the prefix.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].rfind("E:", 0), 0u);  // the system's message
    EXPECT_EQ(log.lines[1], "D:filename=" + missing);
    EXPECT_EQ(log.lines[2], "E:Failed to open file");
    log.clearLog();
    EXPECT_FALSE(sb.loadFromFile(dir.path().c_str(), false, &log));  // a directory
    EXPECT_TRUE(log.has("E:Failed to open file"));
    EXPECT_FALSE(sb.loadFromFile(missing.c_str(), false, nullptr));
}

TEST(StringBufferFiles, CreateFromFileUrlForms) {
    TempDir dir;
    std::string path = dir.write("x.xml", "<x/>");
    StringBuffer* a = StringBuffer::createFromFile(("file://" + path).c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(str(*a), "<x/>");
    delete a;
    // file:///C|/x.xml names the drive path C:/x.xml
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // C:/x.xml is a relative path on a POSIX system, so the test makes the temp directory current
    // and creates a directory named C: there.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::filesystem::create_directory("C:");
    { std::ofstream("C:/x.xml") << "<drive/>"; }
    StringBuffer* b = StringBuffer::createFromFile("FILE:///C|/x.xml", nullptr);
    // Goes back before b is checked, because a failed ASSERT leaves the test at once and later
    // tests would then run in the temp directory.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(str(*b), "<drive/>");
    delete b;
    RecordingLog log;
    EXPECT_EQ(StringBuffer::createFromFile(dir.file("none").c_str(), &log), nullptr);
    EXPECT_TRUE(log.has("E:Failed to open file"));
    std::string longName = dir.path() + "/" + std::string(200, 'n') + "/" + std::string(200, 'm') +
                           "/" + std::string(200, 'o') + "/" + std::string(200, 'p') + "/" +
                           std::string(200, 'q');
    EXPECT_EQ(StringBuffer::createFromFile(longName.c_str(), nullptr), nullptr);
}

TEST(FileSysTest, SizeAndWrite) {
    TempDir dir;
    RecordingLog log;
    std::string p = dir.write("f", "12345");
    EXPECT_EQ(FileSys::fileSize(p.c_str(), &log), 5);
    EXPECT_EQ(FileSys::fileSize(dir.write("e", "").c_str(), &log), 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(FileSys::fileSize(dir.file("missing").c_str(), &log), -1);
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_TRUE(log.has("E:Failed to open file"));

    StringBuffer err;
    // Null data with length zero still opens the file and cuts it to nothing, so the earlier 12345
    // is gone.
    EXPECT_TRUE(FileSys::writeFile(p.c_str(), nullptr, 0, err));
    EXPECT_EQ(TempDir::read(p), "");
    EXPECT_TRUE(FileSys::writeFile(p.c_str(), "abc\0d", 5, err));
    EXPECT_EQ(TempDir::read(p), std::string("abc\0d", 5));
    EXPECT_FALSE(FileSys::writeFile(dir.file("no/such/dir").c_str(), "x", 1, err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(FileSys::writeFile("", "x", 1, err));
}

TEST(StringBufferPool, RecyclesDefaultBlocksPerThread) {
    // The pool belongs to a thread, and other tests may have filled the one of the main thread. A
    // new thread starts at zero, which makes the exact counts below possible.
    std::thread([] {
        EXPECT_EQ(StringBuffer::pooledBlockCount(), 0);
        { StringBuffer a, b; }
        EXPECT_EQ(StringBuffer::pooledBlockCount(), 2);
        { std::vector<StringBuffer> many(150); }
        // The vector gives back 150 blocks when it dies, but the pool holds no more than 100.
        EXPECT_EQ(StringBuffer::pooledBlockCount(), 100);
        { StringBuffer reuse; }
        EXPECT_EQ(StringBuffer::pooledBlockCount(), 100);
        StringBuffer::releaseBlockPool();
        EXPECT_EQ(StringBuffer::pooledBlockCount(), 0);
    }).join();
}
