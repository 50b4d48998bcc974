// Fuzzes the XPath compiler and evaluator. The input up to the first NUL byte
// is the expression; what follows it, when present, is a document for our
// parser (else a fixed document with text, CDATA, attributes, namespaces and
// nesting is used). Checked on every input: a refused expression names a
// position inside it; an evaluated node-set is in strict document order;
// a second evaluation of the same plan gives the same result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xpath/xpath_expression.h"

namespace {
const char kDocument[] =
    "<r xmlns:p='urn:p' a='1' b='two'>text<p:x n='3'>x1<y>5</y><y>-2.5</y></p:x>"
    "<z><![CDATA[c < d]]></z><w k='v'><w k='w'><w/></w></w><e/></r>";

void check(bool condition) {
    if (!condition) std::abort();
}

bool sameValue(const xpath::Value& a, const xpath::Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case xpath::ValueType::NodeSet:
            return a.nodes == b.nodes;
        case xpath::ValueType::Boolean:
            return a.boolean == b.boolean;
        case xpath::ValueType::Number:
            return a.number == b.number || (a.number != a.number && b.number != b.number);
        default:
            return a.string == b.string;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    size_t exprLength = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    if (exprLength > 4096) return 0;
    std::string expression(text, exprLength);

    xpath::CompileError error;
    auto expr = xpath::Expression::compile(expression, error);
    if (!expr) {
        check(error.position >= 0 && static_cast<size_t>(error.position) <= exprLength);
        check(!error.message.empty());
        return 0;
    }
    TreeNode* root = nullptr;
    if (nul && size - exprLength - 1 > 0)
        root =
            parseBytes(text + exprLength + 1, static_cast<int32_t>(size - exprLength - 1), nullptr);
    if (!root) root = parseBytes(kDocument, sizeof kDocument - 1, nullptr);
    // The context: the root element, or its first child when there is one.
    const TreeNode* context = root->firstChild() ? root->firstChild() : root;

    xpath::Value first, second;
    std::string message;
    bool ok = expr->evaluate(context, first, message);
    if (ok && first.type == xpath::ValueType::NodeSet) {
        xpath::DocumentOrder order;
        for (size_t i = 1; i < first.nodes.size(); ++i)
            check(order.before(first.nodes[i - 1], first.nodes[i]));
    }
    bool again = expr->evaluate(context, second, message);
    check(ok == again);
    if (ok) check(sameValue(first, second));
    (void)xpath::toString(first);
    delete root;
    return 0;
}
