// oxml select FILE XPATH [--count] [--first]: loads FILE ("-" for standard
// input) and evaluates the XPath 1.0 expression with the document's root
// element as the context node. A node-set prints each node in document
// order: an element as the component writes it, an attribute as
// name="value" and a text node as its text, each of those two on a line of
// its own. --count prints the number of nodes instead, --first only the
// first node. A number, string or boolean prints its XPath string value and
// a newline. Exit code 1 when the node-set is empty (as grep does), 2 for a
// malformed expression, shown with a mark under the place it goes wrong.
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

// True when bytes are valid UTF-8 without a NUL: then a COM string carries
// them unchanged.
bool plainUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (extra == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        // Overlong three- and four-byte forms, surrogates and code points past U+10FFFF.
        if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0) ||
            (c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90))
            return false;
        i += extra + 1;
    }
    return true;
}

// How elements print: each as SaveXml writes it (exact for any bytes, but a
// file write per element), or as GetXml gives it, which is the same text
// when the whole document is plain UTF-8 and far cheaper for many elements.
struct ElementWriter {
    bool throughText = false;
};

// One item of a node list, as it prints.
bool printItem(IOrvalexXmlNodeList* list, LONG index, OutputFile& out, const ElementWriter& how) {
    VARIANT item;
    VariantInit(&item);
    if (FAILED(list->Item(index, &item))) return false;
    bool ok = true;
    if (item.vt == VT_DISPATCH && item.pdispVal) {
        IOrvalexXml* node = nullptr;
        if (SUCCEEDED(
                item.pdispVal->QueryInterface(IID_IOrvalexXml, reinterpret_cast<void**>(&node)))) {
            if (how.throughText) {
                BSTR xml = nullptr;
                ok = SUCCEEDED(node->GetXml(&xml)) && out.write(takeText(xml));
            } else {
                ok = writeSerialized(node, out);
            }
            node->Release();
        }
    } else if (item.vt == VT_BSTR) {
        BSTR name = nullptr;
        list->ItemName(index, &name);
        std::string itemName = takeText(name);
        std::string value = textOf(item.bstrVal);
        if (itemName == "#text") {
            ok = out.write(value + "\n");
        } else {
            // The value as it would stand in the start tag.
            std::string escaped;
            for (char c : value) {
                if (c == '&')
                    escaped += "&amp;";
                else if (c == '<')
                    escaped += "&lt;";
                else if (c == '"')
                    escaped += "&quot;";
                else
                    escaped += c;
            }
            ok = out.write(itemName + "=\"" + escaped + "\"\n");
        }
    }
    VariantClear(&item);
    return ok;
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
            ElementWriter how;
            std::string whole;
            if (shown > 64 && serializedXml(document.get(), whole))
                how.throughText = plainUtf8(whole);
            whole = std::string();
            for (LONG i = 0; i < shown && written; ++i) written = printItem(list, i, out, how);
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
