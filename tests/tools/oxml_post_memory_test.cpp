// oxml post and large answers: an answer that is not XML costs about its own
// size in memory, not many times it, and is reported in one line with its
// start in the log; an answer past --max-size fails the post. (The same
// with a 1 GB answer: scripts/bench_post_memory.sh.)
#include <gtest/gtest.h>

#include <string>

#include "net/loopback_http_server.h"
#include "oxml_process.h"

using namespace oxml_test;

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kAnswerBytes = 16u << 20;  // the sanitized build's shadow memory skews the peak
#else
constexpr size_t kAnswerBytes = 128u << 20;
#endif

Launch noProxy() {
    Launch launch;
    launch.environment = {"no_proxy=*"};
    return launch;
}
}  // namespace

TEST(OxmlPostMemory, ALargeAnswerCostsAboutItsSizeAndIsReportedInOneLine) {
    LoopbackHttpServer server(
        {LoopbackHttpServer::Answer::Whole, 200, std::string(kAnswerBytes, 'x')});
    if (!server.started()) GTEST_SKIP() << server.reason();
    TempDir dir;
    std::string file = dir.write("in.xml", "<a>x</a>");
    ToolRun run =
        oxml(dir, {"post", server.url("/"), file, "--max-size", "1G"}, "/dev/null", noProxy());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "oxml: " + server.url("/") + ": the answer is not XML (-v shows its start)\n");
#if !defined(__SANITIZE_ADDRESS__)
    // Twice the answer and 64 MB for the program itself.
    EXPECT_LT(run.peakRssKb, static_cast<long>(2 * kAnswerBytes / 1024 + 64 * 1024))
        << "peak " << run.peakRssKb / 1024 << " MB for an answer of " << (kAnswerBytes >> 20)
        << " MB";
#endif
    ToolRun verbose = oxml(dir, {"post", "-v", server.url("/"), file, "--max-size", "1G"},
                           "/dev/null", noProxy());
    EXPECT_EQ(verbose.status, 1);
    EXPECT_LT(verbose.err.size(), 70000u);
    EXPECT_NE(verbose.err.find("response: xxxxxxxx"), std::string::npos);
    EXPECT_NE(verbose.err.find(std::to_string(kAnswerBytes) + " bytes in all"), std::string::npos);
}

TEST(OxmlPostMemory, AnAnswerPastMaxSizeFailsThePost) {
    LoopbackHttpServer server(
        {LoopbackHttpServer::Answer::Chunked, 200, "<r>" + std::string(3 << 20, 'x') + "</r>"});
    if (!server.started()) GTEST_SKIP() << server.reason();
    TempDir dir;
    std::string file = dir.write("in.xml", "<a>x</a>");
    ToolRun small =
        oxml(dir, {"post", server.url("/"), file, "--max-size", "1M"}, "/dev/null", noProxy());
    EXPECT_EQ(small.status, 1);
    EXPECT_EQ(small.out, "");
    EXPECT_EQ(small.err, "oxml: " + server.url("/") +
                             ": the answer is larger than --max-size (1048576 bytes)\n");
    ToolRun enough =
        oxml(dir, {"post", server.url("/"), file, "--max-size=4M"}, "/dev/null", noProxy());
    EXPECT_EQ(enough.status, 0) << enough.err;
    EXPECT_EQ(enough.out.size(), (3u << 20) + 8);
    for (const char* bad : {"0", "12X", "3G", "-5"}) {
        ToolRun usage = oxml(dir, {"post", server.url("/"), file, "--max-size", bad});
        EXPECT_EQ(usage.status, 2) << bad;
    }
}
