// The command line of oxml as its users meet it: --version and help, -o on
// every command that writes a document (replaced whole or not at all), one
// clear line and exit code 1 or 2 for every bad input, warnings for what the
// component logged during a call that still succeeded, and the port rules
// of post.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "oxml_process.h"

using namespace oxml_test;

namespace {
// The byte E9 is a Latin-1 letter and not valid UTF-8 here, so convert has real work to do. The n
// values stand in descending order, which gives sort something to move.
const char* kDocument =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<r><b n=\"2\">caf\xE9</b><c/><b n=\"1\">two</b></r>";

// Directory iteration has no defined order, so the names are sorted before they are compared. The
// listing shows any stray file left beside the result.
std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The first newline must also be the last character: "a\n" passes, while "a\nb\n", "a" and the
// empty string fail.
bool oneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}
}  // namespace

TEST(OxmlCommandLine, VersionAndHelp) {
    TempDir dir;
    ToolRun version = oxml(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(version.out.rfind("oxml ", 0), 0u) << version.out;
    EXPECT_TRUE(oneLine(version.out));
    ToolRun list = oxml(dir, {"--help"});
    EXPECT_EQ(list.status, 0);
    for (const char* text : {"oxml get-binary FILE", "-o, --output FILE", "0 when the command"})
        EXPECT_NE(list.out.find(text), std::string::npos) << text;
    for (const char* command : {"show", "convert", "post", "get-binary"}) {
        ToolRun help = oxml(dir, {"help", command});
        ToolRun dashed = oxml(dir, {command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: oxml ") + command, 0), 0u) << help.out;
        EXPECT_EQ(dashed.out, help.out);
        EXPECT_NE(help.out.find("exit status"), std::string::npos);
    }
    // The help is filled into lines: the words, whatever the line breaks.
    std::string words;
    // The loop runs over a data member of a temporary, which keeps the whole ToolRun alive until
    // the loop ends.
    for (char c : oxml(dir, {"help", "post"}).out) {
        if (c == '\n') c = ' ';
        // A space is kept only after a character that is not a space, so line breaks and indents
        // shrink to one space and leading ones vanish: "80\n  sends" becomes "80 sends".
        if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    }
    EXPECT_NE(words.find("port 80 sends plain HTTP, every other port TLS"), std::string::npos)
        << words;
    // The first element spells out its type because the bare brace lists after it give the
    // compiler nothing to deduce from. The empty list runs oxml with no arguments at all.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"help", "frobnicate"}, {"frobnicate"}, {}, {"--version", "x"}}) {
        ToolRun run = oxml(dir, bad);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

// -o FILE gives the bytes standard output would get, for every command
// that writes a document; the old file stays whole when the command fails.
TEST(OxmlCommandLine, OutputFilesGetWhatStandardOutputGets) {
    TempDir dir;
    const std::string file = dir.write("doc.xml", kDocument);
    const std::string password = dir.write("password", "pw\n");
    // The length is given because the data starts with a zero byte; without it the string would be
    // empty.
    const std::string data = dir.write("data.bin", std::string("\0\x01\xFF", 3));
    // Decrypt needs an element already sealed with the same password, so one is prepared here
    // through the tool itself.
    const std::string sealed = dir.write(
        "sealed.xml", oxml(dir, {"encrypt", file, "--tag", "c", "--password-file", password}).out);
    const std::vector<std::vector<std::string>> commands = {
        {"show", file},
        {"convert", file, "--to", "utf-8"},
        {"sort", file, "--by", "attr:n"},
        {"find", file, "--tag", "b"},
        {"compress", file, "--tag", "b"},
        {"encrypt", file, "--tag", "b", "--password-file", password},
        {"decrypt", sealed, "--tag", "c", "--password-file", password},
        {"put-binary", file, "--tag", "c", "--in", data},
    };
    // The results get a directory of their own, so its listing is not mixed with the input files.
    std::filesystem::create_directory(dir.file("out"));
    const std::string out = dir.file("out/result.xml");
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        ToolRun printed = oxml(dir, command);
        ASSERT_EQ(printed.status, 0) << printed.err;
        // Every round starts from known content and mode 0640. The mode must be set again each
        // time, because the decrypt round leaves the file at 0600.
        dir.write("out/result.xml", "old");
        chmod(out.c_str(), 0640);
        std::vector<std::string> withOutput = command;
        // The option goes straight after the command name, so show FILE becomes show -o OUT FILE.
        withOutput.insert(withOutput.begin() + 1, {"-o", out});
        ToolRun written = oxml(dir, withOutput);
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.out, "");
        // Two encrypt runs are not expected to give the same bytes, so for that command only the
        // status, the mode and the listing are checked.
        if (command[0] != "encrypt") {
            EXPECT_TRUE(sameBytes(TempDir::read(out), printed.out));
        }
        struct stat st;
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        // A replaced file keeps the mode it had, except that decrypted output is readable by its
        // owner alone. The mask drops the file type bits.
        EXPECT_EQ(st.st_mode & 0777, command[0] == "decrypt" ? 0600u : 0640u);
        EXPECT_EQ(entriesOf(dir.file("out")), std::vector<std::string>{"result.xml"});
    }
    // The loop left a real result here, so the old content is put back before the failing command
    // runs.
    dir.write("out/result.xml", "old");
    ToolRun failed = oxml(dir, {"find", file, "--tag", "none", "--output", out});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(TempDir::read(out), "old");
    // The input does not exist, and the listing shows that the failed run did not create it.
    ToolRun bytes = oxml(dir, {"get-binary", dir.file("out/x.xml"), "--tag", "c", "-o", "-"});
    EXPECT_EQ(bytes.status, 1);
    EXPECT_EQ(entriesOf(dir.file("out")), std::vector<std::string>{"result.xml"});
}

// Every bad input gets one line naming it and exit code 1 or 2; nothing is
// written, and no output file appears.
TEST(OxmlCommandLine, BadInputGetsOneClearLine) {
    TempDir dir;
    const std::string file = dir.write("doc.xml", kDocument);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, and oxml returns only once the
    // tool has ended, so the writer needs its own thread. Closing the descriptor gives the tool
    // its end of file.
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            (void)!write(fd, "<f>fifo</f>", 11);
            close(fd);
        }
    });
    ToolRun fromFifo = oxml(dir, {"show", fifo});
    // The thread must be joined before it goes out of scope, or its destructor ends the whole test
    // program.
    writer.join();
    EXPECT_EQ(fromFifo.status, 0) << fromFifo.err;
    EXPECT_EQ(fromFifo.out, "<f>fifo</f>\n");

    const std::string out = dir.file("never.xml");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string empty = dir.write("empty.xml", "");
    // The literal is split because a hex escape takes in every hex digit that follows, so the E
    // would join 7F. The length of 8 keeps the zero bytes in.
    const std::string binary = dir.write("binary.xml", std::string("\x7F"
                                                                   "ELF\0\0\x01<",
                                                                   8));
    // This is a little-endian byte order mark and four two-byte characters, 10 bytes in all. It
    // holds NUL bytes as well, so the mark has to be recognized before the NUL check for the
    // expected message to appear.
    const std::string utf16 = dir.write("utf16.xml", std::string("\xFF\xFE<\0r\0/\0>\0", 10));
    const std::string text = dir.write("text.xml", "just words");
    const Case cases[] = {
        {{"show", dir.file("missing.xml")},
         1,
         dir.file("missing.xml") + ": No such file or directory"},
        {{"show", dir.path()}, 1, dir.path() + ": Is a directory"},
        {{"show", empty}, 1, empty + ": the document is empty"},
        {{"show", "/dev/null"}, 1, "/dev/null: the document is empty"},
        {{"show", binary}, 1, binary + ": not a text document (it holds NUL bytes)"},
        {{"show", utf16},
         1,
         utf16 + ": UTF-16 documents are not supported; convert to UTF-8 first"},
        {{"show", text}, 1, text + ": no root element: the document holds no tag"},
        {{"show", file, "--frobnicate"}, 2, "show: unknown option --frobnicate"},
        {{"show", file, "--validate", "--validate"}, 2, "show: --validate is given twice"},
        {{"find", file, "--tag", "b", "--tag", "c"}, 2, "find: --tag is given twice"},
        {{"show", file, "-o", out, "--output", out}, 2, "show: --output is given twice"},
        {{"show", "-o"}, 2, "show: --output needs a value"},
        {{"convert", file, "--to", "klingon"}, 2, "convert: unknown charset 'klingon'"},
        {{"sort", file, "--by", "size"}, 2, "sort: --by needs tag, content or attr:NAME"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Only the commands that fail while running get an output file. Added to the usage errors
        // it could change the error itself: a bare -o at the end would take the next argument as
        // its value.
        if (c.status == 1) args.insert(args.end(), {"-o", out});
        SCOPED_TRACE(args[0] + " " + args[1]);
        ToolRun run = oxml(dir, args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // The message must start right after the program name; whatever follows it is left open.
        // Only the exit code 1 cases are also held to a single line.
        EXPECT_EQ(run.err.rfind("oxml: " + c.err, 0), 0u) << run.err;
        if (c.status == 1) {
            EXPECT_TRUE(oneLine(run.err)) << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // With -v the component's log follows the line.
    ToolRun verbose = oxml(dir, {"show", "-v", dir.file("missing.xml")});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_NE(verbose.err.find("Orvalex parser failed to parse file"), std::string::npos);
}

TEST(OxmlCommandLine, AFullStandardOutputFailsTheCommand) {
    TempDir dir;
    const std::string file = dir.write("doc.xml", kDocument);
    // Standard output on /dev/full: every write fails with ENOSPC.
    std::string command = std::string("'") + ORVALEX_OXML_PATH + "' show '" + file +
                          "' >/dev/full 2>'" + dir.file("err") + "'";
    // The shell is used here because it can point standard output at a device. The value returned
    // is a wait status, from which WEXITSTATUS takes the exit code.
    int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(TempDir::read(dir.file("err")), "oxml: standard output: No space left on device\n");
}

// What the component logs as an error while the call still succeeds is a
// warning; options go in any order.
TEST(OxmlCommandLine, LoggedErrorsOfSuccessfulCallsAreWarnings) {
    TempDir dir;
    // The declared charset is unknown, so the conversion from it is logged as an error although
    // the command succeeds and writes the new declaration.
    const std::string file =
        dir.write("doc.xml", "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><r>abc</r>");
    ToolRun run = oxml(dir, {"convert", "--to", "utf-8", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("encoding=\"utf-8\""), std::string::npos);
    EXPECT_EQ(run.err.rfind("oxml: warning: " + file + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Invalid FROM Charset (11)"), std::string::npos) << run.err;
}

// Port 80 is plain HTTP and every other port TLS, whatever the scheme.
TEST(OxmlCommandLine, PostStatesThePortRules) {
    TempDir dir;
    const std::string file = dir.write("doc.xml", "<a/>");
    Launch launch;
    // This keeps a proxy set in the surrounding environment from taking the requests, so they go
    // straight to the loopback address.
    launch.environment = {"no_proxy=*"};
    // The scheme asks for TLS but the port means plain HTTP, and this contradiction is refused as
    // a usage error with exit code 2.
    ToolRun refused = oxml(dir, {"post", "https://127.0.0.1:80/", file}, "/dev/null", launch);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("port 80 always sends plain HTTP"), std::string::npos)
        << refused.err;
    // The opposite mismatch only warns and goes on. The warning must come first in the error
    // output, and the post then fails with exit code 1.
    ToolRun warned = oxml(dir, {"post", "http://127.0.0.1:9/", file}, "/dev/null", launch);
    EXPECT_EQ(warned.status, 1);
    EXPECT_EQ(warned.err.rfind("oxml: warning: http://127.0.0.1:9/: port 9 is not 80, so the "
                               "post goes over TLS",
                               0),
              0u)
        << warned.err;
    // An unsupported scheme counts as a bad command line, hence 2 and not 1.
    ToolRun notUrl = oxml(dir, {"post", "ftp://127.0.0.1/", file});
    EXPECT_EQ(notUrl.status, 2);
}
