/*
 * Checks what a Logger or ActivityLog records and how its plain text, HTML, XML and error summary
 * come out. Entries are logged inside nested contexts, which are entered and left in matching
 * pairs; leaving a context decides whether its entries stay and whether an error summary is built.
 * The later tests replay short scripts of operations to show that a context entered through
 * enterContextLater cannot be told from one entered at once, not even by its time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "log/logger.h"
#include "support/temp_dir.h"

namespace {
// Like the three helpers below, returns the rendering as a string of its own, which stays valid
// after the local buffer is gone.
std::string text(Logger& log) {
    StringBuffer out;
    log.renderPlainText(out);
    return out.getString();
}
std::string html(Logger& log) {
    StringBuffer out;
    log.renderHtml(out);
    return out.getString();
}
std::string xml(Logger& log) {
    StringBuffer out;
    log.renderXmlText(out);
    return out.getString();
}
std::string summary(Logger& log) {
    StringBuffer out;
    log.getErrorSummary(out);
    return out.getString();
}
}  // namespace

TEST(Logger, EmptyInputsAreRefused) {
    Logger log;
    EXPECT_FALSE(log.logError(""));
    EXPECT_FALSE(log.logInfo(nullptr));
    EXPECT_FALSE(log.enterContext("", true));
    EXPECT_FALSE(log.logData("  ", "v"));
    // The refused enterContext leaves no entry behind either, and a tag made up of blanks counts
    // as empty.
    EXPECT_EQ(log.activityLog().entryCount(), 0);
}

TEST(Logger, ContextThatLogsNothingLeavesNoTrace) {
    Logger log;
    log.logInfo("before");
    log.enterContext("Quiet", true);
    log.leaveContext();
    // The one entry left is "before": leaving an empty context takes its start entry out again.
    EXPECT_EQ(log.activityLog().entryCount(), 1);
    EXPECT_EQ(summary(log), "");
}

TEST(Logger, MultiLineErrorIsOneXmlElementWithCdata) {
    Logger log;
    log.logError("first line\r\nsecond line");
    // The line break splits the message into two entries, yet the XML joins them into one element,
    // with the second line indented by two blanks.
    EXPECT_EQ(log.activityLog().entryCount(), 2);
    EXPECT_EQ(
        xml(log),
        "<OrvalexLog>\n<error><![CDATA[first line\n  second line]]></error>\n</OrvalexLog>\n");
}

TEST(Logger, DataKeywordIsCleaned) {
    Logger log;
    EXPECT_TRUE(log.logData(" file name ", "v"));
    // Outer blanks are trimmed and the inner one becomes an underscore, since the keyword serves
    // as an XML element name.
    EXPECT_STREQ(log.activityLog().entryAt(0)->keyword(), "file_name");
    log.logDataInt("n", -5);
    EXPECT_STREQ(log.activityLog().entryAt(1)->text(), "-5");
}

TEST(Logger, TextAndHtmlRenderings) {
    Logger log;
    log.logError("x");
    log.logData("k", "v");
    log.logDebug("hidden");
    // The debug entry is kept out of the plain text, and a data entry reads as keyword, colon and
    // value.
    EXPECT_EQ(text(log), "x\r\nk: v\r\n");
    Logger h;
    h.logError("a<b");
    EXPECT_EQ(html(h), "a&lt;b<br>");
    // the template stays set after a rendering
    EXPECT_EQ(text(h), "a<b\r\n");
}

TEST(Logger, StandardTemplateHasDateAndStatus) {
    ActivityLog log;
    log.logMessage(LogEntry::Error, "bad");
    log.logMessage(LogEntry::Info, "fine");
    StringBuffer out;
    log.renderText(out);
    std::string s = out.getString();
    // "MM/DD/YYYY HH:MM ERROR: bad\r\nMM/DD/YYYY HH:MM INFO:  fine\r\n"
    ASSERT_EQ(
        s.size(),
        std::string("01/02/2026 03:04 ERROR: bad\r\n01/02/2026 03:04 INFO:  fine\r\n").size());
    // The date varies from run to run, so the checks use the length and fixed positions.
    // "MM/DD/YYYY HH:MM" fills indexes 0 to 15, which puts the status text at 16.
    EXPECT_EQ(s.substr(2, 1), "/");
    EXPECT_EQ(s.substr(16, 12), " ERROR: bad\r");
    EXPECT_NE(s.find(" INFO:  fine\r\n"), std::string::npos);
}

TEST(Logger, PlaceholdersOfTheMessageTemplate) {
    ActivityLog log;
    log.logMessage(LogEntry::Error, "m");
    log.logData("key", "val");
    log.setMessageTemplate("[_STATUS_|_KEYWORD_|_MESSAGE_|_HMS_|_MDY_|_DMY_|_DATETIME_]");
    StringBuffer out;
    log.renderText(out);
    std::string s = out.getString();
    // the error has no keyword: that placeholder stays as written
    EXPECT_EQ(s.rfind("[ERROR|_KEYWORD_|m|", 0), 0u) << s;
    // A data entry has the status INFO, and its message already contains the keyword: "key: val".
    EXPECT_NE(s.find("[INFO|key|key: val|"), std::string::npos) << s;
    EXPECT_EQ(s.find("_HMS_"), std::string::npos);
    EXPECT_EQ(s.find("_DATETIME_"), std::string::npos);
}

TEST(Logger, XmlOfDataValuesAndNestedContexts) {
    Logger log;
    log.enterContext("Outer", true);
    log.logData("plain", "simple");
    log.logData("tab", "a\tb");
    log.logData("amp", "a&b");
    // A value that holds "]]>" would end a CDATA section early, so it is escaped character by
    // character, while the tab and ampersand values above go into CDATA.
    log.logData("markers", "<![CDATA[x]]> & y");
    log.enterContext("Inner", true);
    log.logInfo("in");
    log.leaveContext();
    // Raw XML is written as given, without escaping and without the indentation of its context.
    log.logXml("<raw/>");
    log.leaveContext();
    EXPECT_EQ(xml(log),
              "<OrvalexLog>\n"
              "<Outer>\n"
              "    <plain>simple</plain>\n"
              "    <tab><![CDATA[a\tb]]></tab>\n"
              "    <amp><![CDATA[a&b]]></amp>\n"
              "    <markers>&lt;![CDATA[x]]&gt; &amp; y</markers>\n"
              "    <Inner>\n"
              "        <info>in</info>\n"
              "    </Inner>\n"
              "<raw/>\n"
              "</Outer>\n"
              "</OrvalexLog>\n");
}

TEST(Logger, OpenContextsAreClosedAtTheEnd) {
    Logger log;
    log.enterContext("A", true);
    log.enterContext("B", true);
    log.logInfo("x");
    // Contexts still open get their closing tags at the end of the rendering, innermost first and
    // without indentation, so the result is well formed even while work is going on.
    EXPECT_EQ(xml(log),
              "<OrvalexLog>\n<A>\n    <B>\n        <info>x</info>\n</B>\n</A>\n</OrvalexLog>\n");
    Logger empty;
    EXPECT_EQ(xml(empty), "");
}

TEST(Logger, ErrorSummaryOfTheFailedContext) {
    Logger log;
    log.enterContext("LoadXmlFile", true);
    log.logData("filename", "/x.xml");
    log.logInfo("not in summary");
    log.logError("line one\nline two");
    log.leaveContext();
    // The summary keeps the context name, data and errors but leaves out the info entry. Further
    // lines of an error are indented by six blanks.
    EXPECT_EQ(summary(log), "(LoadXmlFile)\nfilename: /x.xml\nline one\n      line two");
    // the next successful context clears it; the old entries stay
    log.enterContext("Ok", true);
    log.logInfo("fine");
    log.leaveContext();
    EXPECT_EQ(summary(log), "");
    EXPECT_GT(log.activityLog().entryCount(), 5);
}

TEST(Logger, SummaryComesFromTheMatchingOuterContext) {
    Logger log;
    log.enterContext("Outer", true);
    log.enterContext("Inner", false);
    log.logError("deep");
    log.leaveContext();  // Inner has no summary flag: the error flag stays
    EXPECT_EQ(summary(log), "");
    log.leaveContext();
    // The error flag left by Inner makes the flagged Outer build the summary on leaving, and the
    // nested context appears in it by name.
    EXPECT_EQ(summary(log), "(Outer)\n(Inner)\ndeep");
}

TEST(Logger, TrimIfFullEmptiesOnlyAboveTheLimit) {
    Logger log;
    log.setMaxEntries(3);
    for (int i = 0; i < 3; ++i) log.logInfo("x");
    log.trimIfFull();
    EXPECT_EQ(log.activityLog().entryCount(), 3);
    // The fourth entry passes the limit of 3. Trimming then drops all entries and does not keep
    // the newest three.
    log.logInfo("x");
    log.trimIfFull();
    EXPECT_EQ(log.activityLog().entryCount(), 0);
}

TEST(Logger, SaveXmlLogWritesCrLfText) {
    TempDir dir;
    Logger log;
    std::string path = dir.file("log.xml");
    // An empty log is still saved, with a placeholder text and without a final line break.
    ASSERT_TRUE(log.saveXmlLog(false, path.c_str()));
    EXPECT_EQ(TempDir::read(path),
              "<?xml version=\"1.0\"  encoding=\"utf-8\" standalone=\"yes\" ?>\r\n"
              "<OrvalexLog>The log is empty</OrvalexLog>");
    log.logError("e");
    // The path is the same as before: the file is replaced, not appended to, and line breaks in
    // the log become CR LF.
    ASSERT_TRUE(log.saveXmlLog(false, path.c_str()));
    EXPECT_EQ(TempDir::read(path),
              "<?xml version=\"1.0\"  encoding=\"utf-8\" standalone=\"yes\" ?>\r\n"
              "<OrvalexLog>\r\n<error>e</error>\r\n</OrvalexLog>\r\n");
    // With true as first argument the entries carry a date attribute, which changes from run to
    // run, so only its presence is checked.
    ASSERT_TRUE(log.saveXmlLog(true, path.c_str()));
    EXPECT_NE(TempDir::read(path).find("<error date=\""), std::string::npos);
    // Missing directories are not created; the save returns false.
    EXPECT_FALSE(log.saveXmlLog(false, dir.file("missing/dir/log.xml").c_str()));
}

namespace {
// Replays ops on a fresh log and returns what can be read of it along the
// way: 'E' enters a context (through enterContextLater when later is set),
// 'L' leaves one and reads the error summary, 'e'/'i' log an error/info,
// 'd' data, 'x' XML, 't' trims (limit 3), 'c' clears, 'n' reads the entry
// count, 'r' the XML rendering, 's' saves the log and reads the file; the
// text, HTML and XML renderings come last.
std::string replay(const std::string& ops, bool later) {
    static const char* const kNames[] = {"Outer", "Middle", "Inner", "Deepest"};
    TempDir dir;
    Logger log;
    log.setMaxEntries(3);
    int depth = 0;
    std::string seen;
    for (char op : ops) {
        switch (op) {
            case 'E': {
                // Names and flags follow the depth: levels 0 and 2 have the summary flag, levels 1
                // and 3 do not, so scripts mix both kinds. A script must not leave more contexts
                // than it enters, or a negative depth would index before the array.
                const char* name = kNames[depth % 4];
                bool summaryFlag = depth % 2 == 0;
                if (later) {
                    log.enterContextLater(name, summaryFlag);
                } else {
                    log.enterContext(name, summaryFlag);
                }
                ++depth;
                break;
            }
            case 'L':
                log.leaveContext();
                --depth;
                // The brackets mark an empty summary too, so two runs that differ in when a
                // summary appears give different strings.
                seen += "[" + summary(log) + "]";
                break;
            case 'e':
                log.logError("failed\r\nsecond line");
                break;
            case 'i':
                log.logInfo("note");
                break;
            case 'd':
                log.logData("key", "value");
                break;
            case 'x':
                log.logXml("<a/>");
                break;
            case 't':
                log.trimIfFull();
                break;
            case 'c':
                log.clearLog();
                break;
            case 'n':
                seen += "#" + std::to_string(log.activityLog().entryCount());
                break;
            case 'r':
                seen += xml(log);
                break;
            case 's': {
                std::string path = dir.file("log.xml");
                log.saveXmlLog(false, path.c_str());
                seen += TempDir::read(path);
                break;
            }
        }
    }
    // No rendering used here shows a date, so two replays can be compared even if the clock moves
    // between them.
    return seen + "|" + text(log) + "|" + html(log) + "|" + xml(log);
}
}  // namespace

TEST(Logger, ContextEnteredLaterReadsAsOneEnteredAtOnce) {
    // The scripts with 't' sit around the limit of 3: in "iiEt" the context's start entry is the
    // third and the log stays, in "iiiEt" it is the fourth and the log is emptied. A context whose
    // entry is still to be made has to count as well.
    const char* const cases[] = {
        "EL",     "iEL",       "EeL",       "EiL",       "EdL",      "ExL",        "EEeLL",
        "EEiLeL", "EEELeLL",   "EELEeLL",   "EnL",       "ErL",      "EsL",        "EEnLL",
        "iiiEtL", "iiiEtEeLL", "iiEtL",     "iiEEtLL",   "iiiEteL",  "EcL",        "EEcLeL",
        "EeLEL",  "EeLnEL",    "EEEEeLLLL", "EEEELLLeL", "EEcEeLLL", "iEeLEEeLLs",
    };
    // Entering at once serves as the reference; the script is printed when the two runs differ.
    for (const char* ops : cases) EXPECT_EQ(replay(ops, true), replay(ops, false)) << ops;
}

TEST(Logger, ContextEnteredLaterKeepsTheMomentItWasEntered) {
    // Entered in one second, its first entry logged in the next: the context's
    // entry carries the second it was entered in, as if it had been made then.
    Logger log;
    OsTimeStamp before, after;
    OsLocalTime entered, enteredBy;
    // Repeats until the stamps taken before and after the call fall in the same second, so the
    // second of entering is known for certain. clearLog drops the context of an attempt that
    // straddled two seconds.
    do {
        osGetTimeStamp(before);
        log.clearLog();
        log.enterContextLater("Slow", true);
        osGetTimeStamp(after);
        osLocalTimeOf(before, entered);
        osLocalTimeOf(after, enteredBy);
    } while (entered.second != enteredBy.second);
    OsLocalTime now;
    // Waits for the clock to reach another second, polling every 20 ms. Without this wait the two
    // entries could share a second and the test would prove nothing.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        osGetLocalTime(now);
    } while (now.second == entered.second);
    log.logError("late");
    // The single error brings two entries: the context start made up for now, then the error
    // itself.
    ASSERT_EQ(log.activityLog().entryCount(), 2);
    const LogEntry* start = log.activityLog().entryAt(0);
    EXPECT_EQ(start->type, LogEntry::ContextStart);
    EXPECT_STREQ(start->text(), "Slow");
    EXPECT_EQ(start->time.second, entered.second);
    EXPECT_EQ(start->time.minute, entered.minute);
    EXPECT_NE(log.activityLog().entryAt(1)->time.second, entered.second);
}
