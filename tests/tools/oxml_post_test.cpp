// oxml post: posts the loaded document to a loopback server as one form
// field and prints the parsed answer; a failed post prints the log and exits 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "net/loopback_http_server.h"
#include "support/temp_dir.h"

namespace {
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The command goes through a shell, so args must arrive already quoted, and the paths placed
// between single quotes must not contain one. The no_proxy setting makes the tool connect to the
// loopback server directly, whatever proxy the environment names.
ToolRun runOxml(const TempDir& dir, const std::string& args) {
    std::string out = dir.file("stdout"), err = dir.file("stderr");
    std::string command = std::string("no_proxy='*' '") + ORVALEX_OXML_PATH + "' " + args +
                          " </dev/null >'" + out + "' 2>'" + err + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: on Linux, exit code 2 comes back as 512.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempDir::read(out);
    run.err = TempDir::read(err);
    return run;
}
}  // namespace

TEST(OxmlPost, PostsTheDocumentAndPrintsTheAnswer) {
    LoopbackHttpServer::Reply reply;
    reply.body = "<answer ok=\"1\">fine</answer>";
    LoopbackHttpServer server(reply);
    if (!server.started()) GTEST_SKIP() << server.reason();
    TempDir dir;
    std::string file = dir.write("in.xml", "<a>x y</a>");
    ToolRun run =
        runOxml(dir, "post '" + server.url("/submit?x=1") + "' '" + file + "' --param doc");
    EXPECT_EQ(run.status, 0) << run.err;
    // The final newline is not in the server's body; the tool adds it when printing.
    EXPECT_EQ(run.out, "<answer ok=\"1\">fine</answer>\n");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/submit?x=1");
    // rfind from position 0 is a prefix test, leaving open what follows the root element. Form
    // encoding turns "<" into %3C, the space into "+" and "/" into %2F.
    EXPECT_EQ(server.requests()[0].body.rfind("doc=%3Ca%3Ex+y%3C%2Fa%3E", 0), 0u)
        << server.requests()[0].body;
}

TEST(OxmlPost, FailedPostPrintsTheLogAndExitsOne) {
    LoopbackHttpServer::Reply reply;
    reply.answer = LoopbackHttpServer::Answer::Reset;
    LoopbackHttpServer server(reply);
    if (!server.started()) GTEST_SKIP() << server.reason();
    TempDir dir;
    std::string file = dir.write("in.xml", "<a/>");
    ToolRun run = runOxml(dir, "post '" + server.url() + "' '" + file + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("HTTP Post failed."), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Leaving out the file is a usage error with code 2, distinct from the 1 of a failed post.
    ToolRun usage = runOxml(dir, "post '" + server.url() + "'");
    EXPECT_EQ(usage.status, 2);
}
