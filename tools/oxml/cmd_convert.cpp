// oxml convert [--autofix] FILE --to CHARSET: loads FILE ("-" for standard
// input), converts its text from the encoding its declaration names into
// CHARSET (ConvertToEncoding) and writes the document's bytes as the
// component saves them: the converted bytes, not re-encoded for the terminal.
#include <string>

#include "com_text.h"
#include "commands.h"
#include "document_loader.h"
#include "serialized_xml.h"

namespace {
int runConvert(const std::vector<std::string>& args);

const Command kConvert = {"convert", "convert [--autofix] FILE --to CHARSET",
                          "load FILE (- for standard input), convert its text to CHARSET and write "
                          "the converted bytes",
                          runConvert};
const RegisterCommand registered(kConvert);

struct ConvertOptions {
    std::string file, charset;
    bool autoFix = false;
};

std::string parseConvert(const std::vector<std::string>& args, ConvertOptions& options) {
    bool operandsOnly = false;
    bool haveCharset = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg == "-" || arg.compare(0, 2, "--") != 0) {
            if (!options.file.empty()) return "convert takes one FILE";
            options.file = arg;
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == "--autofix") {
            options.autoFix = true;
        } else if (arg == "--to") {
            if (i + 1 >= args.size()) return "--to needs a CHARSET";
            options.charset = args[++i];
            haveCharset = true;
        } else {
            return "unknown option " + arg;
        }
    }
    if (options.file.empty()) return "convert needs a FILE";
    if (!haveCharset) return "convert needs --to CHARSET";
    return "";
}

int runConvert(const std::vector<std::string>& args) {
    ConvertOptions options;
    std::string error = parseConvert(args, options);
    if (!error.empty()) return usageError(kConvert, error);
    LoadRequest request;
    request.source = options.file;
    request.autoFix = options.autoFix;
    NodeHandle document = loadDocument(request);
    if (!document) return 1;

    LONG success = 0;
    HRESULT hr = document->ConvertToEncoding(ComText(options.charset), &success);
    if (FAILED(hr) || !success) {
        printLog(document.get(), "the conversion failed");
        return 1;
    }
    // GetXml would turn the converted bytes into a COM string; the
    // serializer's bytes are what SaveXml writes.
    return printSerialized(document.get()) ? 0 : 1;
}
}  // namespace
