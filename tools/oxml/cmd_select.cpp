// oxml select FILE XPATH [--count] [--first]: loads FILE ("-" for standard
// input) and evaluates the XPath 1.0 expression with the document's root
// element as the context node. A node-set prints each node in document
// order, in the document's own bytes: an element as the component writes
// it, an attribute as name="value" and a text node as its text, each of
// those two on a line of its own. --count prints the number of nodes
// instead, --first only the first node. A number, string or boolean prints its XPath string value
// and a newline. Exit code 1 when the node-set is empty (as grep does), 2 for a malformed
// expression, shown with a mark under the place it goes wrong.
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "com_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "output_file.h"
#include "serialized_xml.h"

namespace {
int runSelect(const std::vector<std::string>& args);

const Command kSelect = {"select", runSelect};
const RegisterCommand registered(kSelect);

// The value of a "keyword: value" line of the object's log text.
std::string logValue(const std::string& log, const std::string& keyword) {
    std::string key = keyword + ": ";
    size_t at = 0;
    while ((at = log.find(key, at)) != std::string::npos) {
        if (at == 0 || log[at - 1] == '\n' || log[at - 1] == ' ' || log[at - 1] == '\t') {
            size_t start = at + key.size();
            size_t end = log.find_first_of("\r\n", start);
            return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        at += key.size();
    }
    return "";
}

// The failure of an expression: for a syntax error the expression with a
// mark under the character at the logged position, and exit code 2.
int reportXPathFailure(IOrvalexXml* node, const std::string& label, const std::string& expression) {
    BSTR text = nullptr;
    node->get_ErrorLogText(&text);
    const std::string log = takeText(text);
    const std::string reason = logValue(log, "reason");
    printLogIfVerbose(node);
    if (log.find("XPath syntax error") == std::string::npos) {
        reportError(label, reason.empty() ? "the XPath expression failed" : reason);
        return kExitFailure;
    }
    reportError(label, "XPath syntax error" + (reason.empty() ? std::string() : ": " + reason));
    long position = std::strtol(logValue(log, "position").c_str(), nullptr, 10);
    // The mark goes under the character: count characters, not bytes, and
    // keep tabs so that the mark lines up.
    std::string mark;
    long column = 1;
    for (size_t i = 0; i < expression.size() && column < position; ++i) {
        unsigned char c = static_cast<unsigned char>(expression[i]);
        if ((c & 0xC0) == 0x80) continue;
        mark += c == '\t' ? '\t' : ' ';
        ++column;
    }
    std::fprintf(stderr, "  %s\n  %s^\n", expression.c_str(), mark.c_str());
    return kExitUsage;
}

// One item of a node list, as it prints: the document's own bytes
// (ItemBytes: an element as SaveXml writes it, an attribute as name="value",
// a text as stored), never a COM string, which would convert a document in
// another charset. Attributes and texts end with a newline.
bool printItem(IOrvalexXmlNodeList* list, LONG index, OutputFile& out, const std::string& label) {
    VARIANT item, bytes;
    VariantInit(&item);
    VariantInit(&bytes);
    const bool read =
        SUCCEEDED(list->Item(index, &item)) && SUCCEEDED(list->ItemBytes(index, &bytes));
    const bool element = item.vt == VT_DISPATCH;
    VariantClear(&item);
    if (!read) {
        VariantClear(&bytes);
        reportError(label, "cannot read selected node " + std::to_string(index + 1));
        return false;
    }
    std::string value = bytesOf(bytes);
    VariantClear(&bytes);
    if (!element) value += '\n';
    return out.write(value);
}

int runSelect(const std::vector<std::string>& args) {
    OptionValues line;
    if (!line.parse(args, {"--count", "--first"}, {})) return usageError(kSelect, line.error());
    if (line.operands().size() != 2) return usageError(kSelect, "select needs a FILE and an XPATH");
    const std::string& expression = line.operands()[1];
    LoadRequest request;
    request.source = line.operands()[0];
    NodeHandle document = loadDocument(request);
    if (!document) return kExitFailure;
    const std::string label = sourceLabel(request.source);
    IOrvalexXml2* xpath = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvalexXml2, reinterpret_cast<void**>(&xpath))) ||
        !xpath) {
        reportError(label, "the component has no XPath selection (IOrvalexXml2)");
        return kExitFailure;
    }
    NodeHandle keep(xpath);  // released with the handle

    VARIANT value;
    VariantInit(&value);
    if (FAILED(xpath->EvaluateXPath(ComText(expression), &value)))
        return reportXPathFailure(document.get(), label, expression);
    OutputFile out(line.output());
    int status = kExitSuccess;
    bool written = true;
    if (value.vt == VT_DISPATCH && value.pdispVal) {
        IOrvalexXmlNodeList* list = nullptr;
        value.pdispVal->QueryInterface(IID_IOrvalexXmlNodeList, reinterpret_cast<void**>(&list));
        LONG count = 0;
        if (list) list->get_Count(&count);
        if (line.has("--count")) {
            written = out.write(std::to_string(count) + "\n");
        } else {
            LONG shown = line.has("--first") && count > 0 ? 1 : count;
            for (LONG i = 0; i < shown && written; ++i) written = printItem(list, i, out, label);
        }
        if (list) list->Release();
        if (count == 0) status = kExitFailure;
    } else if (value.vt == VT_BSTR) {
        written = out.write(textOf(value.bstrVal) + "\n");
    } else if (value.vt == VT_BOOL) {
        written = out.write(value.boolVal ? "true\n" : "false\n");
    } else if (value.vt == VT_R8) {
        // XPath's own text of the number: string() of the same expression.
        VARIANT text;
        VariantInit(&text);
        if (FAILED(xpath->EvaluateXPath(ComText("string((" + expression + "))"), &text)) ||
            text.vt != VT_BSTR)
            return reportXPathFailure(document.get(), label, expression);
        written = out.write(textOf(text.bstrVal) + "\n");
        VariantClear(&text);
    }
    VariantClear(&value);
    reportWarnings(document.get(), label);
    if (!written || !out.commit()) return kExitFailure;
    return status;
}
}  // namespace
