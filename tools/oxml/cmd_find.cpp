// oxml find FILE --tag T [--content PATTERN] [--attr NAME=PATTERN]: loads
// FILE ("-" for standard input) and writes the XML of every element tagged T
// whose content and attribute NAME match the patterns ('*' stands for any
// run of bytes; case-sensitive), in breadth-first order, each as SaveXml
// writes it. Each search resumes after the previous result, as a client of
// the component does. Exit code 1 when nothing matches.
#include <oleauto.h>

#include <string>

#include "com_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "output_file.h"
#include "serialized_xml.h"
#include "wildcard_match.h"

namespace {
int runFind(const std::vector<std::string>& args);

const Command kFind = {"find", runFind};
const RegisterCommand registered(kFind);

struct AttrPattern {
    std::string name, pattern;
};

// "" when args parse, else what is wrong.
std::string parseFind(const std::vector<std::string>& args, OptionValues& line, AttrPattern& attr) {
    if (!line.parse(args, {}, {"--tag", "--content", "--attr"})) return line.error();
    if (line.operands().size() != 1) return "find needs exactly one FILE";
    if (!line.value("--tag")) return "find needs --tag T";
    if (const std::string* value = line.value("--attr")) {
        size_t eq = value->find('=');
        if (eq == std::string::npos || eq == 0) return "--attr needs NAME=PATTERN";
        attr.name = value->substr(0, eq);
        attr.pattern = value->substr(eq + 1);
    }
    return "";
}

bool contentMatches(IOrvalexXml* node, const std::string& pattern) {
    BSTR content = nullptr;
    node->get_Content(&content);
    return wildcardMatches(takeText(content), pattern);
}

int runFind(const std::vector<std::string>& args) {
    OptionValues line;
    AttrPattern attr;
    std::string error = parseFind(args, line, attr);
    if (!error.empty()) return usageError(kFind, error);
    LoadRequest request;
    request.source = line.operands().front();
    NodeHandle document = loadDocument(request);
    if (!document) return kExitFailure;
    const std::string label = sourceLabel(request.source);

    const bool hasAttr = line.has("--attr"), hasContent = line.has("--content");
    const std::string content = hasContent ? *line.value("--content") : "";
    ComText tag(*line.value("--tag")), contentPattern(content), attrName(attr.name),
        attrPattern(attr.pattern);
    OutputFile out(line.output());
    NodeHandle previous;
    int matches = 0;
    for (;;) {
        IOrvalexXml* found = nullptr;
        HRESULT hr =
            hasAttr
                ? document->SearchForAttribute(previous.get(), tag, attrName, attrPattern, &found)
            : hasContent ? document->SearchForContent(previous.get(), tag, contentPattern, &found)
                         : document->SearchForTag(previous.get(), tag, &found);
        if (FAILED(hr)) {
            reportFailure(document.get(), label, "the search failed");
            return kExitFailure;
        }
        if (!found) break;
        previous = NodeHandle(found);
        // With both patterns the attribute search leads and the content is checked here.
        if (hasAttr && hasContent && !contentMatches(found, content)) continue;
        if (!writeNodeBytes(found, out)) return kExitFailure;
        ++matches;
    }
    reportWarnings(document.get(), label);
    if (matches == 0) {
        reportError(label, "no element matches");
        return kExitFailure;
    }
    return out.commit() ? kExitSuccess : kExitFailure;
}
}  // namespace
