// oxml decrypt FILE --tag T [--password-file F]: loads FILE ("-" for
// standard input), decrypts the content that encrypt stored in the first
// element tagged T in breadth-first order (DecryptNode) and writes the
// document. A wrong password is not detected: the content becomes whatever
// the decryption gives. The password is read as for encrypt.
#include <string>

#include "commands.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runDecrypt(const std::vector<std::string>& args);

const Command kDecrypt = {
    "decrypt", "decrypt FILE --tag T [--password-file F]",
    "decrypt what encrypt stored in the first element tagged T with the password (read as for "
    "encrypt; a wrong one is not detected) and write the document",
    runDecrypt};
const RegisterCommand registered(kDecrypt);

int runDecrypt(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("decrypt", args, {}, {"--password-file"}, line);
    if (error.empty())
        error =
            passwordSourceProblem(line.value("--password-file"), line.operands().front(), true, "");
    if (!error.empty()) return usageError(kDecrypt, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return 1;
    PasswordBstr password;
    if (!readPasswordText(line.value("--password-file"), password)) return 1;
    if (FAILED(target.element->DecryptNode(password.get()))) {
        printLog(target.element.get(), "the decryption failed");
        return 1;
    }
    return printSerialized(target.document.get()) ? 0 : 1;
}
}  // namespace
