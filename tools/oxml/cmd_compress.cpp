// oxml compress FILE --tag T [--subtree]: loads FILE ("-" for standard
// input), compresses the content of the first element tagged T in
// breadth-first order (CompressNode), or with --subtree the element with its
// attributes, content and children as XML text (CompressSubtree), and
// writes the document. The stored text is base64 of a raw deflate stream;
// oxml decompress restores it.
#include <string>

#include "commands.h"
#include "document_loader.h"
#include "element_command.h"

namespace {
int runCompress(const std::vector<std::string>& args);

const Command kCompress = {"compress", "compress FILE --tag T [--subtree]",
                           "compress the content of the first element tagged T (--subtree: the "
                           "whole element) into base64 text and write the document",
                           runCompress};
const RegisterCommand registered(kCompress);

int runCompress(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("compress", args, {"--subtree"}, {}, line);
    if (!error.empty()) return usageError(kCompress, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return 1;
    IOrvalexXml* element = target.element.get();
    HRESULT hr = line.has("--subtree") ? element->CompressSubtree() : element->CompressNode();
    if (FAILED(hr)) {
        printLog(element, "the compression failed");
        return 1;
    }
    return printSerialized(target.document.get()) ? 0 : 1;
}
}  // namespace
