// The compiled form of an expression: a flat array of expression nodes that
// refer to each other by index. Chains of one precedence level (a or b or c,
// 1 + 2 - 3, a | b | c) are one node with a list of operands, so a long
// chain adds no depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xpath/xpath_expression.h"

namespace xpath {

enum class Axis : uint8_t {
    Ancestor,
    AncestorOrSelf,
    Attribute,
    Child,
    Descendant,
    DescendantOrSelf,
    Following,
    FollowingSibling,
    Namespace,
    Parent,
    Preceding,
    PrecedingSibling,
    Self
};

inline bool isReverseAxis(Axis a) {
    return a == Axis::Ancestor || a == Axis::AncestorOrSelf || a == Axis::Parent ||
           a == Axis::Preceding || a == Axis::PrecedingSibling;
}

// Container is internal: the root node or an element (what can have
// children), for descendant-or-self::node() before a child step.
enum class Test : uint8_t { Name, PrefixAny, Any, Node, Text, Nothing, Container };

struct Step {
    Axis axis = Axis::Child;
    Test test = Test::Node;
    std::string name;  // Name: the name; PrefixAny: the prefix with its colon
    std::vector<int32_t> predicates;
    // Every predicate is blind to position and size: they can be tested on
    // each node as the axis gives it.
    bool streamed = false;
};

enum class Op : uint8_t { Or, And, Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Mul, Div, Mod, Union };

enum class Function : uint8_t {
    Last,
    Position,
    Count,
    Id,
    LocalName,
    NamespaceUri,
    Name,
    String,
    Concat,
    StartsWith,
    Contains,
    SubstringBefore,
    SubstringAfter,
    Substring,
    StringLength,
    NormalizeSpace,
    Translate,
    Boolean,
    Not,
    True,
    False,
    Lang,
    Number,
    Sum,
    Floor,
    Ceiling,
    Round
};

enum class Kind : uint8_t {
    Chain,       // operands joined left to right by ops
    Negate,      // operands[0] as a number, negated when negate is set
    Literal,     // text
    Number,      // number
    Call,        // function with operands as arguments
    Path,        // [filter with filterPredicates | root | context] then steps
    AttrEquals,  // @text = 'text2' (either way round): a boolean
};

struct ExprNode {
    Kind kind = Kind::Literal;
    ValueType type = ValueType::String;  // the type it always evaluates to
    std::vector<int32_t> operands;
    std::vector<Op> ops;
    bool negate = false;
    double number = 0;
    std::string text, text2;
    Function function = Function::True;
    // Path
    bool absolute = false;
    int32_t filter = -1;
    std::vector<int32_t> filterPredicates;
    std::vector<Step> steps;
    // Set on a relative one-step child::name path without predicates used as a
    // predicate: true when such a child exists.
    bool childExists = false;
};

struct Plan {
    std::vector<ExprNode> nodes;
    int32_t top = -1;
};

}  // namespace xpath
