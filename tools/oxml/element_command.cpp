/*
 * Carries a command on one element through its common steps: parseElementCommand checks the
 * arguments into an OptionValues, loadTaggedElement uses them to fill a TaggedElement, and
 * finishElementCommand reports warnings and writes the document. The calls must come in that
 * order, since the later ones read the operand, and the second also --tag, without checking that
 * they are there.
 */
#include "element_command.h"

#include "com_text.h"
#include "diagnostics.h"
#include "document_loader.h"

std::string parseElementCommand(const std::string& name, const std::vector<std::string>& args,
                                const std::vector<const char*>& flags,
                                const std::vector<const char*>& valued, OptionValues& line) {
    std::vector<const char*> withTag = valued;
    withTag.push_back("--tag");
    if (!line.parse(args, flags, withTag)) return line.error();
    if (line.operands().empty()) return name + " needs a FILE";
    if (line.operands().size() > 1) return name + " takes one FILE";
    const std::string* tag = line.value("--tag");
    if (!tag) return name + " needs --tag T";
    // An empty value gives npos too, so it is refused like one made of blanks only.
    if (tag->find_first_not_of(" \t\r\n") == std::string::npos) return "--tag needs a tag name";
    return "";
}

bool loadTaggedElement(const OptionValues& line, TaggedElement& target) {
    LoadRequest request;
    request.source = line.operands().front();
    target.document = loadDocument(request);
    if (!target.document) return false;
    const std::string& tag = *line.value("--tag");
    const std::string label = sourceLabel(request.source);
    IOrvalexXml* found = nullptr;
    if (FAILED(target.document->SearchForTag(nullptr, ComText(tag), &found))) {
        reportFailure(target.document.get(), label, "the search failed");
        return false;
    }
    // The handle takes over the reference that the search returned. A call that succeeds but
    // leaves found null is reported apart from one that failed.
    target.element = NodeHandle(found);
    if (!target.element) {
        reportError(label, "no element is tagged " + tag);
        return false;
    }
    return true;
}

bool finishElementCommand(const OptionValues& line, TaggedElement& target, bool secret) {
    const std::string label = sourceLabel(line.operands().front());
    reportWarnings(target.element.get(), label);
    reportWarnings(target.document.get(), label);
    return writeDocument(target.document.get(), line.output(), secret);
}
