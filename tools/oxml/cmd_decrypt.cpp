// oxml decrypt FILE --tag T [--password-file F]: decrypts the content that
// encrypt stored in the first element tagged T in breadth-first order
// (DecryptNode) and writes the document. A wrong password is not detected:
// the content becomes whatever the decryption gives. The password is read
// as for encrypt. The decrypted document exists only in memory and in the
// output the user named (standard output, or -o FILE with mode 0600 when
// new); it is never written to any other file.
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "element_command.h"
#include "password_source.h"

namespace {
int runDecrypt(const std::vector<std::string>& args);

const Command kDecrypt = {"decrypt", runDecrypt};
const RegisterCommand registered(kDecrypt);

int runDecrypt(const std::vector<std::string>& args) {
    OptionValues line;
    std::string error = parseElementCommand("decrypt", args, {}, {"--password-file"}, line);
    if (error.empty())
        error =
            passwordSourceProblem(line.value("--password-file"), line.operands().front(), true, "");
    if (!error.empty()) return usageError(kDecrypt, error);
    TaggedElement target;
    if (!loadTaggedElement(line, target)) return kExitFailure;
    PasswordBstr password;
    if (!readPasswordText(line.value("--password-file"), password)) return kExitFailure;
    if (FAILED(target.element->DecryptNode(password.get()))) {
        reportFailure(target.element.get(), sourceLabel(line.operands().front()),
                      "the decryption failed");
        return kExitFailure;
    }
    return finishElementCommand(line, target, true) ? kExitSuccess : kExitFailure;
}
}  // namespace
