// The scanner's steps: where each stops, what it captures, and that none of
// them reads past the end of the text.
#include "xml/parse_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// An engine on text, moved on to offset.
struct Scanner {
    ParseEngine engine;
    StringBuffer out;
    // The restart must follow the filling of the text, because the engine takes its length and
    // start position there; only then can it advance.
    Scanner(const std::string& text, int32_t offset = 0) {
        engine.text().appendBytes(text.data(), static_cast<int32_t>(text.size()));
        engine.restart();
        engine.advance(offset);
    }
    std::string captured() const {
        return std::string(out.getString(), static_cast<size_t>(out.getSize()));
    }
};
}  // namespace

TEST(ParseEngine, ReadingAtAndPastTheEndGivesZero) {
    Scanner s("ab");
    EXPECT_EQ(s.engine.length(), 2);
    EXPECT_EQ(s.engine.peekAt(1), 'b');
    EXPECT_EQ(s.engine.peekAt(2), 0);
    EXPECT_EQ(s.engine.peekAt(200), 0);
    s.engine.advance(5);
    // Advancing too far stops at the end: 5 steps in a text of 2 leave the position at 2.
    EXPECT_EQ(s.engine.position(), 2);
    EXPECT_TRUE(s.engine.atEnd());
    EXPECT_EQ(s.engine.peek(), 0);
    // Peeking at the end gives 0, so a plain comparison would match here and step past the end.
    EXPECT_FALSE(s.engine.skipIf(0));

    Scanner nul(std::string("ab\0cd", 5));
    // The text ends at its first zero byte, though five bytes were appended.
    EXPECT_EQ(nul.engine.length(), 2);
    ParseEngine empty;
    EXPECT_EQ(empty.peek(), 0);
    EXPECT_TRUE(empty.atEnd());
}

TEST(ParseEngine, SkippingSteps) {
    Scanner ws(" \t\r\n x");
    ws.engine.skipWhitespace();
    EXPECT_EQ(ws.engine.position(), 5);
    ws.engine.skipWhitespace();
    EXPECT_EQ(ws.engine.position(), 5);

    Scanner to("abc>def>");
    to.engine.skipTo('>');
    EXPECT_EQ(to.engine.position(), 3);
    // The step stops on the character, not after it, so repeating it does not move. A character
    // that is not found moves to the end.
    to.engine.skipTo('>');
    EXPECT_EQ(to.engine.position(), 3);
    to.engine.skipTo('#');
    EXPECT_EQ(to.engine.position(), 8);

    struct Either {
        const char* text;
        bool result;
        int32_t stop;
    };
    // The result tells which character came first: true for the first argument, false for the
    // second. Finding neither also gives true, with the position at the end.
    for (const Either& e :
         {Either{"ab>c<", true, 2}, Either{"ab<c>", false, 2}, Either{"abc", true, 3}}) {
        Scanner s(e.text);
        EXPECT_EQ(s.engine.seekEither('>', '<'), e.result) << e.text;
        EXPECT_EQ(s.engine.position(), e.stop) << e.text;
    }

    Scanner past("a--b-->c");
    EXPECT_TRUE(past.engine.skipPast("-->"));
    EXPECT_EQ(past.engine.position(), 7);
    // A failed search leaves the position where it was, unlike the single-character steps, which
    // run to the end.
    EXPECT_FALSE(past.engine.skipPast("-->"));
    EXPECT_EQ(past.engine.position(), 7);
    Scanner tail("x--");
    EXPECT_FALSE(tail.engine.skipPast("-->"));
    EXPECT_EQ(tail.engine.position(), 0);
    // A marker that begins before the position does not count.
    Scanner later("-->x-->", 1);
    EXPECT_TRUE(later.engine.skipPast("-->"));
    EXPECT_EQ(later.engine.position(), 7);
}

TEST(ParseEngine, CapturingSteps) {
    Scanner until("text<rest", 1);
    until.engine.captureUntil('<', until.out);
    EXPECT_EQ(until.captured(), "ext");
    EXPECT_EQ(until.engine.peek(), '<');
    until.engine.captureUntil('#', until.out);  // appends, up to the end
    EXPECT_EQ(until.captured(), "ext<rest");

    static constexpr ByteSet stop{" =>", false};
    Scanner any("name=value");
    any.engine.captureUntilAny(stop, any.out);
    EXPECT_EQ(any.captured(), "name");
    // The stop byte is left unread for the caller to look at.
    EXPECT_EQ(any.engine.peek(), '=');
    Scanner none("nothing");
    none.engine.captureUntilAny(stop, none.out);
    EXPECT_EQ(none.captured(), "nothing");
    EXPECT_TRUE(none.engine.atEnd());
}

TEST(ParseEngine, MarkersAreFoundWhereverTheyStart) {
    struct Case {
        const char* text;
        const char* marker;
        int32_t at;  // -1: none
    };
    // Several texts have a false start that overlaps the real marker. In "a--->b" the try at 1
    // fails on the third dash, and the match begins at 2; a search that skipped the dashes already
    // read would miss it.
    const Case cases[] = {
        {"a--->b", "-->", 2}, {"]]]>x", "]]>", 1}, {"]]x]]]>", "]]>", 4}, {"]]", "]]>", -1},
        {"x]]>", "]]>", 1},   {"]>]]>", "]]>", 2}, {"-->", "-->", 0},     {"abc", "abcd", -1},
        {"?>", "?>", 0},      {"a?b?>", "?>", 3},
    };
    for (const Case& c : cases) {
        Scanner past(c.text);
        EXPECT_EQ(past.engine.skipPast(c.marker), c.at >= 0) << c.text;
        int32_t end = c.at >= 0 ? c.at + static_cast<int32_t>(std::strlen(c.marker)) : 0;
        EXPECT_EQ(past.engine.position(), end) << c.text;

        Scanner until(c.text);
        EXPECT_EQ(until.engine.captureUntilMarker(c.marker, until.out), c.at >= 0) << c.text;
        // Without a marker the capture takes the whole rest and moves to the end, while skipPast
        // above stays at 0.
        std::string before = c.at >= 0 ? std::string(c.text, static_cast<size_t>(c.at)) : c.text;
        EXPECT_EQ(until.captured(), before) << c.text;
        EXPECT_EQ(until.engine.position(), static_cast<int32_t>(before.size())) << c.text;
    }
}

TEST(ParseEngine, CaptureBalanced) {
    struct Case {
        const char* text;
        int32_t depth;
        bool result;
        const char* captured;
    };
    // The depth counts the brackets already open. In "a<b>c>d" it goes from 1 to 2, back to 1 and
    // to 0 at the second ">", which is still captured. Depth 0 is done at once, and a text that
    // ends too early gives false but keeps what was captured.
    const Case cases[] = {
        {"a<b>c>d", 1, true, "a<b>c>"}, {"<<>>>x", 1, true, "<<>>>"}, {"a<b>", 1, false, "a<b>"},
        {"x>y>", 2, true, "x>y>"},      {"abc", 0, true, ""},         {"", 1, false, ""},
    };
    for (const Case& c : cases) {
        Scanner s(c.text);
        EXPECT_EQ(s.engine.captureBalanced('<', '>', c.depth, s.out), c.result) << c.text;
        EXPECT_EQ(s.captured(), c.captured) << c.text;
        EXPECT_EQ(s.engine.position(), static_cast<int32_t>(std::string(c.captured).size()))
            << c.text;
    }
}

TEST(ParseEngine, CaptureThroughNoCase) {
    Scanner s("?pi a?B?>tail");
    EXPECT_TRUE(s.engine.captureThroughNoCase("?b?>", s.out));
    EXPECT_EQ(s.captured(), "?pi a?B?>");
    EXPECT_EQ(s.engine.peek(), 't');
    // On failure neither the buffer nor the position changes, so the caller can try something else
    // from the same place.
    EXPECT_FALSE(s.engine.captureThroughNoCase("?>", s.out));
    EXPECT_EQ(s.captured(), "?pi a?B?>");
    EXPECT_EQ(s.engine.peek(), 't');
}

TEST(ParseEngine, Comparisons) {
    Scanner s("<![CDATA[x", 0);
    EXPECT_TRUE(s.engine.startsWith("<![CDATA[", 9));
    // The text has 10 characters and the comparison needs 11, so it must fail without reading
    // beyond the end.
    EXPECT_FALSE(s.engine.startsWith("<![CDATA[x]", 11));
    Scanner d("!DocType html");
    EXPECT_TRUE(d.engine.startsWithNoCase("!DOCTYPE", 8));
    EXPECT_TRUE(d.engine.startsWithNoCase("doctype", 7, 1));
    // The last argument is an offset from the position. "html" starts at 9 and ends the text, so
    // the fifth character has nothing to match.
    EXPECT_FALSE(d.engine.startsWithNoCase("html!", 5, 9));
}

TEST(ParseEngine, RestartSeesAChangedText) {
    Scanner s("<a>");
    s.engine.advance(2);
    s.engine.text().setString("<longer>");
    // Changing the text alone is not enough: the restart puts the position back to 0 and takes the
    // new length, 8 instead of 3.
    s.engine.restart();
    EXPECT_EQ(s.engine.position(), 0);
    EXPECT_EQ(s.engine.length(), 8);
}
