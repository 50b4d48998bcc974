// oxml convert [--autofix] FILE --to CHARSET: loads FILE ("-" for standard
// input), converts its text from the encoding its declaration names into
// CHARSET (ConvertToEncoding) and writes the document's bytes as SaveXml
// writes them: the converted bytes, not re-encoded for the terminal. The
// member takes a name it does not know, writes it into the declaration and
// reports success; here an unknown CHARSET is a usage error found before
// anything is converted.
#include <string>

#include "com_text.h"
#include "commands.h"
#include "component.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "serialized_xml.h"

namespace {
int runConvert(const std::vector<std::string>& args);

const Command kConvert = {"convert", runConvert};
const RegisterCommand registered(kConvert);

// Whether the component converts to charset: a one-element document is
// converted and its log read. False with known unset when no node object
// could be made.
bool knownCharset(const std::string& charset, bool& known) {
    NodeHandle probe(newNodeObject());
    if (!probe) return false;
    LONG success = 0;
    probe->LoadXml(ComText("<a/>"), &success);
    probe->ConvertToEncoding(ComText(charset), &success);
    known = true;
    for (const std::string& error : loggedErrors(probe.get()))
        if (error.find("TO Charset") != std::string::npos) known = false;
    return true;
}

int runConvert(const std::vector<std::string>& args) {
    OptionValues line;
    if (!line.parse(args, {"--autofix"}, {"--to"})) return usageError(kConvert, line.error());
    if (line.operands().size() != 1) return usageError(kConvert, "convert needs exactly one FILE");
    const std::string* charset = line.value("--to");
    if (!charset) return usageError(kConvert, "convert needs --to CHARSET");
    bool known = false;
    if (!knownCharset(*charset, known)) return kExitFailure;
    if (!known)
        return usageError(kConvert, "unknown charset '" + *charset +
                                        "' (charset names as IANA registers them, for example "
                                        "utf-8, iso-8859-1, windows-1252, shift_jis, euc-jp, "
                                        "koi8-r)");
    LoadRequest request;
    request.source = line.operands().front();
    request.autoFix = line.has("--autofix");
    NodeHandle document = loadDocument(request);
    if (!document) return kExitFailure;
    const std::string label = sourceLabel(request.source);
    LONG success = 0;
    HRESULT hr = document->ConvertToEncoding(ComText(*charset), &success);
    if (FAILED(hr) || !success) {
        reportFailure(document.get(), label, "the conversion failed");
        return kExitFailure;
    }
    reportWarnings(document.get(), label);
    return writeDocument(document.get(), line.output()) ? kExitSuccess : kExitFailure;
}
}  // namespace
