// The oxml commands find and sort: find writes every match in breadth-first
// order, sort writes the document with the root's children reordered; both
// are checked against the same work done in process through the members.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/com_helpers.h"
#include "support/temp_dir.h"

namespace {
// Compares what the find and sort commands print with text built in process from the same file.
// The expected matches are given as paths of child indexes and the expected orders as lists of
// former positions, which two helpers turn into XML. Both go through the library's own loading and
// saving, so a difference points to the choice or order of elements. The last test needs no such
// reference and checks exit statuses and messages.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The arguments are pasted into a shell command as they are, so callers put single quotes around
// paths and around patterns with a star, which the shell might expand otherwise.
ToolRun oxml(const TempDir& dir, const std::string& args) {
    std::string out = dir.file("stdout"), err = dir.file("stderr");
    std::string command = std::string("'") + ORVALEX_OXML_PATH + "' " + args + " </dev/null >'" +
                          out + "' 2>'" + err + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = TempDir::read(out);
    run.err = TempDir::read(err);
    return run;
}

// The root's children are at 0 (id 3), 1 (id 1), 2 (id 10) and 3 (note). The item with id 9 is
// nested at {1, 1}.
const char* kDocument =
    "<list><item id=\"3\" kind=\"b\"><name>pear</name></item>"
    "<item id=\"1\" kind=\"a\"><name>apple</name><item id=\"9\" kind=\"a\">inner</item></item>"
    "<item id=\"10\">fig</item><note>x</note></list>";

// The caller owns the returned node and hands it to a NodeRef. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value.
IOrvalexXml* load(const std::string& path) {
    IOrvalexXml* node = COrvalexXml::create();
    Bstr name(path.c_str());
    LONG success = 0;
    EXPECT_EQ(node->LoadXmlFile(name, &success), S_OK);
    EXPECT_EQ(success, 1);
    return node;
}

std::string xmlOf(IOrvalexXml* node) {
    BSTR xml = nullptr;
    EXPECT_EQ(node->GetXml(&xml), S_OK);
    return take(xml);
}

// The XML of the nodes reached from the root by the paths, concatenated.
std::string xmlOfNodes(const std::string& path, std::initializer_list<std::vector<LONG>> nodes) {
    std::string out;
    // GetChild2 moves the node itself, so each path starts from a fresh load. {1, 1} steps to the
    // item with id 1 and then to its second child; an empty path stays on the root, with found
    // still 1.
    for (const std::vector<LONG>& steps : nodes) {
        NodeRef node(load(path));
        LONG found = 1;
        for (LONG index : steps) node->GetChild2(index, &found);
        EXPECT_EQ(found, 1);
        out += xmlOf(node.get());
    }
    return out;
}

// The document with the root's children put in the given order of their
// former positions.
std::string xmlReordered(const std::string& path, std::initializer_list<LONG> order) {
    // Two loads are needed: one supplies the children, the other is emptied and refilled, which
    // keeps the root's own tag and attributes.
    NodeRef source(load(path));
    NodeRef target(load(path));
    std::vector<IOrvalexXml*> children;
    for (LONG i = 0; i < static_cast<LONG>(order.size()); ++i) {
        IOrvalexXml* child = nullptr;
        source->GetChild(i, &child);
        children.push_back(child);
    }
    // Takes the first child again each time, since removal moves the next one up, and ends when
    // none is left.
    while (true) {
        IOrvalexXml* child = nullptr;
        target->FirstChild(&child);
        if (!child) break;
        child->RemoveFromTree();
        child->Release();
    }
    // Each entry is a former position, so {3, 1, 2, 0} puts note first. The order has to name
    // every child, or the missing ones drop out of the result.
    for (LONG index : order) target->AddChildTree(children[static_cast<size_t>(index)]);
    for (IOrvalexXml* child : children) child->Release();
    return xmlOf(target.get());
}
}  // namespace

TEST(OxmlFindSort, FindWritesEveryMatchInBreadthFirstOrder) {
    TempDir dir;
    std::string file = dir.write("list.xml", kDocument);
    struct Case {
        const char* args;
        std::initializer_list<std::vector<LONG>> matches;
    };
    // In the first case the nested item {1, 1} comes after {2}, where document order would put it
    // before. The empty path in the last case is the root, which can match too.
    const Case cases[] = {
        {"--tag item", {{0}, {1}, {2}, {1, 1}}},
        {"--tag item --attr kind=a", {{1}, {1, 1}}},
        {"--tag item --content 'f*'", {{2}}},
        {"--tag item --attr 'id=*' --content 'in*'", {{1, 1}}},
        {"--tag name --content '*p*'", {{0, 0}, {1, 0}}},
        {"--tag list", {{}}},
    };
    for (const Case& c : cases) {
        ToolRun run = oxml(dir, "find '" + file + "' " + c.args);
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, xmlOfNodes(file, c.matches)) << c.args;
    }
    ToolRun none = oxml(dir, "find '" + file + "' --tag item --content 'P*'");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "oxml: " + file + ": no element matches\n");
}

TEST(OxmlFindSort, SortWritesTheDocumentWithTheRootsChildrenReordered) {
    TempDir dir;
    std::string list = dir.write("list.xml", kDocument);
    std::string letters = dir.write("letters.xml", "<r><c>b</c><a>c<x/></a><b>a</b></r>");
    struct Case {
        // A reference, so the strings have to outlive the table.
        const std::string& file;
        const char* args;
        std::initializer_list<LONG> order;
    };
    // In letters.xml the tags c, a, b hold the texts b, c, a. Sorting by tag therefore gives
    // positions 1, 2, 0 and by content 2, 0, 1.
    const Case cases[] = {
        {list, "--by attr:id", {3, 1, 2, 0}},  // note has no id: first; then "1" < "10" < "3"
        {list, "--by attr:id --desc", {0, 2, 1, 3}}, {letters, "--by tag", {1, 2, 0}},
        {letters, "--by tag --desc", {0, 2, 1}},     {letters, "--by content", {2, 0, 1}},
    };
    for (const Case& c : cases) {
        ToolRun run = oxml(dir, "sort '" + c.file + "' " + c.args);
        EXPECT_EQ(run.status, 0) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, xmlReordered(c.file, c.order)) << c.args;
    }
}

TEST(OxmlFindSort, BadCommandLinesAreUsageErrors) {
    TempDir dir;
    std::string file = dir.write("list.xml", kDocument);
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"find FILE", "find needs --tag T"},
        {"find --tag item", "find needs exactly one FILE"},
        {"find FILE --tag", "find: --tag needs a value"},
        {"find FILE --tag item --attr kind", "find: --attr needs NAME=PATTERN"},
        {"find FILE --tag item --color red", "find: unknown option --color"},
        {"find FILE --tag item --tag other", "find: --tag is given twice"},
        {"sort FILE", "sort: --by needs tag, content or attr:NAME"},
        {"sort FILE --by attr:", "sort: --by needs tag, content or attr:NAME"},
        {"sort FILE --by size", "sort: --by needs tag, content or attr:NAME"},
        {"sort FILE --by tag --by content", "sort: --by is given twice"},
        {"sort FILE FILE --by tag", "sort needs exactly one FILE"},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        // The search restarts from the beginning each time, so the loop ends only if the inserted
        // path does not itself contain FILE.
        for (size_t at; (at = args.find("FILE")) != std::string::npos;)
            args.replace(at, 4, "'" + file + "'");
        ToolRun run = oxml(dir, args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "");
        // Position 0 means the message has to open the error text; more may follow it.
        EXPECT_EQ(run.err.find(std::string("oxml: ") + c.message + "\n"), 0u) << run.err;
    }
    // A correct command line with a file that does not exist gives status 1, not 2, and the
    // message names the file.
    ToolRun missing = oxml(dir, "sort '" + dir.file("missing.xml") + "' --by tag");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.xml"), std::string::npos) << missing.err;
}
