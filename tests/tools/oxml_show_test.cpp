// The oxml binary: "show" prints exactly GetXml's bytes, reads standard input
// with "-", reports failures on standard error with exit code 1, and lists
// its commands with --help.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/com_helpers.h"
#include "support/temp_dir.h"

namespace {
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs oxml with the arguments (already quoted for the shell) and standard
// input from stdinFile (or /dev/null).
ToolRun oxml(const TempDir& dir, const std::string& args,
             const std::string& stdinFile = "/dev/null") {
    // Both streams go to fixed names in dir, so a second run in the same directory overwrites
    // them; each run's text is therefore read into the result before returning.
    std::string out = dir.file("stdout"), err = dir.file("stderr");
    std::string command = std::string("'") + ORVALEX_OXML_PATH + "' " + args + " <'" + stdinFile +
                          "' >'" + out + "' 2>'" + err + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    // The exit code has to be unpacked from the wait status; anything but a normal exit becomes
    // -1, which no test expects.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempDir::read(out);
    run.err = TempDir::read(err);
    return run;
}

// Does no escaping: s must not contain a single quote, which would end the quoted word early.
std::string shellQuoted(const std::string& s) {
    return "'" + s + "'";
}

// What GetXml gives for the file, in process.
std::string getXmlOfFile(const std::string& path, bool autoFix = false) {
    NodeRef node;
    // Set before the load, so that the option is already in force while the file is parsed.
    node->put_AutoFix(autoFix ? 1 : 0);
    Bstr name(path.c_str());
    LONG success = 0;
    // The call's result and the success flag are separate answers, and both have to be good for
    // the text to serve as an expectation.
    EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
    EXPECT_EQ(success, 1);
    BSTR xml = nullptr;
    node->GetXml(&xml);
    return take(xml);
}

const std::string kSample = std::string(ORVALEX_TEST_DATA) + "/sample_catalog.xml";
}  // namespace

TEST(OxmlShow, PrintsExactlyTheBytesOfGetXml) {
    TempDir dir;
    ToolRun run = oxml(dir, "show " + shellQuoted(kSample));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The expected bytes come from the library itself, so this test checks that the tool adds and
    // loses nothing, not what the format is.
    EXPECT_EQ(run.out, getXmlOfFile(kSample));
    // Makes sure the sample still brings a CDATA section into the comparison.
    EXPECT_NE(run.out.find("<![CDATA["), std::string::npos);
}

TEST(OxmlShow, ReadsStandardInputWithADash) {
    TempDir dir;
    // The hex escape ends at "y" because that is not a hex digit; a digit or a letter from a to f
    // there would be taken into it.
    std::string path = dir.write("in.xml", "<a>x\x01y<b c=\"&lt;\"/></a>");
    ToolRun plain = oxml(dir, "show -", path);
    EXPECT_EQ(plain.status, 0) << plain.err;
    // Without --autofix the control byte 0x01 passes through unchanged; with it, below, "x" and
    // "y" close up. In both, the empty element is written as a start and end tag.
    EXPECT_EQ(plain.out, "<a>x\x01y<b c=\"&lt;\"></b>\n</a>\n");
    ToolRun fixed = oxml(dir, "show --autofix -", path);
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, "<a>xy<b c=\"&lt;\"></b>\n</a>\n");
    // The same file by name instead of standard input, compared with the in-process result under
    // the same option.
    EXPECT_EQ(oxml(dir, "show --autofix " + shellQuoted(path)).out, getXmlOfFile(path, true));
}

TEST(OxmlShow, FailuresGoToStandardErrorWithExitCode1) {
    TempDir dir;
    std::string missing = dir.file("missing.xml");
    ToolRun run = oxml(dir, "show " + shellQuoted(missing));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The middle of the message is the system's own text for ENOENT.
    EXPECT_EQ(run.err, "oxml: " + missing + ": No such file or directory\n");

    std::string junk = dir.write("junk.txt", "no element here");
    ToolRun fromStdin = oxml(dir, "show -", junk);
    EXPECT_EQ(fromStdin.status, 1);
    EXPECT_EQ(fromStdin.out, "");
    // Only the presence of a message is checked here, so its wording may change freely.
    EXPECT_NE(fromStdin.err, "");
}

TEST(OxmlShow, UsageAndHelp) {
    TempDir dir;
    ToolRun help = oxml(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("oxml show [--autofix] [--validate] FILE"), std::string::npos)
        << help.out;
    // The cases are no command, no file, one file too many, an unknown option and an unknown
    // command. Code 2 sets them apart from the 1 of a file that cannot be loaded.
    for (const char* bad : {"", "show", "show a b", "show --frobnicate x", "frobnicate"}) {
        ToolRun run = oxml(dir, bad);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        EXPECT_NE(run.err, "") << bad;
    }
}
