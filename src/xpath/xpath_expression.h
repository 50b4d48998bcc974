// XPath 1.0 over a TreeNode tree (xpath_node.h says what the nodes are).
//
// Expression::compile turns the text into a plan once; evaluate runs it
// against any context node as many times as wanted, from any number of
// threads at once (a plan is never changed by evaluation).
//
// The parser is recursive descent with a depth limit: more than kMaxDepth
// nested parentheses, predicates or function calls are refused with a
// syntax error (long flat chains such as 1+1+...+1 or a/b/c/... have no
// limit: they are kept as lists). Evaluation recurses only along that
// bounded nesting, never along the document.
//
// What this engine has no use for: variables ($name is a syntax error, as
// there is no way to bind one), the namespace axis (always empty: namespace
// declarations stay attributes of the tree and are not shown as attributes
// either), comment() and processing-instruction() (the parser keeps neither
// as nodes), id() (no attribute is declared of type ID: always empty).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "xpath/xpath_node.h"

class TreeNode;

namespace xpath {

constexpr int kMaxDepth = 128;

enum class ValueType : uint8_t { NodeSet, Boolean, Number, String };

// A result: a node-set in document order without duplicates, or one of the
// three scalar types.
struct Value {
    ValueType type = ValueType::NodeSet;
    bool boolean = false;
    double number = 0;
    std::string string;
    NodeVector nodes;

    void setBoolean(bool b) {
        type = ValueType::Boolean;
        boolean = b;
    }
    void setNumber(double n) {
        type = ValueType::Number;
        number = n;
    }
    void setString(std::string_view s) {
        type = ValueType::String;
        string.assign(s.data(), s.size());
    }
    void setNodeSet() {
        type = ValueType::NodeSet;
        nodes.clear();
    }
};

// XPath's conversions of a value.
bool toBoolean(const Value& v);
double toNumber(const Value& v);
std::string toString(const Value& v);

struct CompileError {
    int32_t position = 0;  // byte offset into the expression
    std::string message;
};

struct Plan;

class Expression {
  public:
    ~Expression();
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // The plan, or null with error filled in.
    static std::unique_ptr<Expression> compile(std::string_view text, CompileError& error);
    // Runs the plan with context as the context node (position 1 of 1). False
    // with error set when the expression fails at run time (a function or
    // operator given a value it cannot take).
    bool evaluate(const TreeNode* context, Value& out, std::string& error) const;
    bool evaluate(const Node& context, Value& out, std::string& error) const;
    const std::string& text() const { return m_text; }

  private:
    Expression() = default;
    std::string m_text;
    std::unique_ptr<Plan> m_plan;
};

}  // namespace xpath
