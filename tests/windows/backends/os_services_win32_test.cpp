// The Win32 files, error texts and local time behind the OS services seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/win32_test_support.h"
#include "sys/file_sys.h"
#include "sys/os_services.h"
#include "text/string_buffer.h"

namespace {

// Checks files, error texts and the clock against the running system. Each file test works in a
// Win32TempDir of its own, writes through OsFile, FileSys, osReplaceFile or OsReplacement, and
// reads back through OsFile or win32ReadFile, which returns "<unreadable>" for a file it cannot
// open. Where a failure's code matters, osLastError is read directly after the failing call,
// before another call can change it.
std::string win32ReadFile(const std::string& path) {
    OsFile file;
    if (!file.openForRead(path.c_str())) return "<unreadable>";
    std::string bytes(static_cast<size_t>(file.size()), '\0');
    // Cut to the count that readAll reports. &bytes[0] is valid for an empty file too, where it
    // refers to the terminator.
    bytes.resize(static_cast<size_t>(file.readAll(&bytes[0], static_cast<int64_t>(bytes.size()))));
    return bytes;
}

// The names in dir, "." and ".." left out.
std::vector<std::string> win32Names(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    // A directory that cannot be searched gives the same empty list as one without files.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

TEST(Win32OsFile, WritesReadsAndSizesAWholeFile) {
    Win32TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("data.bin");
    std::string bytes(70000, '\0');
    // i * 7 runs through all 256 byte values, so a stop at a zero byte or a translation of line
    // ends would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);

    OsFile out;
    ASSERT_TRUE(out.createForWrite(path.c_str()));
    EXPECT_EQ(out.writeAll(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    // The writer has to close first, or the open for reading below would be refused.
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());

    OsFile in;
    ASSERT_TRUE(in.openForRead(path.c_str()));
    ASSERT_EQ(in.size(), static_cast<int64_t>(bytes.size()));
    // Ten bytes more than the file holds: readAll must stop at the end and report 70000.
    std::string back(bytes.size() + 10, 'x');
    EXPECT_EQ(in.readAll(&back[0], static_cast<int64_t>(back.size())),
              static_cast<int64_t>(bytes.size()));
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    // Files are opened without sharing.
    OsFile second;
    EXPECT_FALSE(second.openForRead(path.c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
    // Closed here because createForWrite below would otherwise meet the same sharing violation.
    EXPECT_TRUE(in.close());

    // Creating again replaces the content.
    OsFile again;
    ASSERT_TRUE(again.createForWrite(path.c_str()));
    EXPECT_TRUE(again.close());
    OsFile empty;
    ASSERT_TRUE(empty.openForRead(path.c_str()));
    EXPECT_EQ(empty.size(), 0);
}

TEST(Win32OsFile, FailuresLeaveTheSystemsErrorAndItsText) {
    Win32TempDir dir;
    OsFile file;
    EXPECT_FALSE(file.openForRead(dir.file("missing.xml").c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    char text[512];
    ASSERT_TRUE(osErrorMessage(osLastError(), text, sizeof text));
    // The wording depends on the system's language, so only its length is checked.
    EXPECT_GT(std::string(text).size(), 5u);

    EXPECT_FALSE(file.openForRead(""));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file.openForRead(dir.path().c_str())) << "a directory is no file";
    // A missing parent directory is reported as path not found, a missing file in an existing
    // directory as file not found.
    EXPECT_FALSE(file.createForWrite(dir.file("no\\such\\dir.xml").c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(file.isOpen());
    // -1 tells a file that is not open from an empty one, whose size is 0.
    EXPECT_EQ(file.size(), -1);
}

TEST(Win32OsFile, FileSysReportsTheSystemsMessageForAMissingDirectory) {
    Win32TempDir dir;
    StringBuffer error;
    FileSys files;
    EXPECT_FALSE(files.writeFile(dir.file("gone\\out.xml").c_str(), "abc", 3, error));
    char expected[512];
    ASSERT_TRUE(osErrorMessage(ERROR_PATH_NOT_FOUND, expected, sizeof expected));
    // The expected text is trimmed because writeFile reports the message without white space at
    // its ends, while system messages usually end in a line break.
    StringBuffer trimmed(expected);
    trimmed.trim();
    EXPECT_STREQ(error.getString(), trimmed.getString());
}

// A file replaced in pieces: the old content until the commit, the pieces
// after it; one dropped before its commit leaves no new file behind.
TEST(Win32OsFile, AReplacementInPiecesTakesEffectAtItsCommit) {
    Win32TempDir dir;
    const std::string path = dir.file("doc.xml");
    // The path does not exist yet, so osReplaceFile has to create the file here.
    ASSERT_TRUE(osReplaceFile(path.c_str(), "<old/>", 6));
    const std::string big(3 << 20, 'b');
    {
        OsReplacement file;
        ASSERT_TRUE(file.open(path.c_str()));
        EXPECT_TRUE(file.write("<a>", 3));
        EXPECT_TRUE(file.write(big.data(), static_cast<int64_t>(big.size())));
        EXPECT_TRUE(file.write("</a>", 4));
        // win32ReadFile opens without sharing, so this also shows that the pending replacement
        // holds no handle on the target.
        EXPECT_EQ(win32ReadFile(path), "<old/>");
        ASSERT_TRUE(file.commit());
        // A commit works once; the second finds nothing left to put in place.
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(win32ReadFile(path), "<a>" + big + "</a>");
    {
        OsReplacement dropped;
        ASSERT_TRUE(dropped.open(path.c_str()));
        EXPECT_TRUE(dropped.write("<new/>", 6));
    }
    // The 7 are the three bytes of "<a>" and the four of "</a>", so the dropped "<new/>" changed
    // nothing.
    EXPECT_EQ(win32ReadFile(path).size(), big.size() + 7);
    // The whole listing is compared, so a leftover file of whatever name would show.
    EXPECT_EQ(win32Names(dir.path()), std::vector<std::string>{"doc.xml"});
    OsReplacement missing;
    EXPECT_FALSE(missing.open(dir.file("gone\\out.xml").c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

TEST(Win32OsServices, MessageTextsAndLocalTime) {
    char text[512];
    EXPECT_TRUE(osErrorMessage(ERROR_ACCESS_DENIED, text, sizeof text));
    EXPECT_FALSE(osErrorMessage(0x2FFFFFFF, text, sizeof text)) << "no text for an unknown code";
    // The failed call emptied the buffer, which still held the text of the call before.
    EXPECT_EQ(text[0], '\0');
    EXPECT_FALSE(osErrorMessage(ERROR_ACCESS_DENIED, text, 0));

    SYSTEMTIME before;
    GetLocalTime(&before);
    OsLocalTime now;
    osGetLocalTime(now);
    // The clock runs on between the two readings, so the finer fields are checked for their range
    // only.
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.dayOfWeek, 6);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.millisecond, 999);
}

}  // namespace
