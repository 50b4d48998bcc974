// Evaluation of a compiled plan: the axes as walks over the tree without
// recursion, node tests, predicates with proximity positions, the operators
// and the core function library.
//
// Node-sets are kept in document order without duplicates. A step keeps that
// order without sorting where it follows from the input (one context node; a
// child step from nodes none of which contains another; a descendant step
// from nodes of which the nested ones are skipped), and sorts otherwise.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "sys/common_strings.h"
#include "text/string_buffer.h"
#include "xml/attribute_set.h"
#include "xml/read_ahead.h"
#include "xml/tree_node.h"
#include "xpath/xpath_expression.h"
#include "xpath/xpath_number.h"
#include "xpath/xpath_plan.h"

namespace xpath {

// --- Conversions -------------------------------------------------------------

bool toBoolean(const Value& v) {
    // Zero and NaN are false among numbers. A string is judged by its length alone, so "0" and
    // "false" are both true.
    switch (v.type) {
        case ValueType::NodeSet:
            return !v.nodes.empty();
        case ValueType::Boolean:
            return v.boolean;
        case ValueType::Number:
            return v.number != 0 && !std::isnan(v.number);
        default:
            return !v.string.empty();
    }
}

// A node-set is worth its first node in document order. The empty set gives NaN, which spreads
// through arithmetic and makes each ordering comparison false.
double toNumber(const Value& v) {
    switch (v.type) {
        case ValueType::NodeSet: {
            if (v.nodes.empty()) return NAN;
            // The view returned by stringValue() may point into scratch, so scratch has to stay
            // alive until the view has been converted.
            std::string scratch;
            return stringToNumber(stringValue(v.nodes[0], scratch));
        }
        case ValueType::Boolean:
            return v.boolean ? 1 : 0;
        case ValueType::Number:
            return v.number;
        default:
            return stringToNumber(v.string);
    }
}

// As in toNumber(), the first node stands for the whole set; here an empty set becomes the empty
// string and not an error.
std::string toString(const Value& v) {
    switch (v.type) {
        case ValueType::NodeSet: {
            if (v.nodes.empty()) return {};
            std::string scratch;
            return std::string(stringValue(v.nodes[0], scratch));
        }
        case ValueType::Boolean:
            return v.boolean ? "true" : "false";
        case ValueType::Number:
            return numberToString(v.number);
        default:
            return v.string;
    }
}

namespace {

// What an expression sees around it. position counts from 1, not 0. The defaults, first of one,
// serve the top expression and the predicates that do not look at positions; filter() sets both
// fields for the others.
struct Context {
    Node node;
    size_t position = 1;
    size_t size = 1;
};

// Thrown by Evaluator::fail() and turned into a false return by Expression::evaluate(), so it does
// not reach the caller as an exception.
struct EvalError {
    std::string message;
};

// UTF-8 helpers: XPath counts characters; bytes 0x80-0xBF continue one.
inline bool startsChar(char c) {
    // Continuation bytes have 10 as their top two bits. For 0xC3 0xA9 (one character) the masked
    // values are 0xC0 and 0x80, so the first byte starts a character and the second does not.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
size_t charLength(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += startsChar(c);
    return n;
}
// The offset just past the character at offset at, which must be below s.size(). It moves by one
// byte at least, so loops that step with it end even when the text is not well-formed UTF-8.
size_t charEnd(std::string_view s, size_t at) {
    ++at;
    while (at < s.size() && !startsChar(s[at])) ++at;
    return at;
}
// The four white space characters of XML, whatever the locale; a no-break space is not among them.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Matches element tags against one name. Tags are interned
// (sys/common_strings.h): an element has the name exactly when its tag is the
// registry's copy of it, and when the registry has no copy no element has the
// name. The copy is looked up once per evaluation; the tree does not change
// while it is evaluated, so the copies its tags hold stay what they are.
struct NameMatch {
    const char* own;  // null: no element has the name
    // Compares pointers, not text. With own null this would accept a null tag, so callers test own
    // before they walk.
    bool operator()(const char* tag) const { return tag == own; }
};

// Runs one plan for one evaluation. eval() recurses over the expression, not over the tree, and
// results are handed back through an out parameter that each call overwrites. The evaluator keeps
// a reference to the plan and addresses of its steps, so the plan must stay in place and unchanged
// while the evaluator lives.
class Evaluator {
  public:
    // Looks up the element names of the whole plan beforehand, so that matching a tag during a
    // walk costs one pointer comparison. Attribute steps are left out because their names are
    // compared as text.
    explicit Evaluator(const Plan& plan) : m_plan(plan), m_childTags(plan.nodes.size(), nullptr) {
        CommonStrings& registry = CommonStrings::instance();
        for (size_t i = 0; i < plan.nodes.size(); ++i) {
            const ExprNode& e = plan.nodes[i];
            for (const Step& s : e.steps)
                if (s.test == Test::Name && s.axis != Axis::Attribute)
                    m_stepTags.emplace(&s, registry.registered(s.name.c_str()));
            // Comes after the loop over the same expression's steps, which has entered steps[0] in
            // the map by now. m_childTags runs parallel to plan.nodes, since childExists() looks
            // it up by expression index.
            if (e.childExists) m_childTags[i] = m_stepTags[&e.steps[0]];
        }
    }

    void eval(int32_t index, const Context& c, Value& out) {
        const ExprNode& e = m_plan.nodes[static_cast<size_t>(index)];
        switch (e.kind) {
            case Kind::Literal:
                out.setString(e.text);
                return;
            case Kind::Number:
                out.setNumber(e.number);
                return;
            case Kind::Negate: {
                // out doubles as the work area for the operand. With negate false the operand is
                // still converted, so the result is a number either way.
                eval(e.operands[0], c, out);
                double n = toNumber(out);
                out.setNumber(e.negate ? -n : n);
                return;
            }
            case Kind::Chain:
                evalChain(e, c, out);
                return;
            case Kind::Call:
                evalCall(e, c, out);
                return;
            case Kind::Path:
                evalPath(e, c, out);
                return;
            case Kind::AttrEquals:
                out.setBoolean(attrEquals(e, c.node));
                return;
        }
    }

  private:
    [[noreturn]] static void fail(std::string message) { throw EvalError{std::move(message)}; }

    const ExprNode& node(int32_t i) const { return m_plan.nodes[static_cast<size_t>(i)]; }

    // --- Operators -----------------------------------------------------------

    void evalChain(const ExprNode& e, const Context& c, Value& out) {
        // operands holds one entry more than ops. The first operator decides which kind of chain
        // this is: for "or" and "and" the later entries of ops are not looked at.
        Op first = e.ops[0];
        if (first == Op::Or || first == Op::And) {
            // want is the operand value that settles the chain: true for "or", false for "and".
            // The first such operand ends it, and the operands after it are not evaluated, so an
            // error in them is not reported. When none settles it the result is the opposite
            // value.
            bool want = first == Op::Or;
            for (int32_t operand : e.operands) {
                if (predicateTrue(operand, c)) {
                    if (want) return out.setBoolean(true);
                } else if (!want) {
                    return out.setBoolean(false);
                }
            }
            return out.setBoolean(!want);
        }
        // The rest is a fold from the left with out as the running value: 10 - 4 - 3 makes out 10,
        // then 6, then 3. Comparisons fold too: 3 > 2 > 1 first gives true, and true > 1 then
        // compares 1 with 1 and gives false.
        eval(e.operands[0], c, out);
        Value rhs;
        for (size_t i = 0; i < e.ops.size(); ++i) {
            eval(e.operands[i + 1], c, rhs);
            Op op = e.ops[i];
            switch (op) {
                case Op::Add:
                case Op::Sub:
                case Op::Mul:
                case Op::Div:
                case Op::Mod: {
                    // Both numbers are taken before setNumber() overwrites out. Dividing by zero
                    // follows floating-point rules and gives an infinity or NaN, not an error.
                    // fmod keeps the sign of the left side: 5 mod -2 is 1 and -5 mod 2 is -1.
                    double a = toNumber(out), b = toNumber(rhs), r;
                    if (op == Op::Add)
                        r = a + b;
                    else if (op == Op::Sub)
                        r = a - b;
                    else if (op == Op::Mul)
                        r = a * b;
                    else if (op == Op::Div)
                        r = a / b;
                    else
                        r = std::fmod(a, b);
                    out.setNumber(r);
                    break;
                }
                case Op::Union: {
                    if (out.type != ValueType::NodeSet || rhs.type != ValueType::NodeSet)
                        fail("'|' needs node-sets on both sides");
                    // A plain append would break the rule of document order without duplicates, on
                    // which toString(), count() and later steps rely.
                    m_order.mergeUnique(out.nodes, rhs.nodes);
                    break;
                }
                default:
                    out.setBoolean(compare(op, out, rhs));
                    break;
            }
        }
    }

    // With NaN on either side Ne is true and the other five are false.
    static bool compareNumbers(Op op, double a, double b) {
        switch (op) {
            case Op::Eq:
                return a == b;
            case Op::Ne:
                return a != b;
            case Op::Lt:
                return a < b;
            case Op::Le:
                return a <= b;
            case Op::Gt:
                return a > b;
            default:
                return a >= b;
        }
    }
    // The operator to use when the two sides change places: 5 < x is the same as x > 5. Eq and Ne
    // read the same both ways and come back unchanged.
    static Op mirrored(Op op) {
        switch (op) {
            case Op::Lt:
                return Op::Gt;
            case Op::Le:
                return Op::Ge;
            case Op::Gt:
                return Op::Lt;
            case Op::Ge:
                return Op::Le;
            default:
                return op;
        }
    }

    // Two values neither of which is a node-set; a string stands for a node.
    static bool compareScalars(Op op, const Value& a, const Value& b) {
        if (op == Op::Eq || op == Op::Ne) {
            bool equal;
            // The order of these tests is the rule: a boolean on either side makes both booleans,
            // otherwise a number makes both numbers, and text is compared only when both are
            // strings. So true() = "x" holds, and 1 = "1.0" is compared as numbers.
            if (a.type == ValueType::Boolean || b.type == ValueType::Boolean)
                equal = toBoolean(a) == toBoolean(b);
            else if (a.type == ValueType::Number || b.type == ValueType::Number)
                equal = toNumber(a) == toNumber(b);
            else
                equal = a.string == b.string;
            return op == Op::Eq ? equal : !equal;
        }
        // Ordering is numeric whatever the types: "10" < "9" is false, since 10 is not below 9,
        // although it would come first as text.
        return compareNumbers(op, toNumber(a), toNumber(b));
    }

    // A node-set compares true when at least one of its nodes does. So for nodes "a" and "b", both
    // = "a" and != "a" are true, and an empty set gives false for both. Against a boolean the set
    // counts as a whole instead.
    bool compare(Op op, const Value& a, const Value& b) {
        bool aSet = a.type == ValueType::NodeSet, bSet = b.type == ValueType::NodeSet;
        if (!aSet && !bSet) return compareScalars(op, a, b);
        if (aSet && bSet) return compareSets(op, a.nodes, b.nodes);
        const Value& set = aSet ? a : b;
        const Value& other = aSet ? b : a;
        // From here on the set is treated as the left side, so the operator is turned round when
        // the set was on the right.
        Op o = aSet ? op : mirrored(op);
        // Only the emptiness of the set matters here, so an empty set equals false() where it
        // would equal no string or number.
        if (other.type == ValueType::Boolean) {
            Value sb;
            sb.setBoolean(!set.nodes.empty());
            return compareScalars(o, sb, other);
        }
        std::string scratch;
        for (const Node& n : set.nodes) {
            std::string_view sv = stringValue(n, scratch);
            // Numbers are compared when the other side is a number or the operator is an ordering;
            // what is left is = or != against a string, done on the text itself.
            if (other.type == ValueType::Number || (o != Op::Eq && o != Op::Ne)) {
                if (compareNumbers(o, stringToNumber(sv), toNumber(other))) return true;
                continue;
            }
            bool equal = sv == other.string;
            // For = this asks for an equal pair, for != for an unequal one.
            if ((o == Op::Eq) == equal) return true;
        }
        return false;
    }

    // Equality may look at every pair, so its cost grows with the product of the two sizes;
    // ordering needs one pass over each set.
    bool compareSets(Op op, const NodeVector& a, const NodeVector& b) {
        std::string scratch;
        if (op == Op::Eq || op == Op::Ne) {
            // The right-hand strings are copied because the loop over a reuses scratch, which a
            // stored view might point into. The copies also save computing them again for each
            // node of a.
            std::vector<std::string> right;
            right.reserve(b.size());
            for (const Node& n : b) right.emplace_back(stringValue(n, scratch));
            for (const Node& n : a) {
                std::string_view sv = stringValue(n, scratch);
                for (const std::string& r : right)
                    if ((sv == r) == (op == Op::Eq)) return true;
            }
            return false;
        }
        // Some pair compares true exactly when the extremes do.
        auto range = [&](const NodeVector& set, double& lo, double& hi) {
            // Finds the smallest and largest number in a set. NaN is skipped because no ordering
            // with it is true; false means that the set held no number at all, and then no pair
            // can match.
            bool any = false;
            for (const Node& n : set) {
                double v = stringToNumber(stringValue(n, scratch));
                if (std::isnan(v)) continue;
                if (!any || v < lo) lo = v;
                if (!any || v > hi) hi = v;
                any = true;
            }
            return any;
        };
        double alo = 0, ahi = 0, blo = 0, bhi = 0;
        if (!range(a, alo, ahi) || !range(b, blo, bhi)) return false;
        // For < the best chance is the smallest of a against the largest of b, for > the reverse.
        // With a = {3, 8} and b = {5}, a < b holds through 3 < 5 and a > b holds through 8 > 5.
        switch (op) {
            case Op::Lt:
                return alo < bhi;
            case Op::Le:
                return alo <= bhi;
            case Op::Gt:
                return ahi > blo;
            default:
                return ahi >= blo;
        }
    }

    // --- Predicates ----------------------------------------------------------

    bool attrEquals(const ExprNode& e, const Node& n) const {
        // The direct form of a test for an attribute with a given value: text is the name and
        // text2 the value. Nothing but an element can pass, and a missing attribute is simply
        // false.
        if (!n.isElement()) return false;
        const AttributeSet* attrs = n.element->attributes();
        if (!attrs) return false;
        for (int32_t i = 0, count = attrs->count(); i < count; ++i) {
            int32_t len = 0;
            const char* name = attrs->nameBytes(i, &len);
            // Lengths are compared first, so memcmp() reads no further than both texts reach.
            if (static_cast<size_t>(len) != e.text.size() ||
                std::memcmp(name, e.text.data(), e.text.size()) != 0)
                continue;
            int32_t vlen = 0;
            const char* value = attrs->valueBytes(i, &vlen);
            if (static_cast<size_t>(vlen) == e.text2.size() &&
                std::memcmp(value, e.text2.data(), e.text2.size()) == 0)
                return true;
        }
        return false;
    }

    // The expression as a boolean (numbers are not positions here).
    bool predicateTrue(int32_t index, const Context& c) {
        // Two common forms are answered straight from the tree, without building a Value or a
        // node-set. The rest goes through eval() and toBoolean(), so a number here is true unless
        // it is zero or NaN; filter() is where a number means a position.
        const ExprNode& e = node(index);
        if (e.kind == Kind::AttrEquals) return attrEquals(e, c.node);
        if (e.childExists) return childExists(index, c.node);
        Value v;
        eval(index, c, v);
        return toBoolean(v);
    }

    // The expression at index is a bare child name: true when n has such a child.
    bool childExists(int32_t index, const Node& n) const {
        const char* own = m_childTags[static_cast<size_t>(index)];
        // No element has the name, so the children need not be looked at.
        if (!own) return false;
        // The root node carries the top element's pointer, and that element is its only child, so
        // its own tag is the one to test.
        if (n.isRoot()) return n.element->getTag() == own;
        if (!n.isElement()) return false;
        for (const TreeNode* c = n.element->firstChild(); c; c = c->nextSibling())
            if (c->getTag() == own) return true;
        return false;
    }

    // True when every position-blind predicate holds for n.
    bool passes(const std::vector<int32_t>& predicates, const Node& n) {
        // position and size stay at 1 of 1 for each node, so a predicate that uses position() or
        // last() must not come here; it belongs in filter(). The first predicate that fails ends
        // the test.
        Context c;
        c.node = n;
        for (int32_t p : predicates)
            if (!predicateTrue(p, c)) return false;
        return true;
    }

    // Keeps the nodes (in axis order) for which every predicate holds in turn.
    void filter(const std::vector<int32_t>& predicates, NodeVector& nodes) {
        // Each predicate numbers afresh the nodes that the one before it left. From a, b, c the
        // pair [2][1] leaves b and then b, while [1][2] leaves a and then nothing. On a reverse
        // axis the nodes must still be nearest first here.
        NodeVector kept;
        for (int32_t p : predicates) {
            const ExprNode& e = node(p);
            if (nodes.empty()) return;
            if (e.kind == Kind::Number) {
                double k = e.number;
                // A plain number picks one node directly: [3] takes nodes[2]. A fraction, NaN or a
                // number outside 1 to size selects nothing. The range is tested before the
                // conversion to size_t.
                if (k >= 1 && k <= static_cast<double>(nodes.size()) && std::floor(k) == k) {
                    // The node is copied out first, since assignOne() rewrites the vector that it
                    // sits in.
                    Node only = nodes[static_cast<size_t>(k) - 1];
                    nodes.assignOne(only);
                } else {
                    nodes.clear();
                }
                continue;
            }
            // The test for an empty set above makes back() valid here.
            if (e.kind == Kind::Call && e.function == Function::Last) {
                Node only = nodes.back();
                nodes.assignOne(only);
                continue;
            }
            kept.clear();
            Context c;
            // The size seen by last() is that before this predicate removes anything. Survivors go
            // to kept, so neither nodes nor the positions shift during the loop.
            c.size = nodes.size();
            Value v;
            for (size_t i = 0; i < nodes.size(); ++i) {
                c.node = nodes[i];
                c.position = i + 1;
                bool keep;
                if (e.kind == Kind::AttrEquals)
                    keep = attrEquals(e, c.node);
                else if (e.childExists)
                    keep = childExists(p, c.node);
                else {
                    eval(p, c, v);
                    // A computed number is compared with the position: with five nodes [last() -
                    // 1] gives 4 each time and keeps the fourth. Any other type is taken as a
                    // boolean.
                    keep = v.type == ValueType::Number ? v.number == static_cast<double>(c.position)
                                                       : toBoolean(v);
                }
                if (keep) kept.push_back(c.node);
            }
            // kept receives the old nodes and is cleared for the next predicate, so its storage
            // can be used again.
            nodes.swap(kept);
        }
    }

    // --- Axes ----------------------------------------------------------------

    // f(Node) returns false to stop the walk. Text nodes are given only when
    // withText is set (a name or * test never wants them, and leaving them
    // out spares a look at every element's content).
    template <bool withText = true, class F>
    static bool walkSubtree(const TreeNode* top, bool includeTop, F& f) {
        if (includeTop && !f(Node{top, Node::kElement})) return false;
        // An element's own text comes right after the element and before its children, which is
        // its place in document order.
        if (withText && hasText(top) && !f(Node{top, Node::kText})) return false;
        const TreeNode* n = top->firstChild();
        if (!n) return true;
        ReadAhead ahead;
        for (;;) {
            ahead.at(n);
            if (!f(Node{n, Node::kElement})) return false;
            if (withText && hasText(n) && !f(Node{n, Node::kText})) return false;
            if (const TreeNode* child = n->firstChild()) {
                n = child;
                continue;
            }
            // With no child to enter, climb until an ancestor has a next sibling. The test against
            // top comes before its siblings are looked at, so the walk cannot leave the subtree.
            // For top holding a (with child b) and c: after b it climbs to a, goes on to c, then
            // climbs to top and ends.
            while (!n->nextSibling()) {
                n = n->parent();
                if (n == top) return true;
            }
            n = n->nextSibling();
        }
    }

    // The subtree of top (top included) in reverse document order.
    template <class F>
    static bool walkSubtreeReverse(const TreeNode* top, F& f) {
        // Starts at the deepest last descendant and gives a node after all its children. Its text
        // comes just before the element itself, the mirror image of walkSubtree().
        const TreeNode* n = top;
        while (const TreeNode* last = n->lastChild()) n = last;
        for (;;) {
            if (hasText(n) && !f(Node{n, Node::kText})) return false;
            if (!f(Node{n, Node::kElement})) return false;
            // Tested before previousSibling(), so the siblings of top stay out of the walk.
            if (n == top) return true;
            if (const TreeNode* prev = n->previousSibling()) {
                n = prev;
                while (const TreeNode* last = n->lastChild()) n = last;
            } else {
                n = n->parent();
            }
        }
    }

    // An element holds its character data itself, so it has at most one text node, written as the
    // element's pointer with kText. Empty content counts as no text node.
    static bool hasText(const TreeNode* n) {
        const StringBuffer* content = n->contentIfAny();
        return content && content->getSize() > 0;
    }

    // A null element in the result means that there is no parent. The parent of an attribute or
    // text is the element holding it; the parent of the top element is the root node, which has
    // the same element pointer and differs in kind only.
    static Node parentOf(const Node& n) {
        if (n.isRoot()) return Node{nullptr, Node::kRoot};
        if (!n.isElement()) return Node{n.element, Node::kElement};
        if (const TreeNode* p = n.element->parent()) return Node{p, Node::kElement};
        return Node{n.element, Node::kRoot};
    }

    // Gives the nodes of one axis to f, nearest first: document order on forward axes and its
    // reverse on the ancestor and preceding ones. When f returns false the walk ends at once.
    // Attributes and text have no children or descendants, so those branches pass over them.
    template <bool withText = true, class F>
    static void walkAxis(Axis axis, const Node& ctx, F& f) {
        switch (axis) {
            case Axis::Self:
                f(ctx);
                return;
            case Axis::Child:
                if (ctx.isRoot()) {
                    f(Node{ctx.element, Node::kElement});
                } else if (ctx.isElement()) {
                    if (withText && hasText(ctx.element) && !f(Node{ctx.element, Node::kText}))
                        return;
                    for (const TreeNode* c = ctx.element->firstChild(); c; c = c->nextSibling())
                        if (!f(Node{c, Node::kElement})) return;
                }
                return;
            case Axis::DescendantOrSelf:
                // The context comes first and the rest follows as for the plain axis.
                if (!f(ctx)) return;
                [[fallthrough]];
            case Axis::Descendant:
                // The top element is a descendant of the root node and has to be included. An
                // element context is not its own descendant, and on the or-self axis it has been
                // given already.
                if (ctx.isRoot())
                    walkSubtree<withText>(ctx.element, true, f);
                else if (ctx.isElement())
                    walkSubtree<withText>(ctx.element, false, f);
                return;
            case Axis::AncestorOrSelf:
                if (!f(ctx)) return;
                [[fallthrough]];
            case Axis::Ancestor:
                // Ends after the root node, for which parentOf() returns a null element.
                for (Node p = parentOf(ctx); p.element; p = parentOf(p))
                    if (!f(p)) return;
                return;
            case Axis::Parent: {
                Node p = parentOf(ctx);
                if (p.element) f(p);
                return;
            }
            case Axis::Attribute: {
                if (!ctx.isElement()) return;
                const AttributeSet* attrs = ctx.element->attributes();
                if (!attrs) return;
                for (int32_t i = 0, n = attrs->count(); i < n; ++i) {
                    int32_t len = 0;
                    const char* name = attrs->nameBytes(i, &len);
                    // Namespace declarations are not attribute nodes in XPath. Skipping one does
                    // not renumber the others: the node carries the index in the attribute set
                    // itself.
                    if (isNamespaceDeclaration(name, len)) continue;
                    if (!f(Node{ctx.element, i})) return;
                }
                return;
            }
            case Axis::Namespace:
                return;
            case Axis::FollowingSibling:
                // A text node stands before all child elements of its element, so every one of
                // them is a following sibling.
                if (ctx.isText()) {
                    for (const TreeNode* c = ctx.element->firstChild(); c; c = c->nextSibling())
                        if (!f(Node{c, Node::kElement})) return;
                } else if (ctx.isElement()) {
                    for (const TreeNode* c = ctx.element->nextSibling(); c; c = c->nextSibling())
                        if (!f(Node{c, Node::kElement})) return;
                }
                return;
            case Axis::PrecedingSibling:
                // The top element has no parent() and no sibling nodes, and the line for the text
                // below needs a parent to look at.
                if (ctx.isElement() && ctx.element->parent()) {
                    for (const TreeNode* c = ctx.element->previousSibling(); c;
                         c = c->previousSibling())
                        if (!f(Node{c, Node::kElement})) return;
                    // The parent's text is the first of the siblings in document order and
                    // therefore the last one here.
                    if (hasText(ctx.element->parent())) f(Node{ctx.element->parent(), Node::kText});
                }
                return;
            case Axis::Following: {
                if (ctx.isRoot()) return;
                const TreeNode* e = ctx.element;
                // For an attribute, the text and the children of its own element still lie ahead;
                // for a text node, the children do. For an element its own subtree is not part of
                // this axis.
                if (ctx.isAttribute() && hasText(e) && !f(Node{e, Node::kText})) return;
                if (!ctx.isElement())
                    for (const TreeNode* c = e->firstChild(); c; c = c->nextSibling())
                        if (!walkSubtree<withText>(c, true, f)) return;
                // Then come the later siblings at each level going up, each with its whole
                // subtree. The loop ends at the top element, which has no parent.
                for (const TreeNode* n = e; n->parent(); n = n->parent())
                    for (const TreeNode* s = n->nextSibling(); s; s = s->nextSibling())
                        if (!walkSubtree<withText>(s, true, f)) return;
                return;
            }
            case Axis::Preceding: {
                if (ctx.isRoot()) return;
                // Works upwards and gives the earlier siblings at each level, subtrees reversed.
                // The ancestors themselves are left out, but their text nodes precede the context
                // and are given after the siblings that follow them.
                for (const TreeNode* n = ctx.element; const TreeNode* p = n->parent(); n = p) {
                    for (const TreeNode* s = n->previousSibling(); s; s = s->previousSibling())
                        if (!walkSubtreeReverse(s, f)) return;
                    if (hasText(p) && !f(Node{p, Node::kText})) return;
                }
                return;
            }
        }
    }

    // Appends to out the nodes on the step's axis from ctx that pass its node
    // test (and its predicates, when they are streamed), in axis order, at
    // most limit of them; with a counter, counts them instead.
    void collect(const Step& step, const NameMatch& match, const Node& ctx, NodeVector& out,
                 size_t limit, size_t* counter = nullptr) {
        // out may already hold the nodes of earlier contexts, so limit is measured from here and
        // applies to this context alone.
        size_t start = out.size();
        bool principalAttr = step.axis == Axis::Attribute;
        // Returns whether the walk should go on, so a node that fails its predicates returns true.
        // While counting nothing is stored and the limit is not applied. The limit is tested after
        // the push, so a limit of 0 still lets one node in, which filter() then drops.
        auto keep = [&](const Node& n) {
            if (step.streamed && !passes(step.predicates, n)) return true;
            if (counter) {
                ++*counter;
                return true;
            }
            out.push_back(n);
            return out.size() - start < limit;
        };
        // The filters below read "not wanted, or keep": a node that fails the node test returns
        // true, so the walk passes over it and goes on. Where text cannot match, walkAxis<false>
        // spares the look at it.
        switch (step.test) {
            case Test::Node: {
                walkAxis(step.axis, ctx, keep);
                return;
            }
            case Test::Text: {
                auto f = [&](const Node& n) { return !n.isText() || keep(n); };
                walkAxis(step.axis, ctx, f);
                return;
            }
            case Test::Nothing:
                return;
            case Test::Container: {
                auto f = [&](const Node& n) { return !(n.isElement() || n.isRoot()) || keep(n); };
                walkAxis<false>(step.axis, ctx, f);
                return;
            }
            case Test::Any: {
                // The star takes the axis's main kind of node: attributes on the attribute axis,
                // elements elsewhere. The root node does not match.
                auto f = [&](const Node& n) {
                    return (principalAttr ? !n.isAttribute() : !n.isElement()) || keep(n);
                };
                walkAxis<false>(step.axis, ctx, f);
                return;
            }
            case Test::Name: {
                if (principalAttr) {
                    auto f = [&](const Node& n) { return nameOf(n) != step.name || keep(n); };
                    walkAxis(step.axis, ctx, f);
                } else {
                    // A name that no element has gives an empty result without a walk.
                    if (!match.own) return;
                    auto f = [&](const Node& n) {
                        // The kind is tested before the tag because a root node points to the top
                        // element and would otherwise match under that element's name.
                        return !n.isElement() || !match(n.element->getTag()) || keep(n);
                    };
                    walkAxis<false>(step.axis, ctx, f);
                }
                return;
            }
            case Test::PrefixAny: {
                auto f = [&](const Node& n) {
                    if (principalAttr ? !n.isAttribute() : !n.isElement()) return true;
                    std::string_view name = nameOf(n);
                    // A name shorter than the wanted beginning yields a shorter piece, which
                    // differs, so it needs no length test of its own.
                    return name.substr(0, step.name.size()) != step.name || keep(n);
                };
                walkAxis<false>(step.axis, ctx, f);
                return;
            }
        }
    }

    // True when no node of a set in document order lies inside an element
    // of it (then the children, or the subtrees, of its nodes follow
    // each other in document order). Only a nested pair can be adjacent-
    // nested, so adjacent pairs suffice; each looks up at most a few dozen
    // levels, past which the set counts as nested (and is sorted).
    static bool provablyFlat(const NodeVector& in) {
        constexpr int kMaxClimb = 64;
        for (size_t i = 0; i + 1 < in.size(); ++i) {
            const Node& a = in[i];
            const Node& b = in[i + 1];
            // The root node contains whatever comes after it, so a set that starts with it and
            // goes on is nested.
            if (a.isRoot()) return false;
            if (!a.isElement()) continue;  // an attribute or text has nothing inside
            // b lies inside a when a is one of b's element's ancestors (or, for
            // b an attribute or text, its element).
            const TreeNode* up = b.isElement() ? b.element->parent() : b.element;
            int climbed = 0;
            // The climb ends in three ways: at a (nested), after 64 levels (treated as nested), or
            // past the top with up null, the one outcome that clears the pair. A false answer
            // costs a sort or some skipping, not a wrong result.
            for (; up && up != a.element && climbed < kMaxClimb; up = up->parent()) ++climbed;
            if (up) return false;  // inside a, or too deep to tell
        }
        return true;
    }

    // One step from a node-set in document order; flat: no node of in lies
    // inside another (updated for the result).
    // With counter given, the step may count its result instead of making it
    // (it sets *counted then, and leaves out and flat undefined).
    void applyStep(const Step& step, const NodeVector& in, bool& flat, NodeVector& out,
                   size_t* counter = nullptr, bool* counted = nullptr) {
        // Nodes are appended straight to out when predicates need no positions and the axis runs
        // forwards; otherwise each context's nodes are first gathered and filtered on their own.
        // in and out must be different vectors, since out is emptied before in is read.
        out.clear();
        if (counted) *counted = false;
        NameMatch match{tagOf(step)};
        size_t limit = SIZE_MAX;
        bool reverse = isReverseAxis(step.axis);
        if (!step.predicates.empty()) {
            const ExprNode& first = node(step.predicates[0]);
            // When the first predicate is a number, no later node can matter: for item[3] the walk
            // for each context stops at the third item. Numbers below 1 and NaN give 0; the upper
            // bound keeps the conversion to size_t in range.
            if (first.kind == Kind::Number) {
                limit = first.number >= 1 && first.number < 1e18 ? static_cast<size_t>(first.number)
                                                                 : 0;
            }
        }
        bool descendant = step.axis == Axis::Descendant || step.axis == Axis::DescendantOrSelf;
        // flat being false may mean just "not known". The check is made where the answer can save
        // work: for child and descendant steps from more than one node.
        if (!flat && in.size() > 1 && (step.axis == Axis::Child || descendant) && provablyFlat(in))
            flat = true;
        // Holds where appending context after context already gives document order without
        // duplicates. Attributes qualify from any ordered set, because those of one element come
        // before those of the next.
        bool sorted = in.size() <= 1 || step.axis == Axis::Attribute || step.axis == Axis::Self ||
                      step.axis == Axis::Namespace || (step.axis == Axis::Child && flat) ||
                      (descendant && flat);
        if ((step.predicates.empty() || step.streamed) && !reverse) {
            const Node* container = nullptr;
            // For nested contexts the subtree of the outer one already contains that of the inner
            // one, so the inner is skipped and no sort is needed. This works only in this branch:
            // where positions count, each context numbers its own nodes and has to be walked.
            bool skipNested = descendant && !flat;
            if (skipNested) sorted = true;
            // Counting needs a result without duplicates in any order.
            if (counter && skipNested) {
                for (const Node& ctx : in)
                    if (ctx.isAttribute()) counter = nullptr;
            }
            // Two contexts might reach the same node and count it twice, so the set is made after
            // all. A null counter means this from here on.
            if (counter && !sorted) counter = nullptr;
            if (counter) *counter = 0;
            // The contexts come in document order: their memory, read ahead.
            ReadAhead ahead;
            for (const Node& ctx : in) {
                ahead.at(ctx.element);
                if (skipNested) {
                    // A node inside the subtree of the last element walked has
                    // had its part of the result given already.
                    if (ctx.isAttribute()) {
                        // A subtree walk does not give attributes, so this context cannot be
                        // skipped. If it lies inside an element already walked, it is appended
                        // after nodes that it precedes, and the result has to be sorted.
                        sorted = false;
                    } else if (container && container->element->isSelfOrAncestorOf(ctx.element)) {
                        // Looking at the last walked element is enough: contexts come in document
                        // order, so all those inside it follow it directly.
                        continue;
                    } else if (!ctx.isText()) {
                        container = &ctx;
                    }
                }
                collect(step, match, ctx, out, limit, counter);
            }
            if (counter) {
                *counted = true;
                return;
            }
        } else {
            // Holds the nodes of one context at a time, because positions and last() start afresh
            // for each context.
            NodeVector chunk;
            ReadAhead ahead;
            for (const Node& ctx : in) {
                ahead.at(ctx.element);
                chunk.clear();
                collect(step, match, ctx, chunk, limit);
                // Runs while chunk is still in axis order, so that ancestor::*[1] means the
                // nearest ancestor. The reversal to document order must come after it.
                filter(step.predicates, chunk);
                if (reverse) {
                    out.reserve(out.size() + chunk.size());
                    for (size_t k = chunk.size(); k > 0; --k) out.push_back(chunk[k - 1]);
                } else {
                    out.append(chunk.begin(), chunk.end());
                }
            }
        }
        // Also removes nodes reached from several contexts, such as the common parent of two
        // siblings.
        if (!sorted) m_order.sortUnique(out);
        // What follows works out flat for the next step. Attributes have nothing inside them, and
        // a self step can only drop nodes, so it leaves flat as it was.
        bool single = in.size() <= 1;
        switch (step.axis) {
            case Axis::Attribute:
            case Axis::Namespace:
                flat = true;
                break;
            case Axis::Self:
                break;
            case Axis::Child:
                // Children of separate elements are separate, and so are the children of a single
                // node.
                flat = flat || single;
                break;
            case Axis::Parent:
            case Axis::FollowingSibling:
            case Axis::PrecedingSibling:
                // Siblings of one node lie side by side, but those of nodes at different depths
                // can contain one another; the same goes for parents.
                flat = single;
                break;
            default:
                // The remaining axes can give an element together with its own descendants.
                flat = false;
                break;
        }
    }

    // descendant-or-self::node()/step, where step is a child step whose
    // predicates see positions, in one walk: each container (the root or an
    // element) of each context's subtree is given to the child step as its
    // context, and the nodes the step keeps are emitted as the walk reaches
    // them, which is document order. Contexts inside one already walked are
    // skipped (their part is in it).
    void descendantChildren(const Step& step, const NodeVector& in, bool flat, NodeVector& out) {
        // levels[d] holds what the step kept for the open container at depth d, and cursors[d] the
        // next of these to emit. For //b[1] over r(b1(b2), b3), r keeps b1 and b1 keeps b2. The
        // walk emits both on reaching them; at b3 the cursor of r is past the end, so b3 is left
        // out.
        out.clear();
        NameMatch match{tagOf(step)};
        std::vector<NodeVector> levels;  // the step's result for each open container
        std::vector<size_t> cursors;
        const Node* container = nullptr;
        ReadAhead ahead;
        // The step's result for the container n, its text nodes emitted at once.
        auto open = [&](const Node& n, size_t depth) {
            // The vector is grown before the reference into it is taken, since growing may move
            // the inner vectors.
            if (levels.size() <= depth) levels.resize(depth + 1);
            NodeVector& kept = levels[depth];
            kept.clear();
            collect(step, match, n, kept, SIZE_MAX);
            filter(step.predicates, kept);
            // Text nodes come first in kept and belong right after their container, before any
            // child's subtree, so they cannot wait for the walk.
            size_t k = 0;
            while (k < kept.size() && kept[k].isText()) out.push_back(kept[k++]);
            if (cursors.size() <= depth) cursors.resize(depth + 1);
            cursors[depth] = k;
        };
        // Emits n when its parent's step kept it (the next one due at that level).
        auto visit = [&](const TreeNode* n, size_t depth) {
            // Both are references into vectors that open() may grow, so open() has to be the last
            // thing done here.
            NodeVector& parentKept = levels[depth - 1];
            size_t& at = cursors[depth - 1];
            // The kept nodes and the walk follow the same sibling order, so comparing with the one
            // at the cursor is enough and no search is needed.
            if (at < parentKept.size() && parentKept[at].element == n &&
                parentKept[at].isElement()) {
                out.push_back(parentKept[at]);
                ++at;
            }
            open(Node{n, Node::kElement}, depth);
        };
        for (const Node& ctx : in) {
            // An attribute or text has no children, so it adds nothing.
            if (!(ctx.isElement() || ctx.isRoot())) continue;
            if (!flat && container && container->element->isSelfOrAncestorOf(ctx.element)) continue;
            container = &ctx;
            const TreeNode* top = ctx.element;
            size_t depth = 0;
            // The root node takes depth 0 and the top element depth 1, so that the top element can
            // itself be emitted as a child of the root.
            if (ctx.isRoot()) {
                open(ctx, 0);
                visit(top, 1);
                depth = 1;
            } else {
                open(ctx, 0);
            }
            // The depth of the element whose subtree is walked. Getting back to it means that the
            // subtree is finished.
            const size_t base = depth;
            const TreeNode* n = top->firstChild();
            if (!n) continue;
            ++depth;
            for (;;) {
                ahead.at(n);
                visit(n, depth);
                if (const TreeNode* child = n->firstChild()) {
                    n = child;
                    ++depth;
                    continue;
                }
                // depth moves with n, so it tells when the climb has reached top. The inner break
                // leaves just the climb; the same test below ends the walk before top's own
                // siblings are taken.
                while (!n->nextSibling()) {
                    n = n->parent();
                    --depth;
                    if (depth == base) break;
                }
                // Either a next sibling was found or top was reached; in the second case
                // nextSibling() must not be followed.
                if (depth == base) break;
                n = n->nextSibling();
            }
        }
    }

    // With count given, the path may count its nodes without making the set:
    // then it returns true with *count set.
    bool evalPath(const ExprNode& e, const Context& c, Value& out, size_t* count = nullptr) {
        // The steps hand the node-set along: each reads current, fills next, and the two are
        // swapped. flat goes with current and lets a step avoid sorting.
        NodeVector current;
        bool flat = true;
        if (e.filter >= 0) {
            eval(e.filter, c, out);
            // A number or string cannot be walked from, so this ends the whole evaluation with an
            // error.
            if (out.type != ValueType::NodeSet) fail("a path or predicate needs a node-set");
            current.swap(out.nodes);
            // The predicates here count over the whole set in document order: (//a)[1] is one
            // node, whereas //a[1] is the first a of each parent.
            filter(e.filterPredicates, current);
            // Nothing is known about nesting in a set of several nodes; applyStep() may still find
            // it flat.
            flat = current.size() <= 1;
        } else if (e.absolute) {
            // The tree's root is found from the context's element, whatever kind of node the
            // context is.
            const TreeNode* root = c.node.element ? c.node.element->root() : nullptr;
            current.push_back(Node{root, Node::kRoot});
        } else {
            current.push_back(c.node);
        }
        NodeVector next;
        for (size_t i = 0; i < e.steps.size(); ++i) {
            // No step can bring nodes back from an empty set, so the remaining ones are skipped.
            if (current.empty()) {
                if (!count) break;
                *count = 0;
                return true;
            }
            if (i + 1 < e.steps.size() && e.steps[i].test == Test::Container) {
                // descendant-or-self::node()/child::x[p], p seeing positions.
                descendantChildren(e.steps[i + 1], current, flat, next);
                // The nodes kept come from many levels and may contain one another.
                flat = false;
                current.swap(next);
                // The child step has been used up together with this one. When the pair ends the
                // path the set is made even if a count was asked for, and the false return says
                // so.
                ++i;
                continue;
            }
            bool counted = false;
            // Only the last step's result can be counted unseen; the earlier ones are needed as
            // sets to go on from.
            if (count && i + 1 == e.steps.size()) {
                applyStep(e.steps[i], current, flat, next, count, &counted);
                if (counted) return true;
            } else {
                applyStep(e.steps[i], current, flat, next);
            }
            current.swap(next);
        }
        out.setNodeSet();
        out.nodes.swap(current);
        // Tells the caller that the nodes are in out and that *count was not set.
        return false;
    }

    // --- Functions -------------------------------------------------------------

    std::string argString(const ExprNode& e, size_t i, const Context& c) {
        Value v;
        eval(e.operands[i], c, v);
        return toString(v);
    }
    double argNumber(const ExprNode& e, size_t i, const Context& c) {
        Value v;
        eval(e.operands[i], c, v);
        return toNumber(v);
    }
    // The first node of the argument node-set (or the context node when there
    // is no argument); false when the set is empty.
    bool argNode(const ExprNode& e, const Context& c, Node& out) {
        // Without an argument the function applies to the context node, so there is no empty case
        // to report.
        if (e.operands.empty()) {
            out = c.node;
            return true;
        }
        Value v;
        eval(e.operands[0], c, v);
        if (v.type != ValueType::NodeSet) fail("the argument must be a node-set");
        if (v.nodes.empty()) return false;
        out = v.nodes[0];
        return true;
    }
    // The context node's text serves when there is no argument, so string() and string(.) agree.
    std::string contextString(const ExprNode& e, const Context& c) {
        if (!e.operands.empty()) return argString(e, 0, c);
        std::string scratch;
        return std::string(stringValue(c.node, scratch));
    }

    // Operands are read without checking how many there are, so the plan must already hold the
    // right number for each function.
    void evalCall(const ExprNode& e, const Context& c, Value& out) {
        switch (e.function) {
            case Function::Last:
                // Outside a predicate this is 1, the default of Context.
                return out.setNumber(static_cast<double>(c.size));
            case Function::Position:
                return out.setNumber(static_cast<double>(c.position));
            case Function::Count:
            case Function::Sum: {
                const ExprNode& argument = node(e.operands[0]);
                size_t counted = 0;
                // A path is given the chance to count its nodes without storing them; other
                // arguments are evaluated as sets.
                if (e.function == Function::Count && argument.kind == Kind::Path &&
                    evalPath(argument, c, out, &counted))
                    return out.setNumber(static_cast<double>(counted));
                eval(e.operands[0], c, out);
                if (out.type != ValueType::NodeSet) fail("count() and sum() need a node-set");
                if (e.function == Function::Count)
                    return out.setNumber(static_cast<double>(out.nodes.size()));
                // An empty set sums to 0, and one node whose text is not a number makes the whole
                // sum NaN.
                double total = 0;
                std::string scratch;
                for (const Node& n : out.nodes) total += stringToNumber(stringValue(n, scratch));
                return out.setNumber(total);
            }
            case Function::Id:
                // The argument is evaluated so that an error in it is still reported; the result
                // is then a node-set whatever the argument was.
                eval(e.operands[0], c, out);
                return out.setNodeSet();
            case Function::LocalName:
            case Function::Name:
            case Function::NamespaceUri: {
                Node n;
                if (!argNode(e, c, n)) return out.setString("");
                std::string_view name = nameOf(n);
                // For "a:b" the local name is "b" and the prefix "a"; without a colon the whole
                // name is the local name.
                size_t colon = name.find(':');
                if (e.function == Function::Name) return out.setString(name);
                if (e.function == Function::LocalName)
                    return out.setString(colon == std::string_view::npos ? name
                                                                         : name.substr(colon + 1));
                // An element without a prefix is looked up with an empty one and so can get the
                // default namespace. An attribute without a prefix belongs to no namespace and
                // falls through to the empty string.
                if (n.isElement())
                    return out.setString(namespaceFor(n.element, colon == std::string_view::npos
                                                                     ? std::string_view()
                                                                     : name.substr(0, colon)));
                if (n.isAttribute() && colon != std::string_view::npos)
                    return out.setString(namespaceFor(n.element, name.substr(0, colon)));
                return out.setString("");
            }
            case Function::String:
                return out.setString(contextString(e, c));
            case Function::Concat: {
                std::string all;
                for (size_t i = 0; i < e.operands.size(); ++i) all += argString(e, i, c);
                return out.setString(all);
            }
            case Function::StartsWith:
            case Function::Contains:
            case Function::SubstringBefore:
            case Function::SubstringAfter: {
                std::string s = argString(e, 0, c), t = argString(e, 1, c);
                if (e.function == Function::StartsWith)
                    return out.setBoolean(s.compare(0, t.size(), t) == 0);
                // For "1999/04/01" and "/" at is 4: before gives "1999" and after, from offset 5,
                // "04/01". An empty t is found at 0, so contains is true, before is empty and
                // after is the whole of s.
                size_t at = s.find(t);
                if (e.function == Function::Contains)
                    return out.setBoolean(at != std::string::npos);
                if (at == std::string::npos) return out.setString("");
                if (e.function == Function::SubstringBefore)
                    return out.setString(std::string_view(s).substr(0, at));
                return out.setString(std::string_view(s).substr(at + t.size()));
            }
            case Function::Substring: {
                std::string s = argString(e, 0, c);
                // Start and length are rounded separately. For "12345", 1.5 and 2.6, from is 2 and
                // to is 2 + 3 = 5, which keeps positions 2 to 4: "234". A start of 0 with length 3
                // keeps just positions 1 and 2. NaN fails the comparisons and gives an empty
                // string.
                double from = roundNumber(argNumber(e, 1, c));
                double to =
                    e.operands.size() > 2 ? from + roundNumber(argNumber(e, 2, c)) : INFINITY;
                std::string result;
                double position = 1;
                // i counts bytes and position counts characters, so a character of several bytes
                // is kept or dropped as a whole.
                for (size_t i = 0; i < s.size(); position += 1) {
                    size_t end = charEnd(s, i);
                    if (position >= from && position < to) result.append(s, i, end - i);
                    i = end;
                }
                return out.setString(result);
            }
            case Function::StringLength:
                return out.setNumber(static_cast<double>(charLength(contextString(e, c))));
            case Function::NormalizeSpace: {
                std::string s = contextString(e, c), result;
                // Set when a space is owed before the next character. Leading space is not owed
                // because result is still empty, and trailing space is owed but not paid: "  a  b
                // " becomes "a b". Working by bytes is enough, since no byte of a longer UTF-8
                // character equals a space.
                bool pending = false;
                for (char ch : s) {
                    if (isSpace(ch)) {
                        pending = !result.empty();
                        continue;
                    }
                    if (pending) result.push_back(' ');
                    pending = false;
                    result.push_back(ch);
                }
                return out.setString(result);
            }
            case Function::Translate: {
                std::string s = argString(e, 0, c), from = argString(e, 1, c),
                            to = argString(e, 2, c);
                // These views point into from and to, which must not change while they are in use.
                std::vector<std::string_view> fromChars, toChars;
                for (size_t i = 0; i < from.size(); i = charEnd(from, i))
                    fromChars.push_back(std::string_view(from).substr(i, charEnd(from, i) - i));
                for (size_t i = 0; i < to.size(); i = charEnd(to, i))
                    toChars.push_back(std::string_view(to).substr(i, charEnd(to, i) - i));
                std::string result;
                for (size_t i = 0; i < s.size();) {
                    size_t end = charEnd(s, i);
                    std::string_view ch = std::string_view(s).substr(i, end - i);
                    // The search stops at the first match, so when from repeats a character its
                    // first place counts.
                    size_t k = 0;
                    while (k < fromChars.size() && fromChars[k] != ch) ++k;
                    // A character not in from is kept, one with a partner in to is replaced, and
                    // one beyond the end of to is dropped: translating "bar" from "abr" to "AB"
                    // gives "BA".
                    if (k == fromChars.size())
                        result.append(ch.data(), ch.size());
                    else if (k < toChars.size())
                        result.append(toChars[k].data(), toChars[k].size());
                    i = end;
                }
                return out.setString(result);
            }
            case Function::Boolean:
                // Going through predicateTrue() rather than eval() lets the attribute and child
                // tests take their short way.
                return out.setBoolean(predicateTrue(e.operands[0], c));
            case Function::Not:
                return out.setBoolean(!predicateTrue(e.operands[0], c));
            case Function::True:
                return out.setBoolean(true);
            case Function::False:
                return out.setBoolean(false);
            case Function::Lang: {
                std::string wanted = argString(e, 0, c);
                const TreeNode* at = c.node.element;
                // The root node carries the top element's pointer; without this it would take that
                // element's language as its own.
                if (c.node.isRoot()) at = nullptr;
                for (; at; at = at->parent()) {
                    StringBuffer value;
                    // The nearest element that has the attribute decides. Once it is found each
                    // path below returns, so a language further out is not consulted.
                    if (!at->getAttrValue("xml:lang", value)) continue;
                    std::string lang(value.getString(), static_cast<size_t>(value.getSize()));
                    // A shorter value cannot match, and returning here keeps lang[i] in range in
                    // the loop.
                    if (lang.size() < wanted.size()) return out.setBoolean(false);
                    for (size_t i = 0; i < wanted.size(); ++i)
                        if (std::tolower(static_cast<unsigned char>(lang[i])) !=
                            std::tolower(static_cast<unsigned char>(wanted[i])))
                            return out.setBoolean(false);
                    // "en" matches "en" and "en-GB" but not "eng". The lengths are compared first,
                    // so the character after the match is read only when there is one.
                    return out.setBoolean(lang.size() == wanted.size() ||
                                          lang[wanted.size()] == '-');
                }
                return out.setBoolean(false);
            }
            case Function::Number: {
                if (e.operands.empty()) {
                    std::string scratch;
                    return out.setNumber(stringToNumber(stringValue(c.node, scratch)));
                }
                return out.setNumber(argNumber(e, 0, c));
            }
            case Function::Floor:
                return out.setNumber(std::floor(argNumber(e, 0, c)));
            case Function::Ceiling:
                return out.setNumber(std::ceil(argNumber(e, 0, c)));
            case Function::Round:
                return out.setNumber(roundNumber(argNumber(e, 0, c)));
        }
    }

    // The registry's copy of a name step's name (null for other steps, or
    // when no element has the name).
    const char* tagOf(const Step& step) const {
        // A null answer does not tell the two cases apart. That is enough for collect(), which
        // looks at it for element name steps alone.
        auto found = m_stepTags.find(&step);
        return found == m_stepTags.end() ? nullptr : found->second;
    }

    // A reference, not a copy: the keys of m_stepTags are addresses of steps inside this very
    // plan.
    const Plan& m_plan;
    DocumentOrder m_order;
    // Looked up once (see NameMatch): the name of each element name step, and
    // of each expression that asks whether a child of that name exists.
    std::unordered_map<const Step*, const char*> m_stepTags;
    // Null also stands for expressions that do not ask for a child, so an entry means something
    // only when childExists is set.
    std::vector<const char*> m_childTags;
};

}  // namespace

bool Expression::evaluate(const TreeNode* context, Value& out, std::string& error) const {
    // The context is taken as an element; to start from the root node, an attribute or text, the
    // caller uses the overload that takes a Node.
    return evaluate(Node{context, Node::kElement}, out, error);
}

bool Expression::evaluate(const Node& context, Value& out, std::string& error) const {
    // A new evaluator for each call looks the names up again, so names registered since the last
    // call are seen, and nothing carries over between calls.
    Evaluator evaluator(*m_plan);
    Context c;
    c.node = context;
    // Only EvalError is caught; anything else, such as running out of memory, goes on to the
    // caller. After a failure out may hold an intermediate value, so it should not be read. error
    // is written on failure only.
    try {
        evaluator.eval(m_plan->top, c, out);
    } catch (EvalError& e) {
        error = std::move(e.message);
        return false;
    }
    return true;
}

}  // namespace xpath
