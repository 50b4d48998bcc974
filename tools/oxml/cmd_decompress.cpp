// oxml decompress FILE --tag T [--subtree]: restores the content of the
// first element tagged T in breadth-first order from what oxml compress
// stored (DecompressNode), or with --subtree the whole element
// (DecompressSubtree), and writes the document. The members leave an element
// that holds no compressed text as it was and say nothing; here that is an
// error (exit code 1, nothing written), so that a wrong tag or option does
// not pass unnoticed.
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"

namespace {
int runDecompress(const std::vector<std::string>& args);

const Command kDecompress = {"decompress", runDecompress};
const RegisterCommand registered(kDecompress);

int runDecompress(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("decompress", args, {"--subtree"}, {}, line);
    if (!error.empty()) return usageError(kDecompress, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    IOrvalexXml* element = target.element.get();
    const std::string label = sourceLabel(line.operands().front());
    bool subtree = line.has("--subtree");
    // The element's XML changes exactly when its content (or, with
    // --subtree, the element) does.
    std::string before, after;
    if (!serializedXml(element, before)) return kExitFailure;
    HRESULT hr = subtree ? element->DecompressSubtree() : element->DecompressNode();
    if (FAILED(hr)) {
        reportFailure(element, label, "the decompression failed");
        return kExitFailure;
    }
    if (!serializedXml(element, after)) return kExitFailure;
    if (after == before) {
        reportError(label, "the element tagged " + *line.value("--tag") + " holds no " +
                               (subtree ? "subtree" : "content") + " that compress" +
                               (subtree ? " --subtree" : "") + " stored");
        return kExitFailure;
    }
    return finishElementCommand(line, target) ? kExitSuccess : kExitFailure;
}
}  // namespace
