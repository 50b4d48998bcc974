// oxml encrypt FILE --tag T [--password-file F]: encrypts the content of the
// first element tagged T in breadth-first order with the password
// (EncryptNode: AES-128-CBC, key MD5 of the password, stored as base64) and
// writes the document. The password is the first line of F, or one line of
// standard input; never an argument.
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runEncrypt(const std::vector<std::string>& args);

const Command kEncrypt = {"encrypt", runEncrypt};
const RegisterCommand registered(kEncrypt);

int runEncrypt(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("encrypt", args, {}, {"--password-file"}, line);
    if (error.empty())
        error =
            passwordSourceProblem(line.value("--password-file"), line.operands().front(), true, "");
    if (!error.empty()) return usageError(kEncrypt, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    PasswordBstr password;
    if (!readPasswordText(line.value("--password-file"), password)) return kExitFailure;
    if (FAILED(target.element->EncryptNode(password.get()))) {
        reportFailure(target.element.get(), sourceLabel(line.operands().front()),
                      "the encryption failed");
        return kExitFailure;
    }
    return finishElementCommand(line, target) ? kExitSuccess : kExitFailure;
}
}  // namespace
