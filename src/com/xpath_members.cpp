// The members of IOrvalexXml2: XPath 1.0 over the held node's tree, with the
// held node as the context node. Each compiles its expression, evaluates it
// and follows the call protocol (com/member_call.h); a malformed expression
// fails with the error "XPath syntax error" and data entries for the
// position (the 1-based character at which the expression goes wrong), the
// reason and the expression; an expression that fails while it runs (a
// function given a value it cannot take) fails with "XPath evaluation
// error".
#include <string>

#include "com/c_orvalex_xml.h"
#include "com/c_orvalex_xml_node_list.h"
#include "xml/tree_node.h"
#include "xpath/xpath_expression.h"

namespace {
using member_text::kNullParameter;
using member_text::kUnexpected;
constexpr const char* kNotANodeSet = "The XPath expression does not select nodes";

// The 1-based character position of a byte offset into UTF-8 text.
int32_t characterPosition(const std::string& text, int32_t offset) {
    int32_t position = 1;
    for (int32_t i = 0; i < offset && i < static_cast<int32_t>(text.size()); ++i)
        if ((static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80) ++position;
    return position;
}
}  // namespace

bool COrvalexXml::runXPath(MemberCall& call, BSTR text, xpath::Value& out) {
    Logger& log = call.log();
    StringBuffer expression(text);
    std::string source(expression.getString(), static_cast<size_t>(expression.getSize()));
    xpath::CompileError error;
    auto compiled = xpath::Expression::compile(source, error);
    if (!compiled) {
        log.logError("XPath syntax error");
        log.logDataInt("position", characterPosition(source, error.position));
        log.logData("reason", error.message.c_str());
        log.logData("expression", source.c_str());
        return false;
    }
    std::string message;
    if (!compiled->evaluate(m_node, out, message)) {
        log.logError("XPath evaluation error");
        log.logData("reason", message.c_str());
        log.logData("expression", source.c_str());
        return false;
    }
    return true;
}

HRESULT COrvalexXml::SelectNodes(BSTR xpath, IOrvalexXmlNodeList** nodes) {
    return memberCall("SelectNodes").run([&](MemberCall& call) {
        if (!nodes) return call.failQuietly(kNullParameter);
        *nodes = nullptr;
        xpath::Value value;
        if (!runXPath(call, xpath, value)) return call.finish(false);
        if (value.type != xpath::ValueType::NodeSet) return call.fail(kNotANodeSet);
        *nodes = COrvalexXmlNodeList::create(m_node->root(), std::move(value.nodes));
        if (!*nodes) return call.failQuietly(kUnexpected);
        return call.finish(true);
    });
}

HRESULT COrvalexXml::SelectSingleNode(BSTR xpath, VARIANT* node) {
    return memberCall("SelectSingleNode").run([&](MemberCall& call) {
        if (!node) return call.failQuietly(kNullParameter);
        VariantInit(node);
        xpath::Value value;
        if (!runXPath(call, xpath, value)) return call.finish(false);
        if (value.type != xpath::ValueType::NodeSet) return call.fail(kNotANodeSet);
        if (value.nodes.empty()) {
            node->vt = VT_DISPATCH;  // Nothing
            node->pdispVal = nullptr;
            return call.finish(true);
        }
        if (FAILED(COrvalexXmlNodeList::itemOf(value.nodes.front(), node)))
            return call.failQuietly(kUnexpected);
        return call.finish(true);
    });
}

HRESULT COrvalexXml::EvaluateXPath(BSTR xpath, VARIANT* value) {
    return memberCall("EvaluateXPath").run([&](MemberCall& call) {
        if (!value) return call.failQuietly(kNullParameter);
        VariantInit(value);
        xpath::Value result;
        if (!runXPath(call, xpath, result)) return call.finish(false);
        switch (result.type) {
            case xpath::ValueType::Number:
                value->vt = VT_R8;
                value->dblVal = result.number;
                break;
            case xpath::ValueType::Boolean:
                value->vt = VT_BOOL;
                value->boolVal = result.boolean ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case xpath::ValueType::String:
                value->bstrVal =
                    StringBuffer(result.string.data(), static_cast<int32_t>(result.string.size()))
                        .toBstr();
                if (!value->bstrVal) return call.failQuietly(kUnexpected);
                value->vt = VT_BSTR;
                break;
            case xpath::ValueType::NodeSet: {
                COrvalexXmlNodeList* list =
                    COrvalexXmlNodeList::create(m_node->root(), std::move(result.nodes));
                if (!list) return call.failQuietly(kUnexpected);
                value->vt = VT_DISPATCH;
                value->pdispVal = list;
                break;
            }
        }
        return call.finish(true);
    });
}
