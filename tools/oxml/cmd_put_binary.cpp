// oxml put-binary FILE --tag T --in DATA [--zip] [--encrypt
// [--password-file F]]: stores the bytes of the file DATA ("-" for standard
// input) as the content of the first element tagged T in breadth-first
// order (SetBinaryContent: deflated with --zip, then encrypted with
// --encrypt, then base64 in 72-character lines) and writes the document.
// get-binary with the same steps gives the bytes back.
#include <oleauto.h>

#include <string>

#include "binary_file.h"
#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runPutBinary(const std::vector<std::string>& args);

const Command kPutBinary = {"put-binary", runPutBinary};
const RegisterCommand registered(kPutBinary);

std::string checkPutBinary(const OptionValues& line) {
    const std::string* data = line.value("--in");
    if (!data) return "put-binary needs --in DATA";
    if (*data == "-" && line.operands().front() == "-")
        return "standard input cannot be both FILE and DATA";
    if (*data == "-" && line.has("--encrypt") && !line.value("--password-file"))
        return "the password is read from standard input, so DATA cannot be - (use "
               "--password-file)";
    return passwordSourceProblem(line.value("--password-file"), line.operands().front(),
                                 line.has("--encrypt"), "--encrypt");
}

int runPutBinary(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("put-binary", args, {"--zip", "--encrypt"},
                                            {"--in", "--password-file"}, line);
    if (error.empty()) error = checkPutBinary(line);
    if (!error.empty()) return usageError(kPutBinary, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    VARIANT bytes;
    if (!readFileAsByteArray(*line.value("--in"), bytes)) return kExitFailure;
    PasswordBstr password;
    bool encrypt = line.has("--encrypt");
    HRESULT hr = E_FAIL;
    if (!encrypt || readPasswordText(line.value("--password-file"), password)) {
        hr = target.element->SetBinaryContent(line.has("--zip") ? 1 : 0, encrypt ? 1 : 0,
                                              password.get(), bytes);
        if (FAILED(hr))
            reportFailure(target.element.get(), sourceLabel(line.operands().front()),
                          "the content could not be stored");
    }
    VariantClear(&bytes);
    if (FAILED(hr)) return kExitFailure;
    return finishElementCommand(line, target) ? kExitSuccess : kExitFailure;
}
}  // namespace
