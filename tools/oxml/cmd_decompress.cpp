// oxml decompress FILE --tag T [--subtree]: loads FILE ("-" for standard
// input), restores the content of the first element tagged T in
// breadth-first order from what oxml compress stored (DecompressNode), or
// with --subtree the whole element (DecompressSubtree), and writes the
// document. The members leave an element that holds no compressed text as
// it was and say nothing; here that is an error (exit code 1, nothing
// written), so that a wrong tag or option does not pass unnoticed.
#include <cstdio>
#include <string>

#include "commands.h"
#include "document_loader.h"
#include "element_command.h"

namespace {
int runDecompress(const std::vector<std::string>& args);

const Command kDecompress = {"decompress", "decompress FILE --tag T [--subtree]",
                             "restore what compress stored in the first element tagged T "
                             "(--subtree: the whole element) and write the document",
                             runDecompress};
const RegisterCommand registered(kDecompress);

int runDecompress(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("decompress", args, {"--subtree"}, {}, line);
    if (!error.empty()) return usageError(kDecompress, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return 1;
    IOrvalexXml* element = target.element.get();
    bool subtree = line.has("--subtree");
    // The element's XML changes exactly when its content (or, with
    // --subtree, the element) does.
    std::string before, after;
    if (!serializedXml(element, before)) return 1;
    HRESULT hr = subtree ? element->DecompressSubtree() : element->DecompressNode();
    if (FAILED(hr)) {
        printLog(element, "the decompression failed");
        return 1;
    }
    if (!serializedXml(element, after)) return 1;
    if (after == before) {
        std::fprintf(stderr, "oxml: the element tagged %s holds no %s that compress%s stored\n",
                     line.value("--tag")->c_str(), subtree ? "subtree" : "content",
                     subtree ? " --subtree" : "");
        return 1;
    }
    return printSerialized(target.document.get()) ? 0 : 1;
}
}  // namespace
