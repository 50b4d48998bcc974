// oxml get-binary FILE --tag T --out DATA [--unzip] [--decrypt
// [--password-file F]]: loads FILE ("-" for standard input) and writes to
// the file DATA the bytes that put-binary stored in the first element
// tagged T in breadth-first order (GetBinaryContent: base64 decoded, then
// decrypted with --decrypt, then inflated with --unzip). Name the steps
// put-binary applied: nothing in the stored text records them. A wrong
// password is not detected as such; with --unzip it usually makes the
// inflate fail. DATA is written only when every step succeeded.
#include <oleauto.h>

#include <filesystem>
#include <string>

#include "binary_file.h"
#include "commands.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runGetBinary(const std::vector<std::string>& args);

const Command kGetBinary = {
    "get-binary", "get-binary FILE --tag T --out DATA [--unzip] [--decrypt [--password-file F]]",
    "write to DATA the bytes that put-binary stored in the first element tagged T (--decrypt: "
    "with the password, read from F or standard input; --unzip: inflate)",
    runGetBinary};
const RegisterCommand registered(kGetBinary);

std::string checkGetBinary(const OptionValues& line) {
    const std::string* data = line.value("--out");
    if (!data) return "get-binary needs --out DATA";
    if (*data == "-") return "--out needs a file name";
    std::error_code ignored;
    if (std::filesystem::equivalent(*data, line.operands().front(), ignored))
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
    if (!loadTaggedElement(line, target)) return 1;
    PasswordBstr password;
    bool decrypt = line.has("--decrypt");
    if (decrypt && !readPasswordText(line.value("--password-file"), password)) return 1;
    VARIANT bytes;
    VariantInit(&bytes);
    HRESULT hr = target.element->GetBinaryContent(line.has("--unzip") ? 1 : 0, decrypt ? 1 : 0,
                                                  password.get(), &bytes);
    if (FAILED(hr)) {
        printLog(target.element.get(), "the content could not be read");
        return 1;
    }
    bool written = writeByteArrayToFile(bytes, *line.value("--out"));
    VariantClear(&bytes);
    return written ? 0 : 1;
}
}  // namespace
