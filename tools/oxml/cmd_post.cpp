// oxml post URL FILE [--param NAME]: loads FILE ("-" for standard input),
// posts the document to URL as one form field (named NAME, "xml" unless
// given) and prints the answer parsed as XML. When the post fails, or the
// answer is not XML, the object's log goes to standard error and the exit
// code is 1.
#include <oleauto.h>

#include <string>

#include "com_text.h"
#include "commands.h"
#include "document_loader.h"

namespace {
int runPost(const std::vector<std::string>& args);

const Command kPost = {"post", "post URL FILE [--param NAME]",
                       "post the document to URL as a form field and print the parsed answer",
                       runPost};
const RegisterCommand registered(kPost);

struct PostOptions {
    std::string url, file, param;
};

std::string parsePost(const std::vector<std::string>& args, PostOptions& options) {
    std::vector<std::string> operands;
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg == "-" || arg.compare(0, 2, "--") != 0) {
            operands.push_back(arg);
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == "--param") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return "--param needs a NAME";
            options.param = args[++i];
        } else {
            return "unknown option " + arg;
        }
    }
    if (operands.size() != 2) return "post needs a URL and a FILE";
    options.url = operands[0];
    options.file = operands[1];
    return "";
}

int runPost(const std::vector<std::string>& args) {
    PostOptions options;
    std::string error = parsePost(args, options);
    if (!error.empty()) return usageError(kPost, error);
    LoadRequest request;
    request.source = options.file;
    NodeHandle document = loadDocument(request);
    if (!document) return 1;
    if (!options.param.empty()) {
        document->put_HttpParamName(ComText(options.param));
    }
    IOrvalexXml* answer = nullptr;
    HRESULT hr = document->HttpPost(ComText(options.url), &answer);
    NodeHandle response(answer);
    if (FAILED(hr) || !response) {
        printLog(document.get(), "the post failed");
        return 1;
    }
    return printXml(response.get()) ? 0 : 1;
}
}  // namespace
