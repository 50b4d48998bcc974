// oxml select: nodes printed as the component writes them (attributes as
// name="value", texts on a line of their own), values as XPath's strings,
// --count and --first, standard input, and the exit codes: 1 when nothing is
// selected, 2 for a malformed expression shown with a mark under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/oxml_process.h"

namespace {
using oxml_test::OxmlProcess;

const char kDocument[] =
    "<shop><item sku=\"a1\" note=\"a &amp; b\">pen</item><item "
    "sku=\"b2\">ink<part>cap</part></item><note/></shop>";

struct Case {
    std::vector<std::string> args;  // after "select FILE"
    int status;
    const char* out;
};

TEST(OxmlSelect, PrintsNodesAndValues) {
    TempDir dir;
    const std::string file = dir.write("shop.xml", kDocument);
    const Case cases[] = {
        {{"//part"}, 0, "<part>cap</part>\n"},
        {{"//@sku"}, 0, "sku=\"a1\"\nsku=\"b2\"\n"},
        {{"//@note"}, 0, "note=\"a &amp; b\"\n"},
        {{"//item/text()"}, 0, "pen\nink\n"},
        {{"//item", "--count"}, 0, "2\n"},
        {{"--first", "//@sku"}, 0, "sku=\"a1\"\n"},
        {{"count(//item) div 3"}, 0, "0.6666666666666666\n"},
        {{"count(//item) * 2"}, 0, "4\n"},
        {{"1 div 0"}, 0, "Infinity\n"},
        {{"string(//item[2]/@sku)"}, 0, "b2\n"},
        {{"boolean(//note)"}, 0, "true\n"},
        {{"//missing"}, 1, ""},
        {{"//missing", "--count"}, 1, "0\n"},
        {{"--", "-1"}, 0, "-1\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"select", file};
        args.insert(args.end(), c.args.begin(), c.args.end());
        OxmlProcess run(dir, args);
        auto result = run.wait();
        EXPECT_EQ(result.status, c.status) << c.args[0] << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[0];
    }
}

TEST(OxmlSelect, SyntaxErrorsShowWhere) {
    TempDir dir;
    const std::string file = dir.write("shop.xml", kDocument);
    OxmlProcess run(dir, {"select", file, "//item[@sku = 'a1'"});
    auto result = run.wait();
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "oxml: " + file +
                              ": XPath syntax error: unbalanced '[': no ']' before the end\n"
                              "  //item[@sku = 'a1'\n"
                              "        ^\n");
    OxmlProcess unknown(dir, {"select", file, "nosuch(1)"});
    auto second = unknown.wait();
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("unknown function 'nosuch()'"), std::string::npos) << second.err;
    OxmlProcess usage(dir, {"select", file});
    EXPECT_EQ(usage.wait().status, 2);
    OxmlProcess missing(dir, {"select", dir.file("none.xml"), "/"});
    EXPECT_EQ(missing.wait().status, 1);
}

// Many elements of a plain UTF-8 document go the fast way, those of any other
// document element by element: both give the component's bytes exactly.
TEST(OxmlSelect, ManyElementsKeepTheirBytes) {
    TempDir dir;
    for (const std::string& text : {std::string("caf\xC3\xA9"), std::string("caf\xE9")}) {
        std::string doc = "<l>", expected;
        for (int i = 0; i < 100; ++i) {
            doc += "<i n=\"" + std::to_string(i) + "\">" + text + "</i>";
            expected += "<i n=\"" + std::to_string(i) + "\">" + text + "</i>\n";
        }
        doc += "</l>";
        const std::string file = dir.write("many.xml", doc);
        OxmlProcess run(dir, {"select", file, "/l/i"});
        auto result = run.wait();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
}

TEST(OxmlSelect, ReadsStandardInput) {
    TempDir dir;
    const std::string input = dir.write("in.xml", "<a><b>1</b><b>2</b></a>");
    OxmlProcess run(dir, {"select", "-", "sum(/a/b)"}, input);
    auto result = run.wait();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "3\n");
}
}  // namespace
