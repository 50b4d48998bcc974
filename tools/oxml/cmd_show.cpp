// oxml show [--autofix] FILE [--validate]: loads FILE ("-" for standard
// input) and writes the document back to standard output as the component
// writes XML. With --validate the document goes through the validating
// parser (well-formedness, and its DTD when it has one).
#include <oleauto.h>

#include <cstdio>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "com/c_orvalex_xml.h"
#include "command_line.h"
#include "commands.h"
#include "document_loader.h"
#include "text/string_buffer.h"

namespace {
int runShow(const std::vector<std::string>& args);

const Command kShow = {"show", "show [--autofix] FILE [--validate]",
                       "load FILE (- for standard input), write it back as XML (--autofix: drop "
                       "control characters first; --validate: load with the validating parser)",
                       runShow};
const RegisterCommand registered(kShow);

// loadDocument's work with ValidatingParser set (that parser reports no
// progress, so there is no progress bar).
NodeHandle loadValidated(const LoadRequest& request) {
    NodeHandle node(COrvalexXml::create());
    if (!node) {
        std::fprintf(stderr, "oxml: cannot create a node object\n");
        return NodeHandle();
    }
    node->put_AutoFix(request.autoFix ? 1 : 0);
    node->put_ValidatingParser(1);
    LONG success = 0;
    if (request.source == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        std::string bytes;
        char chunk[1 << 16];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.append(chunk, n);
        if (std::ferror(stdin)) {
            std::fprintf(stderr, "oxml: cannot read standard input\n");
            return NodeHandle();
        }
        BSTR text = StringBuffer(bytes.data(), static_cast<int32_t>(bytes.size())).toBstr();
        node->LoadXml(text, &success);
        SysFreeString(text);
    } else {
        BSTR name = StringBuffer(request.source.c_str()).toBstr();
        node->LoadXmlFile(name, &success);
        SysFreeString(name);
    }
    if (!success) {
        std::string what = request.source == "-" ? "standard input" : request.source;
        printLog(node.get(), what + ": the document is not valid");
        return NodeHandle();
    }
    return node;
}

int runShow(const std::vector<std::string>& args) {
    CommandLine line;
    if (!line.parse(args, {"--autofix", "--validate"})) return usageError(kShow, line.error());
    if (line.operands().size() != 1) return usageError(kShow, "show needs exactly one FILE");
    LoadRequest request;
    request.source = line.operands().front();
    request.autoFix = line.has("--autofix");
    NodeHandle node = line.has("--validate") ? loadValidated(request) : loadDocument(request);
    if (!node) return 1;
    return printXml(node.get()) ? 0 : 1;
}
}  // namespace
