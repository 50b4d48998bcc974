// oxml convert: converts a document's text and writes the converted bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {
// Runs the convert command through the shell, with its output and error text captured in files of
// a temporary directory, and checks the exit status and the bytes. One test converts UTF-8 to
// ISO-8859-1 and then feeds that output back in, so its second half depends on the first. The
// other separates command line errors (status 2) from a document that is not there (status 1).
struct ToolRun {
    int status = -1;
    std::string out, err;
};

ToolRun oxmlConvert(const TempDir& dir, const std::string& args) {
    std::string out = dir.file("stdout"), err = dir.file("stderr");
    std::string command = std::string("'") + ORVALEX_OXML_PATH + "' convert " + args +
                          " </dev/null >'" + out + "' 2>'" + err + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    // A run that did not exit normally gives -1, which no real exit status (0 to 255) equals.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempDir::read(out);
    run.err = TempDir::read(err);
    return run;
}
}  // namespace

TEST(OxmlConvert, WritesTheConvertedBytes) {
    TempDir dir;
    std::string in = dir.write(
        "in.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xC3\xA9\">caf\xC3\xA9</r>");
    ToolRun latin = oxmlConvert(dir, "'" + in + "' --to ISO-8859-1");
    EXPECT_EQ(latin.status, 0) << latin.err;
    EXPECT_NE(latin.out.find("encoding=\"ISO-8859-1\""), std::string::npos) << latin.out;
    // The accented letter is C3 A9 in UTF-8 and the single byte E9 here, in the attribute and the
    // text alike.
    EXPECT_NE(latin.out.find("<r a=\"\xE9\">caf\xE9</r>"), std::string::npos) << latin.out;

    std::string back = dir.write("latin.xml", latin.out);
    ToolRun utf8 = oxmlConvert(dir, "'" + back + "' --to utf-8");
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_NE(utf8.out.find("<r a=\"\xC3\xA9\">caf\xC3\xA9</r>"), std::string::npos) << utf8.out;
}

TEST(OxmlConvert, UsageErrors) {
    TempDir dir;
    std::string in = dir.write("in.xml", "<r/>");
    const char* cases[] = {
        "", "'IN'", "'IN' --to", "--to utf-8", "'IN' 'IN' --to utf-8", "'IN' --bogus --to x"};
    for (std::string args : cases) {
        size_t at = args.find("IN");
        // The search resumes after the inserted path, so an "IN" inside the path itself is not
        // replaced again.
        while (at != std::string::npos) {
            args.replace(at, 2, in);
            at = args.find("IN", at + in.size());
        }
        ToolRun run = oxmlConvert(dir, args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("usage: oxml convert"), std::string::npos) << run.err;
    }
    ToolRun missing = oxmlConvert(dir, "'" + dir.file("none.xml") + "' --to utf-8");
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());
}
