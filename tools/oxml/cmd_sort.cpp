// oxml sort FILE --by tag|content|attr:NAME [--desc]: loads FILE ("-" for
// standard input), sorts the root's children by their tag, their content or
// the value of their attribute NAME (byte order, case-sensitive, not
// numeric; a missing value sorts as empty), and writes the document.
#include <oleauto.h>

#include <string>

#include "com_text.h"
#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "serialized_xml.h"

namespace {
int runSort(const std::vector<std::string>& args);

const Command kSort = {"sort", runSort};
const RegisterCommand registered(kSort);

std::string parseSort(const std::vector<std::string>& args, OptionValues& line) {
    if (!line.parse(args, {"--desc"}, {"--by"})) return line.error();
    if (line.operands().size() != 1) return "sort needs exactly one FILE";
    const std::string* by = line.value("--by");
    if (!by ||
        (*by != "tag" && *by != "content" && (by->compare(0, 5, "attr:") != 0 || by->size() == 5)))
        return "--by needs tag, content or attr:NAME";
    return "";
}

int runSort(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseSort(args, line);
    if (!error.empty()) return usageError(kSort, error);
    LoadRequest request;
    request.source = line.operands().front();
    NodeHandle document = loadDocument(request);
    if (!document) return kExitFailure;
    const std::string& by = *line.value("--by");
    LONG ascending = line.has("--desc") ? 0 : 1;
    HRESULT hr;
    if (by == "tag") {
        hr = document->SortByTag(ascending);
    } else if (by == "content") {
        hr = document->SortByContent(ascending);
    } else {
        hr = document->SortByAttribute(ComText(by.substr(5)), ascending);
    }
    const std::string label = sourceLabel(request.source);
    if (FAILED(hr)) {
        reportFailure(document.get(), label, "the sort failed");
        return kExitFailure;
    }
    reportWarnings(document.get(), label);
    return writeDocument(document.get(), line.output()) ? kExitSuccess : kExitFailure;
}
}  // namespace
