#include "document_loader.h"

#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "com/c_orvalex_xml.h"
#include "progress_bar.h"
#include "text/string_buffer.h"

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

// Runs load while a progress bar (when wanted) hears the object's progress.
template <class Load>
void withProgress(COrvalexXml* object, int64_t inputBytes, const std::string& label, Load load) {
    if (!ProgressBar::wanted(inputBytes)) {
        load();
        return;
    }
    ProgressBar bar("Loading " + label);
    DWORD cookie = object->percentDoneSinks().advise(&bar);
    load();
    object->percentDoneSinks().unadvise(cookie);
}
}  // namespace

void printLog(IOrvalexXml* node, const std::string& fallback) {
    BSTR text = nullptr;
    node->get_ErrorLogText(&text);
    StringBuffer bytes(text);
    SysFreeString(text);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "oxml: %s\n", fallback.c_str());
        return;
    }
    std::fwrite(bytes.getString(), 1, static_cast<size_t>(bytes.getSize()), stderr);
    if (bytes.lastChar() != '\n') std::fputc('\n', stderr);
}

NodeHandle loadDocument(const LoadRequest& request) {
    COrvalexXml* object = COrvalexXml::create();
    if (!object) {
        std::fprintf(stderr, "oxml: cannot create a node object\n");
        return NodeHandle();
    }
    NodeHandle node(object);
    node->put_AutoFix(request.autoFix ? 1 : 0);

    LONG success = 0;
    if (request.source == "-") {
        std::string bytes;
        if (!readStandardInput(bytes)) {
            std::fprintf(stderr, "oxml: cannot read standard input\n");
            return NodeHandle();
        }
        BSTR text = StringBuffer(bytes.data(), static_cast<int32_t>(bytes.size())).toBstr();
        withProgress(object, static_cast<int64_t>(bytes.size()), "standard input",
                     [&] { node->LoadXml(text, &success); });
        SysFreeString(text);
    } else {
        BSTR name = StringBuffer(request.source.c_str()).toBstr();
        withProgress(object, fileSize(request.source), request.source,
                     [&] { node->LoadXmlFile(name, &success); });
        SysFreeString(name);
    }
    if (!success) {
        std::string what = request.source == "-" ? "standard input" : request.source;
        printLog(node.get(), what + ": no XML element could be read");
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
    StringBuffer bytes(xml);
    SysFreeString(xml);
    setBinary(stdout);
    size_t size = static_cast<size_t>(bytes.getSize());
    if (std::fwrite(bytes.getString(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::perror("oxml: standard output");
        return false;
    }
    return true;
}
