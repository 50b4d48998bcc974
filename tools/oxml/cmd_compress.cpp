// oxml compress FILE --tag T [--subtree]: compresses the content of the
// first element tagged T in breadth-first order (CompressNode), or with
// --subtree the element with its attributes, content and children as XML
// text (CompressSubtree), and writes the document. The stored text is
// base64 of a raw deflate stream; oxml decompress restores it.
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"

namespace {
int runCompress(const std::vector<std::string>& args);

const Command kCompress = {"compress", runCompress};
const RegisterCommand registered(kCompress);

int runCompress(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("compress", args, {"--subtree"}, {}, line);
    if (!error.empty()) return usageError(kCompress, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    IOrvalexXml* element = target.element.get();
    HRESULT hr = line.has("--subtree") ? element->CompressSubtree() : element->CompressNode();
    if (FAILED(hr)) {
        reportFailure(element, sourceLabel(line.operands().front()), "the compression failed");
        return kExitFailure;
    }
    return finishElementCommand(line, target) ? kExitSuccess : kExitFailure;
}
}  // namespace
