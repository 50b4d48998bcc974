// oxml show [--autofix] FILE [--validate]: loads FILE ("-" for standard
// input) and writes the document back to standard output as the component
// writes XML. With --validate the document goes through the validating
// parser (well-formedness, and its DTD when it has one).
#include <string>

#include "command_line.h"
#include "commands.h"
#include "document_loader.h"

namespace {
int runShow(const std::vector<std::string>& args);

const Command kShow = {"show", "show [--autofix] FILE [--validate]",
                       "load FILE (- for standard input), write it back as XML (--autofix: drop "
                       "control characters first; --validate: load with the validating parser)",
                       runShow};
const RegisterCommand registered(kShow);

int runShow(const std::vector<std::string>& args) {
    CommandLine line;
    if (!line.parse(args, {"--autofix", "--validate"})) return usageError(kShow, line.error());
    if (line.operands().size() != 1) return usageError(kShow, "show needs exactly one FILE");
    LoadRequest request;
    request.source = line.operands().front();
    request.autoFix = line.has("--autofix");
    request.validating = line.has("--validate");
    NodeHandle node = loadDocument(request);
    if (!node) return 1;
    return printXml(node.get()) ? 0 : 1;
}
}  // namespace
