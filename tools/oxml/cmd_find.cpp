// oxml find FILE --tag T [--content PATTERN] [--attr NAME=PATTERN]: loads
// FILE ("-" for standard input) and writes the XML of every element tagged T
// whose content and attribute NAME match the patterns ('*' stands for any
// run of bytes; case-sensitive), in breadth-first order. Each search resumes
// after the previous result, as a client of the component does. Exit code 1
// when nothing matches.
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "com_text.h"
#include "commands.h"
#include "document_loader.h"
#include "wildcard_match.h"

namespace {
int runFind(const std::vector<std::string>& args);

const Command kFind = {
    "find", "find FILE --tag T [--content PATTERN] [--attr NAME=PATTERN]",
    "write every element tagged T whose content and attribute match the patterns, "
    "in breadth-first order",
    runFind};
const RegisterCommand registered(kFind);

struct FindOptions {
    std::string file, tag, content, attrName, attrPattern;
    bool hasTag = false, hasContent = false, hasAttr = false;
};

// "" when args parse into options, else what is wrong.
std::string parseFind(const std::vector<std::string>& args, FindOptions& options) {
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg == "-" || arg.compare(0, 2, "--") != 0) {
            if (!options.file.empty()) return "find takes one FILE";
            options.file = arg;
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        if (arg != "--tag" && arg != "--content" && arg != "--attr") return "unknown option " + arg;
        if (i + 1 >= args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--tag") {
            options.tag = value;
            options.hasTag = true;
        } else if (arg == "--content") {
            options.content = value;
            options.hasContent = true;
        } else {
            size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0) return "--attr needs NAME=PATTERN";
            options.attrName = value.substr(0, eq);
            options.attrPattern = value.substr(eq + 1);
            options.hasAttr = true;
        }
    }
    if (options.file.empty()) return "find needs a FILE";
    if (!options.hasTag) return "find needs --tag T";
    return "";
}

bool contentMatches(IOrvalexXml* node, const std::string& pattern) {
    BSTR content = nullptr;
    node->get_Content(&content);
    return wildcardMatches(takeText(content), pattern);
}

int runFind(const std::vector<std::string>& args) {
    FindOptions options;
    std::string error = parseFind(args, options);
    if (!error.empty()) return usageError(kFind, error);
    LoadRequest request;
    request.source = options.file;
    NodeHandle document = loadDocument(request);
    if (!document) return 1;

    ComText tag(options.tag), content(options.content), attrName(options.attrName),
        attrPattern(options.attrPattern);
    NodeHandle previous;
    int matches = 0;
    for (;;) {
        IOrvalexXml* found = nullptr;
        HRESULT hr =
            options.hasAttr
                ? document->SearchForAttribute(previous.get(), tag, attrName, attrPattern, &found)
            : options.hasContent ? document->SearchForContent(previous.get(), tag, content, &found)
                                 : document->SearchForTag(previous.get(), tag, &found);
        if (FAILED(hr)) {
            printLog(document.get(), "the search failed");
            return 1;
        }
        if (!found) break;
        previous = NodeHandle(found);
        // With both patterns the attribute search leads and the content is checked here.
        if (options.hasAttr && options.hasContent && !contentMatches(found, options.content))
            continue;
        if (!printXml(found)) return 1;
        ++matches;
    }
    if (matches == 0) {
        std::fprintf(stderr, "oxml: no element matches\n");
        return 1;
    }
    return 0;
}
}  // namespace
