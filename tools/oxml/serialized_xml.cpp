#include "serialized_xml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <random>
#else
#include <stdlib.h>
#endif

#include "com_text.h"
#include "document_loader.h"

namespace {

// A new directory only this user can enter, removed with its contents when
// the object goes. The saved text may hold decrypted content.
class PrivateDirectory {
  public:
    PrivateDirectory() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) {
            m_error = ec.message();
            return;
        }
#ifdef _WIN32
        // No mkdtemp: random names, tried until one is new (the user's
        // temporary directory is the user's own).
        std::random_device random;
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            std::filesystem::path p = base / ("oxml-" + std::to_string(random()));
            if (std::filesystem::create_directory(p, ec)) m_path = p.string();
        }
        if (m_path.empty()) m_error = ec ? ec.message() : "no free name";
#else
        std::string pattern = (base / "oxml-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        else
            m_error = std::strerror(errno);
#endif
    }
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;
    ~PrivateDirectory() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }

    bool made() const {
        return !m_path.empty();
    }
    const std::string& path() const {
        return m_path;
    }
    const std::string& error() const {
        return m_error;
    }

  private:
    std::string m_path, m_error;
};

}  // namespace

bool serializedXml(IOrvalexXml* node, std::string& bytes) {
    PrivateDirectory directory;
    if (!directory.made()) {
        std::fprintf(stderr, "oxml: cannot make a temporary directory: %s\n",
                     directory.error().c_str());
        return false;
    }
    std::string file = (std::filesystem::path(directory.path()) / "document.xml").string();
    if (FAILED(node->SaveXml(ComText(file)))) {
        printLog(node, "cannot write the document as XML");
        return false;
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size >= 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    }
    if (size < 0 || !in || in.gcount() != size) {
        std::fprintf(stderr, "oxml: cannot read back the document written to %s\n", file.c_str());
        return false;
    }
    return true;
}

bool printSerialized(IOrvalexXml* node) {
    std::string text;
    if (!serializedXml(node, text)) return false;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::perror("oxml: standard output");
        return false;
    }
    return true;
}
