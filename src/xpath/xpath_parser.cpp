// The lexer and parser of Expression::compile.
//
// The lexer reads the whole expression into tokens first, applying XPath's
// rule for telling operators from names: after a token that can end an
// operand, '*' is the multiplication and a name is an operator name (and,
// or, div, mod); anywhere else they are name tests. The parser is recursive
// descent over the tokens; every nested parenthesis, predicate and function
// call counts one level of depth, and more than kMaxDepth levels are refused.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "xpath/xpath_expression.h"
#include "xpath/xpath_plan.h"

namespace xpath {

namespace {

// The lexer settles the ambiguous cases, Star against Multiply and Name against And, Or, Mod and
// Div, so the parser can recognise an operator by type alone. Function, axis and node type names
// all stay Name; the parser tells them apart by the token that follows.
enum class Tok : uint8_t {
    End,
    Number,
    Literal,
    Name,        // NCName or prefix:local
    PrefixStar,  // prefix:*
    Star,        // the name test '*'
    Slash,
    DoubleSlash,
    Pipe,
    Plus,
    Minus,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Dot,
    DotDot,
    At,
    Comma,
    ColonColon,
    Dollar,
    And,
    Or,
    Mod,
    Div,
    Multiply
};

// position is the byte offset of the token's first character and ends up in error messages. text
// is filled for names and literals, number for Number tokens.
struct Token {
    Tok type;
    int32_t position;
    std::string text;
    double number = 0;
};

// Takes an unsigned char so that bytes from 0x80 up compare correctly. They all count as name
// characters, which lets a multi-byte UTF-8 name through whole without decoding it.
bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
// '-' and '.' continue a name, so "a-b" is one name while "a - b" is a subtraction.
bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the token can end an operand, so that '*' or a name after it is an operator.
bool endsOperand(Tok t) {
    switch (t) {
        case Tok::Number:
        case Tok::Literal:
        case Tok::Name:
        case Tok::PrefixStar:
        case Tok::Star:
        case Tok::RParen:
        case Tok::RBracket:
        case Tok::Dot:
        case Tok::DotDot:
            return true;
        default:
            return false;
    }
}

// Keeps only a view of the expression, so the text must outlive run(). After a successful run the
// output ends with one End token, on which the parser's peek() and take() rely. After a failed
// one, error is set and the output holds just the tokens before the bad one.
class Lexer {
  public:
    explicit Lexer(std::string_view text) : m_text(text) {}

    bool run(std::vector<Token>& out, CompileError& error) {
        size_t i = 0, n = m_text.size();
        for (;;) {
            while (i < n && (m_text[i] == ' ' || m_text[i] == '\t' || m_text[i] == '\r' ||
                             m_text[i] == '\n'))
                ++i;
            // An End token made from this gets the text's length as its position, so a complaint
            // about a premature end points just past the last character.
            Token t{Tok::End, static_cast<int32_t>(i), {}};
            if (i >= n) {
                out.push_back(std::move(t));
                return true;
            }
            // Looks at the type finally given to the previous token. In "div div div" the first is
            // a Name because nothing precedes it, the second becomes Div, and as Div does not end
            // an operand the third is a Name again.
            bool afterOperand = !out.empty() && endsOperand(out.back().type);
            char c = m_text[i];
            char next = i + 1 < n ? m_text[i + 1] : '\0';
            size_t start = i;
            // A dot starts a number only when a digit follows; otherwise it is left for Dot or
            // DotDot below. "3." is accepted too. A minus is never part of the number: "-3" gives
            // Minus and then Number.
            if (isDigit(c) || (c == '.' && isDigit(next))) {
                while (i < n && isDigit(m_text[i])) ++i;
                if (i < n && m_text[i] == '.') {
                    ++i;
                    while (i < n && isDigit(m_text[i])) ++i;
                }
                t.type = Tok::Number;
                // strtod needs a terminated string and would read past the digits in the view, so
                // they are copied out first.
                std::string digits(m_text.substr(start, i - start));
                t.number = std::strtod(digits.c_str(), nullptr);
            } else if (c == '"' || c == '\'') {
                // The literal runs to the next quote of the same kind, with no escape sequences.
                // The other kind of quote may appear inside it, and two adjacent quotes give an
                // empty literal.
                size_t close = m_text.find(c, i + 1);
                if (close == std::string_view::npos) {
                    error = {static_cast<int32_t>(i), "unterminated string literal"};
                    return false;
                }
                t.type = Tok::Literal;
                t.text.assign(m_text.substr(i + 1, close - i - 1));
                i = close + 1;
            } else if (isNameStart(static_cast<unsigned char>(c))) {
                while (i < n && isNameChar(static_cast<unsigned char>(m_text[i]))) ++i;
                t.type = Tok::Name;
                // A colon joins the name only when '*' or a name start comes right after it. In
                // "child::x" the second colon is neither, so the name ends at "child" and "::"
                // becomes a token of its own. After an operand no colon is taken, because an
                // operator name has no prefix.
                if (i + 1 < n && m_text[i] == ':' && m_text[i + 1] == '*') {
                    t.type = afterOperand ? Tok::Name : Tok::PrefixStar;
                    if (!afterOperand) i += 2;
                } else if (i + 1 < n && m_text[i] == ':' &&
                           isNameStart(static_cast<unsigned char>(m_text[i + 1])) &&
                           !afterOperand) {
                    ++i;
                    while (i < n && isNameChar(static_cast<unsigned char>(m_text[i]))) ++i;
                }
                t.text.assign(m_text.substr(start, i - start));
                if (t.type == Tok::PrefixStar) t.text.pop_back();  // keep "prefix:"
                // Two operands cannot stand side by side, so a name here is one of the four
                // operator words or an error: "a b" is refused at b.
                if (afterOperand) {
                    if (t.text == "and")
                        t.type = Tok::And;
                    else if (t.text == "or")
                        t.type = Tok::Or;
                    else if (t.text == "mod")
                        t.type = Tok::Mod;
                    else if (t.text == "div")
                        t.type = Tok::Div;
                    else {
                        error = {static_cast<int32_t>(start),
                                 "expected an operator, found '" + t.text + "'"};
                        return false;
                    }
                }
            } else {
                ++i;
                switch (c) {
                    case '*':
                        t.type = afterOperand ? Tok::Multiply : Tok::Star;
                        break;
                    case '/':
                        t.type = Tok::Slash;
                        // The longer token wins: when the second character fits, it is consumed as
                        // well, so "//" never comes out as two Slash tokens. The same holds for
                        // "<=", ">=", ".." and "::".
                        if (next == '/') t.type = Tok::DoubleSlash, ++i;
                        break;
                    case '|':
                        t.type = Tok::Pipe;
                        break;
                    case '+':
                        t.type = Tok::Plus;
                        break;
                    case '-':
                        t.type = Tok::Minus;
                        break;
                    case '=':
                        t.type = Tok::Eq;
                        break;
                    case '!':
                        if (next != '=') {
                            error = {static_cast<int32_t>(start), "unexpected character '!'"};
                            return false;
                        }
                        t.type = Tok::Ne, ++i;
                        break;
                    case '<':
                        t.type = Tok::Lt;
                        if (next == '=') t.type = Tok::Le, ++i;
                        break;
                    case '>':
                        t.type = Tok::Gt;
                        if (next == '=') t.type = Tok::Ge, ++i;
                        break;
                    case '(':
                        t.type = Tok::LParen;
                        break;
                    case ')':
                        t.type = Tok::RParen;
                        break;
                    case '[':
                        t.type = Tok::LBracket;
                        break;
                    case ']':
                        t.type = Tok::RBracket;
                        break;
                    case '.':
                        t.type = Tok::Dot;
                        if (next == '.') t.type = Tok::DotDot, ++i;
                        break;
                    case '@':
                        t.type = Tok::At;
                        break;
                    case ',':
                        t.type = Tok::Comma;
                        break;
                    case '$':
                        t.type = Tok::Dollar;
                        break;
                    case ':':
                        // A colon that belongs to a name was consumed with it above, so a single
                        // one found here is an error.
                        if (next == ':') {
                            t.type = Tok::ColonColon, ++i;
                            break;
                        }
                        [[fallthrough]];
                    default: {
                        std::string shown(1, c);
                        if (static_cast<unsigned char>(c) < 0x20)
                            shown = "\\x" + std::to_string(static_cast<unsigned char>(c));
                        error = {static_cast<int32_t>(start),
                                 "unexpected character '" + shown + "'"};
                        return false;
                    }
                }
            }
            out.push_back(std::move(t));
        }
    }

  private:
    std::string_view m_text;
};

// result is the type known without evaluating anything. parseCall copies it into the node, and the
// node-set checks and positionFree() read it from there.
struct FunctionInfo {
    const char* name;
    Function function;
    int minArgs, maxArgs;  // maxArgs -1: any number
    ValueType result;
};

// parseCall enforces the argument counts from this table alone. A function whose argument has to
// be a node-set must also be named in the needsNodeSet test there, since the table has no column
// for it.
const FunctionInfo kFunctions[] = {
    {"last", Function::Last, 0, 0, ValueType::Number},
    {"position", Function::Position, 0, 0, ValueType::Number},
    {"count", Function::Count, 1, 1, ValueType::Number},
    {"id", Function::Id, 1, 1, ValueType::NodeSet},
    {"local-name", Function::LocalName, 0, 1, ValueType::String},
    {"namespace-uri", Function::NamespaceUri, 0, 1, ValueType::String},
    {"name", Function::Name, 0, 1, ValueType::String},
    {"string", Function::String, 0, 1, ValueType::String},
    {"concat", Function::Concat, 2, -1, ValueType::String},
    {"starts-with", Function::StartsWith, 2, 2, ValueType::Boolean},
    {"contains", Function::Contains, 2, 2, ValueType::Boolean},
    {"substring-before", Function::SubstringBefore, 2, 2, ValueType::String},
    {"substring-after", Function::SubstringAfter, 2, 2, ValueType::String},
    {"substring", Function::Substring, 2, 3, ValueType::String},
    {"string-length", Function::StringLength, 0, 1, ValueType::Number},
    {"normalize-space", Function::NormalizeSpace, 0, 1, ValueType::String},
    {"translate", Function::Translate, 3, 3, ValueType::String},
    {"boolean", Function::Boolean, 1, 1, ValueType::Boolean},
    {"not", Function::Not, 1, 1, ValueType::Boolean},
    {"true", Function::True, 0, 0, ValueType::Boolean},
    {"false", Function::False, 0, 0, ValueType::Boolean},
    {"lang", Function::Lang, 1, 1, ValueType::Boolean},
    {"number", Function::Number, 0, 1, ValueType::Number},
    {"sum", Function::Sum, 1, 1, ValueType::Number},
    {"floor", Function::Floor, 1, 1, ValueType::Number},
    {"ceiling", Function::Ceiling, 1, 1, ValueType::Number},
    {"round", Function::Round, 1, 1, ValueType::Number},
};

struct AxisInfo {
    const char* name;
    Axis axis;
};

// Consulted only for a name followed by "::", so elements called "self" or "parent" can still be
// used as plain name tests.
const AxisInfo kAxes[] = {
    {"ancestor", Axis::Ancestor},
    {"ancestor-or-self", Axis::AncestorOrSelf},
    {"attribute", Axis::Attribute},
    {"child", Axis::Child},
    {"descendant", Axis::Descendant},
    {"descendant-or-self", Axis::DescendantOrSelf},
    {"following", Axis::Following},
    {"following-sibling", Axis::FollowingSibling},
    {"namespace", Axis::Namespace},
    {"parent", Axis::Parent},
    {"preceding", Axis::Preceding},
    {"preceding-sibling", Axis::PrecedingSibling},
    {"self", Axis::Self},
};

// Followed by '(', these names form a node test instead of a function call. startsFilter() and
// parseNodeTest() must agree on them: without this test, "text()" would go to parseCall and be
// refused as an unknown function.
bool isNodeType(const std::string& name) {
    return name == "node" || name == "text" || name == "comment" ||
           name == "processing-instruction";
}

// Thrown by Parser::fail() to leave the recursion from any depth, and caught in
// Expression::compile, which hands the error to its caller.
struct Failure {
    CompileError error;
};

// Appends nodes to the plan bottom up, children before their parent, and links them by index. "1 +
// 2 * 3" stores the numbers as nodes 0, 1 and 2, the product of 1 and 2 as node 3, and the sum of
// 0 and 3 as node 4, which is the top. The token list must end with End and must not change during
// the parse, because references to tokens are held while the position moves on.
class Parser {
  public:
    Parser(std::vector<Token>& tokens, Plan& plan) : m_tokens(tokens), m_plan(plan) {}

    // Throws Failure.
    int32_t parseAll() {
        // Tested first so that blank text gets its own message instead of the general one from
        // failUnexpected().
        if (peek().type == Tok::End) fail(peek().position, "empty expression");
        int32_t top = parseExpr();
        // parseExpr() stops at the first token it cannot use. Every bracket it opened is closed by
        // then, so a closing one left over has no partner.
        if (peek().type != Tok::End) {
            const Token& t = peek();
            fail(t.position, t.type == Tok::RParen ? "unbalanced ')'"
                             : t.type == Tok::RBracket
                                 ? "unbalanced ']'"
                                 : "unexpected token after the end of the expression");
        }
        return top;
    }

  private:
    [[noreturn]] void fail(int32_t position, std::string message) {
        throw Failure{CompileError{position, std::move(message)}};
    }
    // Looking past the last token yields that last token, End, so peek(1) needs no bounds check by
    // its callers.
    const Token& peek(size_t ahead = 0) const {
        size_t at = m_pos + ahead;
        return m_tokens[at < m_tokens.size() ? at : m_tokens.size() - 1];
    }
    // End is returned but never stepped over, which keeps m_pos inside the list. The returned
    // reference stays usable after the step.
    const Token& take() {
        const Token& t = m_tokens[m_pos];
        if (t.type != Tok::End) ++m_pos;
        return t;
    }
    void expect(Tok type, const char* what) {
        if (peek().type != type) {
            const Token& t = peek();
            fail(t.position, t.type == Tok::End
                                 ? std::string("expected ") + what + " before the end"
                                 : std::string("expected ") + what);
        }
        take();
    }
    // The limit bounds the recursion, since each level goes down through the whole chain of parse
    // functions again and uses call stack. leave() is skipped when fail() throws, which does no
    // harm because the parse ends there.
    void enter(int32_t position) {
        if (++m_depth > kMaxDepth)
            fail(position, "expression nested too deeply (more than " + std::to_string(kMaxDepth) +
                               " levels)");
    }
    void leave() { --m_depth; }

    // push_back may move the nodes, so a reference obtained from at() must not be used after a
    // call of add(); the returned index stays valid. For the same reason a node is filled as a
    // local variable and added once its children are in the plan.
    int32_t add(ExprNode&& node) {
        m_plan.nodes.push_back(std::move(node));
        return static_cast<int32_t>(m_plan.nodes.size() - 1);
    }
    ExprNode& at(int32_t i) { return m_plan.nodes[static_cast<size_t>(i)]; }

    int32_t parseExpr() { return parseLevel(0); }

    // Levels: 0 or, 1 and, 2 equality, 3 relational, 4 additive, 5 multiplicative.
    bool opAtLevel(int level, Tok t, Op& op) const {
        // op is written only on a match. After a false result it may be unset, so callers read it
        // only after true.
        switch (level) {
            case 0:
                return t == Tok::Or ? (op = Op::Or, true) : false;
            case 1:
                return t == Tok::And ? (op = Op::And, true) : false;
            case 2:
                if (t == Tok::Eq) return op = Op::Eq, true;
                if (t == Tok::Ne) return op = Op::Ne, true;
                return false;
            case 3:
                if (t == Tok::Lt) return op = Op::Lt, true;
                if (t == Tok::Le) return op = Op::Le, true;
                if (t == Tok::Gt) return op = Op::Gt, true;
                if (t == Tok::Ge) return op = Op::Ge, true;
                return false;
            case 4:
                if (t == Tok::Plus) return op = Op::Add, true;
                if (t == Tok::Minus) return op = Op::Sub, true;
                return false;
            default:
                if (t == Tok::Multiply) return op = Op::Mul, true;
                if (t == Tok::Div) return op = Op::Div, true;
                if (t == Tok::Mod) return op = Op::Mod, true;
                return false;
        }
    }

    // Each level parses its operands with the next tighter one, which gives the precedence.
    // Operators of one level form a single flat node, with ops[i] between operands[i] and
    // operands[i + 1]: "1 - 2 - 3" gives operands 1, 2, 3 and two Sub. Without an operator the
    // operand's index is passed up unchanged, so no level leaves an empty wrapper behind.
    int32_t parseLevel(int level) {
        int32_t first = level < 5 ? parseLevel(level + 1) : parseUnary();
        Op op;
        if (!opAtLevel(level, peek().type, op)) return first;
        ExprNode chain;
        chain.kind = Kind::Chain;
        chain.operands.push_back(first);
        while (opAtLevel(level, peek().type, op)) {
            take();
            chain.ops.push_back(op);
            chain.operands.push_back(level < 5 ? parseLevel(level + 1) : parseUnary());
        }
        // Levels 0 to 3 are the logical and comparing ones, 4 and 5 the arithmetic ones. The type
        // matters beyond this node: positionFree() treats a number used as a predicate as a
        // position.
        chain.type = level <= 3 ? ValueType::Boolean : ValueType::Number;
        return add(std::move(chain));
    }

    // A minus binds more loosely than '|', so "-a|b" negates the union. Signs are counted in a
    // loop and use no depth.
    int32_t parseUnary() {
        int minus = 0;
        while (peek().type == Tok::Minus) take(), ++minus;
        int32_t operand = parseUnion();
        if (minus == 0) return operand;
        ExprNode node;
        node.kind = Kind::Negate;
        node.type = ValueType::Number;
        // An even number of signs cancels out, yet the node is still made: "--a" has the type
        // Number, whereas plain "a" is a node-set.
        node.negate = (minus % 2) == 1;
        node.operands.push_back(operand);
        return add(std::move(node));
    }

    int32_t parseUnion() {
        int32_t first = parsePathExpr();
        if (peek().type != Tok::Pipe) return first;
        ExprNode chain;
        chain.kind = Kind::Chain;
        chain.type = ValueType::NodeSet;
        chain.operands.push_back(first);
        while (peek().type == Tok::Pipe) {
            // Kept so that a wrong right-hand operand is reported at its own bar, even though the
            // position has moved on.
            const Token& bar = take();
            chain.ops.push_back(Op::Union);
            int32_t next = parsePathExpr();
            if (at(next).type != ValueType::NodeSet)
                fail(bar.position, "'|' needs node-sets on both sides");
            chain.operands.push_back(next);
        }
        // The leftmost operand is checked after the others, so if a later one is wrong too, that
        // one is reported.
        if (at(first).type != ValueType::NodeSet)
            fail(peek().position, "'|' needs node-sets on both sides");
        return add(std::move(chain));
    }

    // Separates an expression that yields a value from a location step. A name counts as the
    // former only as a function call, so "text()" and a bare "count" are steps.
    bool startsFilter() const {
        const Token& t = peek();
        if (t.type == Tok::LParen || t.type == Tok::Literal || t.type == Tok::Number ||
            t.type == Tok::Dollar)
            return true;
        return t.type == Tok::Name && peek(1).type == Tok::LParen && !isNodeType(t.text);
    }

    // Handles three forms: a primary expression with optional predicates and steps, an absolute
    // path, and a relative path. "id('x')/b" gets the call as its filter and one step for b;
    // "(a)[1]" gets a filter and a filter predicate but no steps.
    int32_t parsePathExpr() {
        ExprNode path;
        path.kind = Kind::Path;
        path.type = ValueType::NodeSet;
        if (startsFilter()) {
            int32_t primary = parsePrimary();
            std::vector<int32_t> predicates;
            while (peek().type == Tok::LBracket) {
                // Tested before the predicate is parsed, so "'s'[1]" is reported at its bracket.
                if (at(primary).type != ValueType::NodeSet)
                    fail(peek().position, "a predicate needs a node-set before it");
                predicates.push_back(parsePredicate());
            }
            // A primary with nothing after it needs no Path node and may have any type, which is
            // how plain numbers, strings and calls get through.
            if (peek().type != Tok::Slash && peek().type != Tok::DoubleSlash && predicates.empty())
                return primary;
            if (at(primary).type != ValueType::NodeSet)
                fail(peek().position, "a path needs a node-set before '/'");
            path.filter = primary;
            path.filterPredicates = std::move(predicates);
            if (peek().type == Tok::Slash || peek().type == Tok::DoubleSlash)
                parseRelativeSteps(path, true);
        } else if (peek().type == Tok::Slash || peek().type == Tok::DoubleSlash) {
            path.absolute = true;
            if (peek().type == Tok::Slash) {
                take();
                // "/" is complete by itself and then leaves the path absolute with no steps. "//"
                // in the other branch must be followed by a step, which parseRelativeSteps()
                // enforces.
                if (startsStep()) parseRelativeSteps(path, false);
            } else {
                parseRelativeSteps(path, true);
            }
        } else {
            if (!startsStep()) failUnexpected();
            parseRelativeSteps(path, false);
        }
        // Runs after the steps and their predicates are parsed, so the predicates' nodes are in
        // the plan, and before add(), while the path is still a local object.
        optimise(path);
        return add(std::move(path));
    }

    // A closing bracket counts as unbalanced only at depth 0. Inside an open one, as in "(1 + )",
    // it merely came too early and gets the general message.
    [[noreturn]] void failUnexpected() {
        const Token& t = peek();
        switch (t.type) {
            case Tok::End:
                fail(t.position, "expected an expression before the end");
            case Tok::RParen:
                if (m_depth == 0) fail(t.position, "unbalanced ')'");
                break;
            case Tok::RBracket:
                if (m_depth == 0) fail(t.position, "unbalanced ']'");
                break;
            default:
                break;
        }
        fail(t.position, "expected an expression");
    }

    bool startsStep() const {
        switch (peek().type) {
            case Tok::Name:
            case Tok::PrefixStar:
            case Tok::Star:
            case Tok::Dot:
            case Tok::DotDot:
            case Tok::At:
                return true;
            default:
                return false;
        }
    }

    // Steps after a leading '/' or '//' (when leadingSeparator) or from the first step.
    void parseRelativeSteps(ExprNode& path, bool leadingSeparator) {
        // With leadingSeparator false the current token must start a step, which both such callers
        // have checked. With true the loop begins at the separator itself, so a leading "//" is
        // treated just like one between steps.
        if (!leadingSeparator) path.steps.push_back(parseStep());
        while (peek().type == Tok::Slash || peek().type == Tok::DoubleSlash) {
            // "a//b" becomes three steps: a, descendant-or-self::node() and b. optimise() later
            // shortens this where it can.
            if (take().type == Tok::DoubleSlash) {
                Step any;
                any.axis = Axis::DescendantOrSelf;
                any.test = Test::Node;
                path.steps.push_back(std::move(any));
            }
            if (!startsStep()) {
                const Token& t = peek();
                fail(t.position,
                     t.type == Tok::End ? "expected a step before the end" : "expected a step");
            }
            path.steps.push_back(parseStep());
        }
    }

    Step parseStep() {
        Step step;
        const Token& first = peek();
        // "." and ".." are whole steps that take neither an axis nor a node test, so they return
        // early.
        if (first.type == Tok::Dot || first.type == Tok::DotDot) {
            take();
            step.axis = first.type == Tok::Dot ? Axis::Self : Axis::Parent;
            step.test = Test::Node;
            if (peek().type == Tok::LBracket)
                fail(peek().position, "'.' and '..' take no predicates");
            return step;
        }
        if (first.type == Tok::At) {
            take();
            step.axis = Axis::Attribute;
        } else if (first.type == Tok::Name && peek(1).type == Tok::ColonColon) {
            // The name is an axis because "::" follows it. A known one is consumed together with
            // its "::" by the two take() calls below. With neither an axis nor '@', the step keeps
            // the axis a new Step starts with.
            bool known = false;
            for (const AxisInfo& a : kAxes)
                if (first.text == a.name) step.axis = a.axis, known = true;
            if (!known) fail(first.position, "unknown axis '" + first.text + "'");
            take();
            take();
        }
        parseNodeTest(step);
        while (peek().type == Tok::LBracket) step.predicates.push_back(parsePredicate());
        return step;
    }

    // Expects any axis or '@' to be consumed already. Names are stored as written: "p:x" whole for
    // Name, and "p:" with its colon for PrefixAny.
    void parseNodeTest(Step& step) {
        const Token& t = peek();
        if (t.type == Tok::Star) {
            take();
            step.test = Test::Any;
        } else if (t.type == Tok::PrefixStar) {
            take();
            step.test = Test::PrefixAny;
            step.name = t.text;
        } else if (t.type == Tok::Name && peek(1).type == Tok::LParen && isNodeType(t.text)) {
            // Two tokens are taken, the type name and its '('. comment() and
            // processing-instruction() are valid syntax and both map to Test::Nothing.
            take();
            take();
            if (t.text == "node")
                step.test = Test::Node;
            else if (t.text == "text")
                step.test = Test::Text;
            else
                step.test = Test::Nothing;
            // The target literal is accepted but not stored, as Test::Nothing is chosen with or
            // without it.
            if (t.text == "processing-instruction" && peek().type == Tok::Literal) take();
            expect(Tok::RParen, "')'");
        } else if (t.type == Tok::Name) {
            take();
            step.test = Test::Name;
            step.name = t.text;
        } else {
            fail(t.position, t.type == Tok::End ? "expected a node test before the end"
                                                : "expected a node test");
        }
    }

    // The caller has already seen the '['. If the text runs out, the error points back at that
    // bracket and not at the end, where there is nothing to look at.
    int32_t parsePredicate() {
        const Token& open = take();
        enter(open.position);
        int32_t expr = parseExpr();
        if (peek().type != Tok::RBracket) {
            if (peek().type == Tok::End)
                fail(open.position, "unbalanced '[': no ']' before the end");
            fail(peek().position, "expected ']'");
        }
        take();
        leave();
        return expr;
    }

    // Called only when startsFilter() is true, so the default case is a function name with '('
    // after it.
    int32_t parsePrimary() {
        const Token& t = take();
        switch (t.type) {
            case Tok::Literal: {
                ExprNode node;
                node.kind = Kind::Literal;
                node.type = ValueType::String;
                node.text = t.text;
                return add(std::move(node));
            }
            case Tok::Number: {
                ExprNode node;
                node.kind = Kind::Number;
                node.type = ValueType::Number;
                node.number = t.number;
                return add(std::move(node));
            }
            case Tok::Dollar:
                fail(t.position, "variables are not supported (no variable can be bound)");
            // Parentheses add no node of their own; the index of the inner expression is enough to
            // keep the grouping. "(1 + 2) * 3" becomes a product whose first operand is the sum.
            case Tok::LParen: {
                enter(t.position);
                int32_t inner = parseExpr();
                if (peek().type != Tok::RParen) {
                    if (peek().type == Tok::End)
                        fail(t.position, "unbalanced '(': no ')' before the end");
                    fail(peek().position, "expected ')'");
                }
                take();
                leave();
                return inner;
            }
            default:
                return parseCall(t);
        }
    }

    // Parses the complete argument list before checking the number and type of the arguments, so a
    // syntax error inside the parentheses is reported first. The name token has been taken; '(' is
    // next.
    int32_t parseCall(const Token& name) {
        const FunctionInfo* info = nullptr;
        for (const FunctionInfo& f : kFunctions)
            if (name.text == f.name) info = &f;
        if (!info) fail(name.position, "unknown function '" + name.text + "()'");
        const Token& open = take();  // '('
        enter(open.position);
        ExprNode call;
        call.kind = Kind::Call;
        call.function = info->function;
        call.type = info->result;
        // An immediate ')' means no arguments, as in "true()". After a comma another expression is
        // required, so a trailing comma is an error.
        if (peek().type != Tok::RParen) {
            for (;;) {
                call.operands.push_back(parseExpr());
                if (peek().type != Tok::Comma) break;
                take();
            }
        }
        if (peek().type != Tok::RParen) {
            if (peek().type == Tok::End)
                fail(open.position, "unbalanced '(': no ')' before the end");
            fail(peek().position, "expected ',' or ')'");
        }
        take();
        leave();
        int count = static_cast<int>(call.operands.size());
        if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs)) {
            // Gives "1", "at least 2" or "2 or 3", as in "concat() takes at least 2 arguments, not
            // 1". "or" is exact because no bounded range in kFunctions spans more than two counts.
            std::string wanted = info->minArgs == info->maxArgs ? std::to_string(info->minArgs)
                                 : info->maxArgs < 0 ? "at least " + std::to_string(info->minArgs)
                                                     : std::to_string(info->minArgs) + " or " +
                                                           std::to_string(info->maxArgs);
            fail(name.position, std::string(info->name) + "() takes " + wanted + " argument" +
                                    (wanted == "1" ? "" : "s") + ", not " + std::to_string(count));
        }
        // The three name functions may be called without an argument, so their type test applies
        // only when one was given. That also guarantees operands[0] exists, since count and sum
        // have passed the minimum of one.
        bool needsNodeSet =
            info->function == Function::Count || info->function == Function::Sum ||
            ((info->function == Function::LocalName || info->function == Function::NamespaceUri ||
              info->function == Function::Name) &&
             count == 1);
        if (needsNodeSet && at(call.operands[0]).type != ValueType::NodeSet)
            fail(name.position, std::string(info->name) + "() needs a node-set argument");
        return add(std::move(call));
    }

    // True when the predicate's value cannot depend on the position or size
    // of the context: a boolean or string or node-set that never asks for
    // position() or last() anywhere inside.
    bool positionFree(int32_t expr) const {
        const ExprNode& node = m_plan.nodes[static_cast<size_t>(expr)];
        // A predicate with a numeric value is compared with the position, so "[3]" depends on it
        // without calling position().
        if (node.type == ValueType::Number) return false;
        // Walks the whole subtree with its own stack. The answer leans to false: position() inside
        // a nested predicate refers to the inner context, yet it still counts, which costs a
        // rewrite but never a correct result. A nested number such as the 2 in "b[2]" is no
        // obstacle, as it selects within b only.
        std::vector<int32_t> todo{expr};
        while (!todo.empty()) {
            const ExprNode& n = m_plan.nodes[static_cast<size_t>(todo.back())];
            todo.pop_back();
            if (n.kind == Kind::Call &&
                (n.function == Function::Position || n.function == Function::Last))
                return false;
            todo.insert(todo.end(), n.operands.begin(), n.operands.end());
            // A negative index means that the path has no filter expression.
            if (n.filter >= 0) todo.push_back(n.filter);
            todo.insert(todo.end(), n.filterPredicates.begin(), n.filterPredicates.end());
            for (const Step& s : n.steps)
                todo.insert(todo.end(), s.predicates.begin(), s.predicates.end());
        }
        return true;
    }

    // Rewrites that give the same result faster: descendant-or-self::node()/
    // child::x[p] becomes descendant::x[p] when p cannot see positions; a
    // predicate @a = 'v' tests the attributes in place; a predicate that is a
    // bare child name only asks whether such a child exists.
    void optimise(ExprNode& path) {
        // "//x[@a = 'v']" starts as two steps and ends as the single step descendant::x with its
        // predicate. "//x[1]" has to keep both, because it asks for the first x under each parent,
        // while descendant::x[1] would give just the first of all.
        std::vector<Step>& steps = path.steps;
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            Step& any = steps[i];
            Step& next = steps[i + 1];
            if (any.axis != Axis::DescendantOrSelf || any.test != Test::Node ||
                !any.predicates.empty())
                continue;
            if (next.axis != Axis::Child) continue;
            bool free = true;
            for (int32_t p : next.predicates) free = free && positionFree(p);
            if (!free) continue;
            // Set before the erase, which moves the child step into slot i and makes both
            // references stale. The ++i then skips that step, which is now on the descendant axis
            // and cannot start another pair.
            next.axis = Axis::Descendant;
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // What is left of descendant-or-self::node() before a child step only
        // needs the nodes that can have children.
        for (size_t i = 0; i + 1 < steps.size(); ++i) {
            Step& any = steps[i];
            // Must follow the loop above, which looks for Test::Node and would no longer recognise
            // a step changed to Container.
            if (any.axis == Axis::DescendantOrSelf && any.test == Test::Node &&
                any.predicates.empty() && steps[i + 1].axis == Axis::Child)
                any.test = Test::Container;
        }
        for (Step& s : steps) {
            // Set only for a step that has predicates, all of them position-free; a step without
            // predicates stays false.
            s.streamed = !s.predicates.empty();
            for (int32_t p : s.predicates) s.streamed = s.streamed && positionFree(p);
        }
        auto tune = [this](int32_t predicate) {
            ExprNode& p = at(predicate);
            // Only sets a flag; the node remains a complete Path.
            if (p.kind == Kind::Path && isSimpleStep(p, Axis::Child)) p.childExists = true;
            if (p.kind == Kind::Chain && p.ops.size() == 1 && p.ops[0] == Op::Eq) {
                int32_t a = p.operands[0], b = p.operands[1];
                // Puts the attribute first, so that "'v' = @a" is handled like "@a = 'v'".
                if (at(a).kind == Kind::Literal) std::swap(a, b);
                if (at(a).kind == Kind::Path && isSimpleStep(at(a), Axis::Attribute) &&
                    at(b).kind == Kind::Literal) {
                    // p is changed in place, so the predicate's index in its step stays right.
                    // Name and value are copied, and the two operand nodes stay in the plan
                    // because removing them would shift the indices of later nodes.
                    std::string name = at(a).steps[0].name, value = at(b).text;
                    p.kind = Kind::AttrEquals;
                    p.text = std::move(name);
                    p.text2 = std::move(value);
                }
            }
        };
        for (Step& s : steps)
            for (int32_t p : s.predicates) tune(p);
        for (int32_t p : path.filterPredicates) tune(p);
    }

    // Accepts a relative path of exactly one named step, without a filter or predicates. "@*",
    // "a/b" and "b[1]" all fail and keep their general form.
    static bool isSimpleStep(const ExprNode& p, Axis axis) {
        return !p.absolute && p.filter < 0 && p.steps.size() == 1 && p.steps[0].axis == axis &&
               p.steps[0].test == Test::Name && p.steps[0].predicates.empty();
    }

    std::vector<Token>& m_tokens;
    Plan& m_plan;
    // Index of the next token to read; it stops at End.
    size_t m_pos = 0;
    // Number of parentheses, predicates and calls open at the moment, so 0 means that a closing
    // bracket has no opener.
    int m_depth = 0;
};

}  // namespace

// Defaulted here because xpath_plan.h is included, so Plan is a complete type that can be
// destroyed.
Expression::~Expression() = default;

// Lexes the whole text, then parses the tokens into a new plan. On failure it returns null with
// error filled in by whichever stage stopped; on success error is left untouched. The half-built
// plan of a failed parse is freed by its unique_ptr.
std::unique_ptr<Expression> Expression::compile(std::string_view text, CompileError& error) {
    std::vector<Token> tokens;
    if (!Lexer(text).run(tokens, error)) return nullptr;
    auto plan = std::make_unique<Plan>();
    try {
        Parser parser(tokens, *plan);
        plan->top = parser.parseAll();
    } catch (Failure& f) {
        error = std::move(f.error);
        return nullptr;
    }
    std::unique_ptr<Expression> expr(new Expression());
    // Stores a copy, so the caller's text need not outlive the call.
    expr->m_text.assign(text.data(), text.size());
    expr->m_plan = std::move(plan);
    return expr;
}

}  // namespace xpath
