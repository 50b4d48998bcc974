// The rules the oracle comparison cannot show: the data model of our tree,
// XPath's number and string conversions, syntax errors with their
// positions, and hostile expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xpath/xpath_expression.h"
#include "xpath/xpath_number.h"

namespace {

// Owns one parsed tree for the length of a test. The destructor accepts a null root, so a parse
// that yields no tree still unwinds cleanly; DeepAndWideTrees asserts the root before using it.
struct Tree {
    explicit Tree(const char* xml) {
        StringBuffer text(xml);
        root = parseText(text, nullptr);
    }
    ~Tree() { delete root; }
    TreeNode* root;
};

// Compiles and evaluates in one go. It returns a value, so it can't use the ASSERT macros: a
// failure is recorded with EXPECT and a default Value comes back. When a comparison in a caller
// fails too, read the earlier message from here first.
xpath::Value run(const TreeNode* context, const std::string& expression) {
    xpath::CompileError error;
    auto expr = xpath::Expression::compile(expression, error);
    EXPECT_TRUE(expr) << expression << ": " << error.message;
    xpath::Value v;
    std::string message;
    if (expr) {
        EXPECT_TRUE(expr->evaluate(context, v, message)) << expression << ": " << message;
    }
    return v;
}

// Puts the result through XPath's own string conversion, so one helper serves every result type: a
// count is compared as "2", a boolean as "true" and a node-set by its text.
std::string str(const TreeNode* context, const std::string& expression) {
    return xpath::toString(run(context, expression));
}

TEST(XPathNumbers, NumberToStringFollowsXPath) {
    struct {
        double value;
        // Null means that no exact text is expected; the row then only checks that the output has
        // no exponent.
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1, "-1"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {123456789012345680, "123456789012345680"},
        {0.1 + 0.2, "0.30000000000000004"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {3.0e-300, nullptr},
    };
    for (auto& c : cases) {
        std::string s = xpath::numberToString(c.value);
        if (c.text) {
            EXPECT_EQ(s, c.text) << c.value;
        } else {
            EXPECT_EQ(s.find('e'), std::string::npos) << s;  // never an exponent
        }
        // Only finite values make the round trip: "Infinity" does not read back as a number, and
        // NaN would not compare equal even to itself.
        if (c.text && std::isfinite(c.value)) {
            // The text must carry enough digits to give back the same double, so 0.1 + 0.2 has to
            // print as 0.30000000000000004 and not as 0.3.
            EXPECT_EQ(xpath::stringToNumber(s), c.value == 0 ? 0 : c.value) << s;
        }
    }
}

TEST(XPathNumbers, StringToNumberAcceptsOnlyXPathNumbers) {
    struct {
        const char* text;
        double value;  // NaN: not a number
    } cases[] = {
        {"12", 12}, {" -3.5\t", -3.5}, {".5", 0.5},       {"5.", 5},    {"-0", -0.0},  {"007", 7},
        {"", NAN},  {" ", NAN},        {"+1", NAN},       {"1e3", NAN}, {"0x10", NAN}, {"1 2", NAN},
        {"-", NAN}, {".", NAN},        {"Infinity", NAN}, {"NaN", NAN}, {"--1", NAN},
    };
    for (auto& c : cases) {
        double v = xpath::stringToNumber(c.text);
        // NaN compares unequal to everything, itself included, so these rows need isnan instead of
        // EXPECT_EQ.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(v)) << c.text;
        } else {
            // Zero and minus zero compare equal here, so the "-0" row settles the value and not
            // the sign.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(XPathNumbers, RoundingAndStringOfExpressions) {
    Tree t("<r/>");
    // Ties round towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. Minus zero prints as
    // "0", and only the division by round(-0.4) reveals its sign. 0.49999999999999994 is the
    // double just below 0.5: adding 0.5 and taking the floor would wrongly give 1. In substring,
    // 1.5 rounds to 2 and 2.6 to 3, which keeps positions from 2 up to but not including 5: "234".
    // The 'é' rows count characters, not UTF-8 bytes.
    struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"round(2.5)", "3"},
        {"round(-2.5)", "-2"},
        {"round(-0.5)", "0"},
        {"1 div round(-0.4)", "-Infinity"},
        {"round(0.49999999999999994)", "0"},
        {"round(1 div 0)", "Infinity"},
        {"string(0 div 0)", "NaN"},
        {"string(1 div 0)", "Infinity"},
        {"-1 div 0", "-Infinity"},
        {"10 div 4", "2.5"},
        {"string(1 = 1)", "true"},
        {"string(2 < 1)", "false"},
        {"3 * 0.1", "0.30000000000000004"},
        {"1000000 * 1000000", "1000000000000"},
        {"number('1e3')", "NaN"},
        {"-0", "0"},
        {"5 mod 0", "NaN"},
        {"substring('12345', 1.5, 2.6)", "234"},
        {"substring('héllo', 2, 3)", "éll"},
        {"string-length('héllo')", "5"},
        {"translate('héllo', 'é', 'e')", "hello"},
    };
    // The tree only supplies a context node; none of these expressions looks at it.
    for (auto& c : cases) EXPECT_EQ(str(t.root, c.expression), c.text) << c.expression;
}

// The data model: content as one text node before the child elements,
// CDATA as text, names as written, namespace-uri from xmlns attributes in
// scope, namespace declarations not shown as attributes, references other
// than the four decoded ones kept as written.
TEST(XPathDataModel, ContentIsOneTextNodeBeforeTheChildren) {
    Tree t("<a>one<b>two</b>three<c/></a>");
    xpath::Value v = run(t.root, "/a/node()");
    // The three nodes are the joined text, b and c.
    ASSERT_EQ(v.nodes.size(), 3u);
    EXPECT_TRUE(v.nodes[0].isText());
    EXPECT_EQ(str(t.root, "/a/text()"), "one three");  // the parser joins runs with a space
    EXPECT_EQ(str(t.root, "name(/a/node()[2])"), "b");
    EXPECT_EQ(str(t.root, "string(/a)"), "one threetwo");  // document order: a's text comes first
    // The one sibling before b is the text node, although part of that text was written after b.
    EXPECT_EQ(str(t.root, "count(/a/b/preceding-sibling::node())"), "1");
    EXPECT_EQ(str(t.root, "name(/a/text()/following-sibling::*[1])"), "b");
    // An empty element has no text node at all, not one with an empty string.
    EXPECT_EQ(str(t.root, "count(/a/c/text())"), "0");
}

TEST(XPathDataModel, CdataAndReferences) {
    Tree t("<a><b><![CDATA[x < y]]></b><c>&lt;&#233;&amp;</c></a>");
    EXPECT_EQ(str(t.root, "string(/a/b/text())"), "x < y");
    // &lt; and &amp; are decoded, while the numeric reference stays as the six characters written.
    EXPECT_EQ(str(t.root, "string(/a/c)"), "<&#233;&");
    // One text node for b and one for c: neither CDATA nor references split the content.
    EXPECT_EQ(str(t.root, "count(//text())"), "2");
}

TEST(XPathDataModel, NamesAndNamespaces) {
    Tree t(
        "<p:root xmlns:p='urn:p' xmlns='urn:default' a='1' q:b='2' xmlns:q='urn:q'>"
        "<child><p:leaf xmlns:p='urn:inner' p:x='3'/></child></p:root>");
    EXPECT_EQ(str(t.root, "name(/*)"), "p:root");
    EXPECT_EQ(str(t.root, "local-name(/*)"), "root");
    EXPECT_EQ(str(t.root, "namespace-uri(/*)"), "urn:p");
    EXPECT_EQ(str(t.root, "namespace-uri(/*/child)"), "urn:default");
    // The nearest declaration wins: the leaf redeclares p, which hides the urn:p of the root.
    EXPECT_EQ(str(t.root, "namespace-uri(//p:leaf)"), "urn:inner");
    EXPECT_EQ(str(t.root, "namespace-uri(//p:leaf/@p:x)"), "urn:inner");
    // The default namespace covers elements only, so an attribute without a prefix has no
    // namespace even though xmlns is in scope.
    EXPECT_EQ(str(t.root, "namespace-uri(/*/@a)"), "");
    EXPECT_EQ(str(t.root, "namespace-uri(/*/@q:b)"), "urn:q");
    EXPECT_EQ(str(t.root, "local-name(/*/@q:b)"), "b");
    // Names compare as written: "child" is not "p:child", and p:* is a prefix test.
    EXPECT_EQ(str(t.root, "count(//p:*)"), "2");
    EXPECT_EQ(str(t.root, "count(/p:root/child)"), "1");
    EXPECT_EQ(str(t.root, "count(//*[local-name()='leaf'])"), "1");
    // The declarations are not attributes; the namespace axis is empty.
    EXPECT_EQ(str(t.root, "count(/*/@*)"), "2");
    EXPECT_EQ(str(t.root, "count(//@*)"), "3");
    EXPECT_EQ(str(t.root, "count(/*/@xmlns)"), "0");
    EXPECT_EQ(str(t.root, "count(//namespace::*)"), "0");
}

TEST(XPathDataModel, DocumentOrderIsTheWritersOrder) {
    Tree t("<a x='1' y='2'>t<b z='3'>u<c/></b><d/></a>");
    // The union names the root last and the attributes after the nodes, so the order checked below
    // has to come from the evaluator and not from the order of the operands.
    xpath::Value v = run(t.root, "//node() | //@* | /");
    std::string order;
    // Writes one token per node: "/" for the root, the bare name for an element, "@" and the name
    // for an attribute, and quoted content for text.
    for (const xpath::Node& n : v.nodes) {
        std::string scratch;
        if (n.isRoot())
            order += "/";
        else if (n.isElement())
            order += std::string(xpath::nameOf(n));
        else if (n.isAttribute())
            order += "@" + std::string(xpath::nameOf(n));
        else
            order += "'" + std::string(xpath::stringValue(n, scratch)) + "'";
        order += " ";
    }
    // An element's attributes come right after it and before its text, as in the source.
    EXPECT_EQ(order, "/ a @x @y 't' b @z 'u' c d ");
    // Reverse axes count positions backwards, the result is still in document order.
    EXPECT_EQ(str(t.root, "name(//c/ancestor::*[1])"), "b");
    // The parentheses end the step, so [1] now counts in document order and picks the outermost
    // ancestor. Without them, as in the line above, it picks the nearest one.
    EXPECT_EQ(str(t.root, "name((//c/ancestor::*)[1])"), "a");
    // Going backwards from d the axis meets c, u, b and t; the ancestor a is not part of it.
    EXPECT_EQ(str(t.root, "string(//d/preceding::node()[1])"), "");  // c, an empty element
    EXPECT_EQ(str(t.root, "name(//d/preceding::*[1])"), "c");
    EXPECT_EQ(str(t.root, "string(//d/preceding::text()[1])"), "u");
    // An attribute comes before its element's content, so that content counts as following it.
    EXPECT_EQ(str(t.root, "count(//@x/following::node())"), "5");  // t b u c d
}

TEST(XPathDataModel, ContextNodeIsTheGivenNode) {
    Tree t("<a><b k='1'><c>x</c></b><b k='2'><c>y</c></b></a>");
    // childAt counts from 0, so this is the b with k='2'.
    TreeNode* second = t.root->childAt(1);
    EXPECT_EQ(str(second, "string(c)"), "y");
    EXPECT_EQ(str(second, "string(@k)"), "2");
    // A leading slash starts from the top of the tree whatever the context node is, so both b
    // elements are found.
    EXPECT_EQ(str(second, "count(/a/b)"), "2");
    EXPECT_EQ(str(second, "count(preceding-sibling::b)"), "1");
    // The given node is evaluated as a context of its own: its place among its siblings must not
    // leak into position() or last().
    EXPECT_EQ(str(second, "position() = last()"), "true");
}

TEST(XPathPlan, CompiledOnceEvaluatedManyTimes) {
    Tree t("<a><b>1</b><b>2</b><b>3</b></a>");
    xpath::CompileError error;
    auto expr = xpath::Expression::compile("sum(b) + count(b)", error);
    ASSERT_TRUE(expr);
    // The same plan switches between two contexts and reuses v, so a result kept from the previous
    // evaluation would show up at once.
    for (int32_t i = 0; i < 3; ++i) {
        xpath::Value v;
        std::string message;
        ASSERT_TRUE(expr->evaluate(t.root, v, message));
        // From a: 1 + 2 + 3 is 6, plus 3 elements gives 9.
        EXPECT_EQ(v.number, 9);
        ASSERT_TRUE(expr->evaluate(t.root->childAt(i), v, message));
        // A b element has no b children, so both the sum and the count are zero.
        EXPECT_EQ(v.number, 0);
    }
}

// Name tests compare tags with the tag registry's copy of the name, looked up
// at each evaluation: a plan made before any tree has the name finds it
// later, a renamed element answers to its new name only, and names that no
// element has (or that only start like one) select nothing.
TEST(XPathPlan, NameTestsFollowTheTagsAtEachEvaluation) {
    xpath::CompileError error;
    // The factor 10 keeps two counts apart in one number: the units count elements with the name,
    // the tens count elements that have such a child.
    auto expr = xpath::Expression::compile(
        "count(//qz-unused-name) + 10 * count(//*[qz-unused-name])", error);
    ASSERT_TRUE(expr);
    xpath::Value v;
    std::string message;
    Tree before("<a><b/><bb/></a>");
    ASSERT_TRUE(expr->evaluate(before.root, v, message));
    EXPECT_EQ(v.number, 0);
    {
        Tree t("<a><qz-unused-name/><b><qz-unused-name/></b><qz-unused-name-2/></a>");
        ASSERT_TRUE(expr->evaluate(t.root, v, message));
        // Two elements have the name, and a and b each have one as a child: 2 + 10 * 2. The
        // element ending in "-2" must not count.
        EXPECT_EQ(v.number, 22);
        // Only the b matches. The name with the trailing hyphen is the start of an existing tag
        // but is not a tag itself.
        EXPECT_EQ(str(t.root, "count(//b | //bb | //qz-unused-name-)"), "1");
        t.root->childAt(1)->SetTag("bb");
        EXPECT_EQ(str(t.root, "count(//b)"), "0");
        // Renaming changes the tag only; the child is still there for the predicate.
        EXPECT_EQ(str(t.root, "count(//bb[qz-unused-name])"), "1");
        t.root->childAt(0)->SetTag("b");
        ASSERT_TRUE(expr->evaluate(t.root, v, message));
        // The first child now answers to b, so one named element is left, inside the bb: 1 + 10 *
        // 1.
        EXPECT_EQ(v.number, 11);
    }
    // The last element with the name is gone: the name is nobody's tag again.
    ASSERT_TRUE(expr->evaluate(before.root, v, message));
    EXPECT_EQ(v.number, 0);
    // The renames touched the other tree only; this one still has its own b and bb.
    EXPECT_EQ(str(before.root, "count(/a/b) + count(/a/bb)"), "2");
}

struct ErrorCase {
    const char* expression;
    // Offset into the expression, counted from 0. An unbalanced bracket is reported at the bracket
    // itself and a wrong call at the function's name, while a missing operand is reported where it
    // was expected: "a +" gives 3, its length.
    int32_t position;
    const char* message;  // a part of the message
};

TEST(XPathErrors, SyntaxErrorsGivePositionAndReason) {
    const ErrorCase cases[] = {
        {"", 0, "empty expression"},
        {"   ", 3, "empty expression"},
        {"(1 + 2", 0, "unbalanced '('"},
        {"1 + 2)", 5, "unbalanced ')'"},
        {"//a[1", 3, "unbalanced '['"},
        {"//a]", 3, "unbalanced ']'"},
        {"//a[]", 4, "expected an expression"},
        {"foo(1)", 0, "unknown function 'foo()'"},
        {"count()", 0, "count() takes 1 argument, not 0"},
        {"count(a, b)", 0, "count() takes 1 argument"},
        {"substring('a')", 0, "substring() takes 2 or 3 arguments"},
        {"concat('a')", 0, "at least 2"},
        {"true(1)", 0, "true() takes 0 arguments"},
        {"count(1)", 0, "needs a node-set"},
        {"1 | 2", 2, "node-sets"},
        {"'abc", 0, "unterminated string literal"},
        {"a/", 2, "expected a step before the end"},
        {"a//", 3, "expected a step"},
        {"a +", 3, "expected an expression before the end"},
        {"$x", 0, "variables are not supported"},
        {"1e3", 1, "expected an operator, found 'e3'"},
        {"1e3", 1, "expected an operator, found 'e3'"},
        {"a b", 2, "expected an operator, found 'b'"},
        {"bogus::a", 0, "unknown axis 'bogus'"},
        {"a ! b", 2, "unexpected character '!'"},
        {"a # b", 2, "unexpected character '#'"},
        {"a[1]:b", 4, "unexpected character ':'"},
        {"'x'[1]", 3, "a predicate needs a node-set"},
        {"1/a", 1, "a path needs a node-set"},
        {"child::", 7, "expected a node test"},
        {"..[1]", 2, "take no predicates"},
    };
    for (const ErrorCase& c : cases) {
        xpath::CompileError error;
        EXPECT_FALSE(xpath::Expression::compile(c.expression, error)) << c.expression;
        EXPECT_EQ(error.position, c.position) << c.expression << ": " << error.message;
        // Matches a fragment, so the wording around it can change without breaking the row.
        EXPECT_NE(error.message.find(c.message), std::string::npos)
            << c.expression << ": " << error.message;
    }
}

TEST(XPathErrors, TypeErrorsAtRunTime) {
    Tree t("<a/>");
    // The argument's type is known only when it is evaluated.
    for (const char* expression : {"count(string(.)[1])", "sum(name())", "(1)/a"}) {
        xpath::CompileError error;
        auto expr = xpath::Expression::compile(expression, error);
        if (!expr) continue;  // refused already, as it should be
        xpath::Value v;
        std::string message;
        EXPECT_FALSE(expr->evaluate(t.root, v, message)) << expression;
        EXPECT_FALSE(message.empty()) << expression;
    }
    // An empty node-set is not a type error: it converts to the empty string, and that to NaN.
    EXPECT_TRUE(std::isnan(run(t.root, "number(//nosuch)").number));
}

// Deep nesting is refused past the documented depth, without recursing
// further: 100,000 levels of parentheses, predicates or calls.
TEST(XPathBadInput, DeepNestingIsRefused) {
    const int n = 100000;
    std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
    std::string predicates;
    for (int i = 0; i < n; ++i) predicates += "a[";
    predicates += "1" + std::string(n, ']');
    std::string calls;
    for (int i = 0; i < n; ++i) calls += "not(";
    calls += "1" + std::string(n, ')');
    std::string minus = std::string(n, '-') + "1";
    // The run of minus signs is left out here because it counts as a flat chain; it has to
    // evaluate further down.
    for (const std::string* e : {&parens, &predicates, &calls}) {
        xpath::CompileError error;
        EXPECT_FALSE(xpath::Expression::compile(*e, error));
        EXPECT_NE(error.message.find("nested too deeply"), std::string::npos) << error.message;
        // The position lies inside the expression, where the limit was passed, not at its start.
        EXPECT_GT(error.position, 0);
    }
    Tree t("<a/>");
    // Up to the limit it works.
    std::string deepest =
        std::string(xpath::kMaxDepth, '(') + "7" + std::string(xpath::kMaxDepth, ')');
    // Exactly kMaxDepth levels must still be accepted, which pins the limit from below.
    EXPECT_EQ(str(t.root, deepest), "7");
    // Long flat chains are lists, not nesting.
    std::string sum = "1";
    for (int i = 0; i < n; ++i) sum += "+1";
    EXPECT_EQ(str(t.root, sum), "100001");
    EXPECT_EQ(str(t.root, minus), "1");  // an even number of minus signs
    std::string steps = "/a";
    for (int i = 0; i < n; ++i) steps += "/.";
    // Each "/." step keeps the same single node, so the count stays at 1 however long the path is.
    EXPECT_EQ(str(t.root, "count(" + steps + ")"), "1");
    std::string chained = "/a";
    for (int i = 0; i < n; ++i) chained += "[1]";
    EXPECT_EQ(str(t.root, "count(" + chained + ")"), "1");
}

TEST(XPathBadInput, HugePositionsAndOddNumbers) {
    Tree t("<a><b/><b/></a>");
    // A numeric predicate is compared with the position as a double, never cut to an integer:
    // 1.0000000001 must not select the first b, and the twenty-digit number would not fit in 64
    // bits. NaN equals no position.
    for (const char* e :
         {"count(/a/b[99999999999999999999])", "count(/a/b[-1])", "count(/a/b[0 div 0])",
          "count(/a/b[1 div 0])", "count(/a/b[-1 div 0])", "count(/a/b[1.0000000001])",
          "count(/a/b[position() = 99999999999999999999999999999])"})
        EXPECT_EQ(str(t.root, e), "0") << e;
    EXPECT_EQ(str(t.root, "count(/a/b[2.0])"), "1");
}

// A wide and a deep tree: the axes walk without recursion.
TEST(XPathBadInput, DeepAndWideTrees) {
    const int depth = 200000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<d>";
    deep += "x";
    for (int i = 0; i < depth; ++i) deep += "</d>";
    Tree t(deep.c_str());
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(str(t.root, "count(//d)"), std::to_string(depth));
    EXPECT_EQ(str(t.root, "string(/)"), "x");
    EXPECT_EQ(str(t.root, "count(//text()/ancestor::*)"), std::to_string(depth));
    // The innermost d has nothing before it but its ancestors, and the preceding axis leaves those
    // out.
    EXPECT_EQ(str(t.root, "count(//d[not(d)]/preceding::node())"), "0");
    EXPECT_EQ(str(t.root, "count(/d/following::node())"), "0");
    // On a reverse axis last() is the farthest node, here the outermost d.
    EXPECT_EQ(str(t.root, "count((//d)[last()]/ancestor-or-self::d[last()])"), "1");

    std::string wide = "<w>";
    for (int i = 0; i < 200000; ++i) wide += "<i n='" + std::to_string(i) + "'/>";
    wide += "</w>";
    Tree w(wide.c_str());
    EXPECT_EQ(str(w.root, "count(//i)"), "200000");
    EXPECT_EQ(str(w.root, "string(//i[last()]/@n)"), "199999");
    // Position 1 on this reverse axis is the nearest sibling, so 150000 leads to 149999 and not to
    // 0.
    EXPECT_EQ(str(w.root, "string(//i[@n='150000']/preceding-sibling::i[1]/@n)"), "149999");
    // The elements 101 to 199999 follow number 100, which makes 199899.
    EXPECT_EQ(str(w.root, "count(//i[@n='100']/following::i)"), "199899");
    // 199991 to 199999 are nine elements and 0 to 4 are five, so 14 in all.
    EXPECT_EQ(str(w.root, "count((//i[@n > 199990] | //i[@n < 5])/@n)"), "14");
}

}  // namespace
