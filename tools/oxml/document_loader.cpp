#include "document_loader.h"

#include <oleauto.h>

#include <cstdio>
#include <filesystem>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "com_text.h"
#include "component.h"
#include "event_connection.h"
#include "progress_bar.h"

namespace {
void setBinary(FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

// All of standard input; false on a read error.
bool readStandardInput(std::string& bytes) {
    setBinary(stdin);
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) bytes.append(chunk, n);
    return !std::ferror(stdin);
}

int64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

// Runs load while a progress bar (when wanted) hears the object's events.
// The validating parser reports no progress, so it gets no bar.
template <class Load>
void withProgress(IOrvalexXml* node, bool validating, int64_t inputBytes, const std::string& label,
                  Load load) {
    if (validating || !ProgressBar::wanted(inputBytes)) {
        load();
        return;
    }
    ProgressBar bar("Loading " + label);
    EventConnection connection(node, &bar);
    load();
}
}  // namespace

void printLog(IOrvalexXml* node, const std::string& fallback) {
    BSTR text = nullptr;
    node->get_ErrorLogText(&text);
    std::string bytes = takeText(text);
    if (bytes.empty()) {
        std::fprintf(stderr, "oxml: %s\n", fallback.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    if (bytes.back() != '\n') std::fputc('\n', stderr);
}

NodeHandle loadDocument(const LoadRequest& request) {
    NodeHandle node(newNodeObject());
    if (!node) return NodeHandle();
    node->put_AutoFix(request.autoFix ? 1 : 0);
    if (request.validating) node->put_ValidatingParser(1);

    LONG success = 0;
    if (request.source == "-") {
        std::string bytes;
        if (!readStandardInput(bytes)) {
            std::fprintf(stderr, "oxml: cannot read standard input\n");
            return NodeHandle();
        }
        ComText text(bytes);
        withProgress(node.get(), request.validating, static_cast<int64_t>(bytes.size()),
                     "standard input", [&] { node->LoadXml(text, &success); });
    } else {
        ComText name(request.source);
        withProgress(node.get(), request.validating, fileSize(request.source), request.source,
                     [&] { node->LoadXmlFile(name, &success); });
    }
    if (!success) {
        std::string what = request.source == "-" ? "standard input" : request.source;
        printLog(node.get(), what + (request.validating ? ": the document is not valid"
                                                        : ": no XML element could be read"));
        return NodeHandle();
    }
    return node;
}

bool printXml(IOrvalexXml* node) {
    BSTR xml = nullptr;
    if (FAILED(node->GetXml(&xml))) {
        printLog(node, "cannot write the document as XML");
        return false;
    }
    std::string bytes = takeText(xml);
    setBinary(stdout);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        std::perror("oxml: standard output");
        return false;
    }
    return true;
}
