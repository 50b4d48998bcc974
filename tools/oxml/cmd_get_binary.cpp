// oxml get-binary FILE --tag T --out DATA [--unzip] [--decrypt
// [--password-file F]]: writes to the file DATA ("-" for standard output;
// -o is the same option) the bytes that put-binary stored in the first
// element tagged T in breadth-first order (GetBinaryContent: base64
// decoded, then decrypted with --decrypt, then inflated with --unzip). Name
// the steps put-binary applied: nothing in the stored text records them. A
// wrong password is not detected as such; with --unzip it usually makes the
// inflate fail. DATA is replaced atomically and only when every step
// succeeded; decrypted bytes get mode 0600 in a new file.
#include <oleauto.h>

#include <filesystem>
#include <string>

#include "binary_file.h"
#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runGetBinary(const std::vector<std::string>& args);

const Command kGetBinary = {"get-binary", runGetBinary};
const RegisterCommand registered(kGetBinary);

// DATA from --out or -o/--output, which name the same thing.
std::string dataPath(const OptionValues& line) {
    const std::string* out = line.value("--out");
    return out ? *out : line.output();
}

std::string checkGetBinary(const OptionValues& line) {
    if (line.value("--out") && line.value("--output")) return "--out and -o name the same file";
    if (!line.value("--out") && !line.value("--output")) return "get-binary needs --out DATA";
    std::error_code ignored;
    if (dataPath(line) != "-" &&
        std::filesystem::equivalent(dataPath(line), line.operands().front(), ignored))
        return "--out names FILE itself, which would be overwritten";
    return passwordSourceProblem(line.value("--password-file"), line.operands().front(),
                                 line.has("--decrypt"), "--decrypt");
}

int runGetBinary(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("get-binary", args, {"--unzip", "--decrypt"},
                                            {"--out", "--password-file"}, line);
    if (error.empty()) error = checkGetBinary(line);
    if (!error.empty()) return usageError(kGetBinary, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    PasswordBstr password;
    bool decrypt = line.has("--decrypt");
    if (decrypt && !readPasswordText(line.value("--password-file"), password)) return kExitFailure;
    VARIANT bytes;
    VariantInit(&bytes);
    HRESULT hr = target.element->GetBinaryContent(line.has("--unzip") ? 1 : 0, decrypt ? 1 : 0,
                                                  password.get(), &bytes);
    if (FAILED(hr)) {
        reportFailure(target.element.get(), sourceLabel(line.operands().front()),
                      "the content could not be read");
        return kExitFailure;
    }
    reportWarnings(target.element.get(), sourceLabel(line.operands().front()));
    bool written = writeByteArrayToFile(bytes, dataPath(line), decrypt);
    VariantClear(&bytes);
    return written ? kExitSuccess : kExitFailure;
}
}  // namespace
