// oxml sort FILE --by tag|content|attr:NAME [--desc]: loads FILE ("-" for
// standard input), sorts the root's children by their tag, their content or
// the value of their attribute NAME (byte order, case-sensitive, not
// numeric; a missing value sorts as empty), and writes the document.
#include <oleauto.h>

#include <string>

#include "com_text.h"
#include "commands.h"
#include "document_loader.h"

namespace {
int runSort(const std::vector<std::string>& args);

const Command kSort = {
    "sort", "sort FILE --by tag|content|attr:NAME [--desc]",
    "sort the root's children by tag, content or attribute NAME (--desc: descending) "
    "and write the document",
    runSort};
const RegisterCommand registered(kSort);

struct SortOptions {
    std::string file, by;
    bool descending = false;
};

std::string parseSort(const std::vector<std::string>& args, SortOptions& options) {
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg == "-" || arg.compare(0, 2, "--") != 0) {
            if (!options.file.empty()) return "sort takes one FILE";
            options.file = arg;
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == "--desc") {
            options.descending = true;
        } else if (arg == "--by") {
            if (i + 1 >= args.size()) return "--by needs tag, content or attr:NAME";
            options.by = args[++i];
        } else {
            return "unknown option " + arg;
        }
    }
    if (options.file.empty()) return "sort needs a FILE";
    if (options.by != "tag" && options.by != "content" &&
        (options.by.compare(0, 5, "attr:") != 0 || options.by.size() == 5))
        return "--by needs tag, content or attr:NAME";
    return "";
}

int runSort(const std::vector<std::string>& args) {
    SortOptions options;
    std::string error = parseSort(args, options);
    if (!error.empty()) return usageError(kSort, error);
    LoadRequest request;
    request.source = options.file;
    NodeHandle document = loadDocument(request);
    if (!document) return 1;

    LONG ascending = options.descending ? 0 : 1;
    HRESULT hr;
    if (options.by == "tag") {
        hr = document->SortByTag(ascending);
    } else if (options.by == "content") {
        hr = document->SortByContent(ascending);
    } else {
        hr = document->SortByAttribute(ComText(options.by.substr(5)), ascending);
    }
    if (FAILED(hr)) {
        printLog(document.get(), "the sort failed");
        return 1;
    }
    return printXml(document.get()) ? 0 : 1;
}
}  // namespace
