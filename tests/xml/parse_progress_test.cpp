// The progress monitor's arithmetic and reporting, and the progress a parse
// reports through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sys/fire_com_event.h"
#include "sys/progress_monitor.h"
#include "xml/parse_engine.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"

namespace {
struct RecordingSink : FireComEvent {
    std::vector<int32_t> percents;
    std::vector<std::pair<int32_t, int32_t>> contexts;
    void progress(int32_t c1, int32_t c2, int32_t percent) override {
        percents.push_back(percent);
        contexts.emplace_back(c1, c2);
    }
};
}  // namespace

TEST(ParseProgress, PercentOf) {
    struct Case {
        uint32_t done, total;
        int32_t percent;
    };
    const Case cases[] = {
        {5, 10, 50},
        {1234567, 2469134, 49},  // both scaled once to 123456 / 246913
        {0, 0, 100},
        {7, 0, 100},
        {0, 7, 0},
        {1, 3, 33},
        {2, 3, 66},
        {999999, 1000000, 99},
        {1000000, 1000000, 100},
        {4294967295u, 4294967295u, 100},
        {4294967294u, 4294967295u, 100},  // the scaling hides the last byte
        {9, 10000001, 0},
        {200, 100, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressMonitor::percentOf(c.done, c.total), c.percent)
            << c.done << "/" << c.total;
    }
}

// The monitor skips the arithmetic between the points where the percent
// rises; what it reports must still be every rise of percentOf, move by move.
TEST(ParseProgress, ReportsEveryRiseOfThePercentArithmetic) {
    const uint32_t totals[] = {1, 3, 7, 100, 999, 1000001, 12345678, 4294967295u};
    for (uint32_t total : totals) {
        RecordingSink sink;
        ProgressMonitor m(&sink, 0, 0, total);
        std::vector<int32_t> expected;
        uint64_t done = 0;
        uint64_t seed = total;
        for (int step = 0; step < 20000 && done < total; ++step) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            uint64_t to;
            if (step % 97 == 96) {
                to = done / 2;  // now and then backwards
            } else {
                // Small steps and steps of about a tenth of a percent, so that
                // both sides of every threshold are hit.
                uint64_t span = total / 1000 + 2;
                to = done + (seed >> 33) % (step % 2 ? 3 : span);
            }
            if (to > total) to = total;
            int32_t before = ProgressMonitor::percentOf(static_cast<uint32_t>(done), total);
            int32_t after = ProgressMonitor::percentOf(static_cast<uint32_t>(to), total);
            if (after > before) expected.push_back(after);
            m.setPosition(static_cast<uint32_t>(to));
            done = to;
        }
        EXPECT_EQ(sink.percents, expected) << "total " << total;
    }
}

TEST(ParseProgress, ReportsOnlyRisesAndFinishesAt100) {
    RecordingSink sink;
    ProgressMonitor m(&sink, 103, 0, 100);
    m.begin(200);
    m.setPosition(1);   // 0%: nothing
    m.setPosition(2);   // 1%
    m.setPosition(3);   // still 1%
    m.advance(97);      // 50%
    m.setPosition(10);  // down to 5%: nothing
    m.setPosition(20);  // 10% is a rise from 5%
    m.advance(1000);    // clamped to the total: 100%
    EXPECT_EQ(m.done(), 200u);
    m.finish();  // nothing left
    EXPECT_EQ(sink.percents, (std::vector<int32_t>{1, 50, 10, 100}));
    EXPECT_EQ(sink.contexts.front(), std::make_pair(103, 0));

    RecordingSink second;
    ProgressMonitor n(&second, 1, 2, 100);
    n.setPosition(30);
    n.finish();
    EXPECT_EQ(second.percents, (std::vector<int32_t>{30, 100}));
    EXPECT_EQ(n.done(), 100u);

    ProgressMonitor silent(nullptr, 0, 0, 10);
    silent.advance(4);
    silent.finish();
    EXPECT_EQ(silent.done(), 10u);
}

TEST(ParseProgress, ParseReportsRisingPercentsEndingWith100) {
    std::string text = "<?xml version=\"1.0\"?><records>";
    for (int i = 0; i < 5000; ++i) text += "<r id=\"" + std::to_string(i) + "\"><v>value</v></r>";
    text += "</records>";
    RecordingSink sink;
    ProgressMonitor monitor(&sink, 103, 0, 100);
    StringBuffer buffer(text.c_str());
    std::unique_ptr<TreeNode> root(parseText(buffer, &monitor));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NumChildren(), 5000);
    ASSERT_GE(sink.percents.size(), 90u);  // nearly every percent is reached at some end tag
    for (size_t i = 1; i < sink.percents.size(); ++i)
        EXPECT_GT(sink.percents[i], sink.percents[i - 1]);
    EXPECT_EQ(sink.percents.back(), 100);
    EXPECT_EQ(monitor.total(), text.size());
}

TEST(ParseProgress, UnfinishedTextStillEndsWith100AndEmptyTextReportsNothing) {
    RecordingSink sink;
    ProgressMonitor monitor(&sink, 103, 0, 100);
    StringBuffer unfinished("<a><b>text without end tags");
    std::unique_ptr<TreeNode> root(parseText(unfinished, &monitor));
    EXPECT_EQ(sink.percents, (std::vector<int32_t>{100}));

    RecordingSink none;
    ProgressMonitor unused(&none, 103, 0, 100);
    StringBuffer empty("");
    EXPECT_EQ(parseText(empty, &unused), nullptr);
    EXPECT_TRUE(none.percents.empty());
    EXPECT_EQ(unused.total(), 100u);
}
