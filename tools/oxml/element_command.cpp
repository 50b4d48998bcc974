#include "element_command.h"

#include <cstdio>

#include "com_text.h"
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
    if (tag->find_first_not_of(" \t\r\n") == std::string::npos) return "--tag needs a tag name";
    return "";
}

bool loadTaggedElement(const OptionValues& line, TaggedElement& target) {
    LoadRequest request;
    request.source = line.operands().front();
    target.document = loadDocument(request);
    if (!target.document) return false;
    const std::string& tag = *line.value("--tag");
    IOrvalexXml* found = nullptr;
    if (FAILED(target.document->SearchForTag(nullptr, ComText(tag), &found))) {
        printLog(target.document.get(), "the search failed");
        return false;
    }
    target.element = NodeHandle(found);
    if (!target.element) {
        std::fprintf(stderr, "oxml: no element is tagged %s\n", tag.c_str());
        return false;
    }
    return true;
}
