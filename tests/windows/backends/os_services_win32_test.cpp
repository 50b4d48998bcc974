// The Win32 files, error texts and local time behind the OS services seam.
#include <gtest/gtest.h>

#include <string>

#include "backends/win32_test_support.h"
#include "sys/file_sys.h"
#include "sys/os_services.h"
#include "text/string_buffer.h"

namespace {

TEST(Win32OsFile, WritesReadsAndSizesAWholeFile) {
    Win32TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = dir.file("data.bin");
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);

    OsFile out;
    ASSERT_TRUE(out.createForWrite(path.c_str()));
    EXPECT_EQ(out.writeAll(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(out.close());
    EXPECT_FALSE(out.isOpen());

    OsFile in;
    ASSERT_TRUE(in.openForRead(path.c_str()));
    ASSERT_EQ(in.size(), static_cast<int64_t>(bytes.size()));
    std::string back(bytes.size() + 10, 'x');
    EXPECT_EQ(in.readAll(&back[0], static_cast<int64_t>(back.size())),
              static_cast<int64_t>(bytes.size()));
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    // Files are opened without sharing.
    OsFile second;
    EXPECT_FALSE(second.openForRead(path.c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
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
    EXPECT_GT(std::string(text).size(), 5u);

    EXPECT_FALSE(file.openForRead(""));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file.openForRead(dir.path().c_str())) << "a directory is no file";
    EXPECT_FALSE(file.createForWrite(dir.file("no\\such\\dir.xml").c_str()));
    EXPECT_EQ(osLastError(), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.size(), -1);
}

TEST(Win32OsFile, FileSysReportsTheSystemsMessageForAMissingDirectory) {
    Win32TempDir dir;
    StringBuffer error;
    FileSys files;
    EXPECT_FALSE(files.writeFile(dir.file("gone\\out.xml").c_str(), "abc", 3, error));
    char expected[512];
    ASSERT_TRUE(osErrorMessage(ERROR_PATH_NOT_FOUND, expected, sizeof expected));
    StringBuffer trimmed(expected);
    trimmed.trim();
    EXPECT_STREQ(error.getString(), trimmed.getString());
}

TEST(Win32OsServices, MessageTextsAndLocalTime) {
    char text[512];
    EXPECT_TRUE(osErrorMessage(ERROR_ACCESS_DENIED, text, sizeof text));
    EXPECT_FALSE(osErrorMessage(0x2FFFFFFF, text, sizeof text)) << "no text for an unknown code";
    EXPECT_EQ(text[0], '\0');
    EXPECT_FALSE(osErrorMessage(ERROR_ACCESS_DENIED, text, 0));

    SYSTEMTIME before;
    GetLocalTime(&before);
    OsLocalTime now;
    osGetLocalTime(now);
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.dayOfWeek, 6);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.millisecond, 999);
}

}  // namespace
