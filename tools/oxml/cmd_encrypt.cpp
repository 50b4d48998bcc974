// oxml encrypt FILE --tag T [--password-file F]: loads FILE ("-" for
// standard input), encrypts the content of the first element tagged T in
// breadth-first order with the password (EncryptNode: AES-128-CBC, key MD5
// of the password, stored as base64) and writes the document. The password
// is the first line of F, or one line of standard input; never an argument.
#include <string>

#include "commands.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runEncrypt(const std::vector<std::string>& args);

const Command kEncrypt = {
    "encrypt", "encrypt FILE --tag T [--password-file F]",
    "encrypt the content of the first element tagged T and write the document; the password is "
    "the first line of F, else a line of standard input, never an argument (an empty line is "
    "the empty password, which protects nothing)",
    runEncrypt};
const RegisterCommand registered(kEncrypt);

int runEncrypt(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("encrypt", args, {}, {"--password-file"}, line);
    if (error.empty())
        error =
            passwordSourceProblem(line.value("--password-file"), line.operands().front(), true, "");
    if (!error.empty()) return usageError(kEncrypt, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return 1;
    PasswordBstr password;
    if (!readPasswordText(line.value("--password-file"), password)) return 1;
    if (FAILED(target.element->EncryptNode(password.get()))) {
        printLog(target.element.get(), "the encryption failed");
        return 1;
    }
    return printSerialized(target.document.get()) ? 0 : 1;
}
}  // namespace
