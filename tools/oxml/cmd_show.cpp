// oxml show [--autofix] [--validate] FILE: loads FILE ("-" for standard
// input) and writes the document back exactly as SaveXml writes it. With
// --validate the document goes through the validating parser
// (well-formedness, and its DTD when it has one).
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "serialized_xml.h"

namespace {
int runShow(const std::vector<std::string>& args);

const Command kShow = {"show", runShow};
const RegisterCommand registered(kShow);

int runShow(const std::vector<std::string>& args) {
    OptionValues line;
    if (!line.parse(args, {"--autofix", "--validate"}, {})) return usageError(kShow, line.error());
    if (line.operands().size() != 1) return usageError(kShow, "show needs exactly one FILE");
    LoadRequest request;
    request.source = line.operands().front();
    request.autoFix = line.has("--autofix");
    request.validating = line.has("--validate");
    NodeHandle node = loadDocument(request);
    if (!node) return kExitFailure;
    return writeDocument(node.get(), line.output()) ? kExitSuccess : kExitFailure;
}
}  // namespace
