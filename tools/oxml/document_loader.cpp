/*
 * Loads a document from a path or standard input into a new node object. Input that is neither a
 * regular file nor a directory is first copied to a memory file, whose path then replaces the
 * source while messages keep the source's label. The first bytes are checked for UTF-16 before the
 * node object is made, and read again after a failed load when the log gives no useful reason.
 * Failures are printed before the empty handle is returned.
 */
#include "document_loader.h"

#include <fcntl.h>
#include <oleauto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com_text.h"
#include "component.h"
#include "diagnostics.h"
#include "event_connection.h"
#include "memory_file.h"
#include "progress_bar.h"

namespace {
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
    // Declared after the bar, so it is destroyed first and the bar outlives the connection that
    // refers to it.
    EventConnection connection(node, &bar);
    load();
}

constexpr size_t kLookBytes = 1 << 16;

// The first bytes of the file at path (up to kLookBytes), and its size.
std::string firstBytes(const std::string& path, int64_t& size) {
    std::string bytes;
    // Stays -1 for a file that cannot be opened or is not regular, so whyNotXml does not call such
    // a file empty.
    size = -1;
    // O_NONBLOCK keeps the open from waiting for a writer should the path name a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return bytes;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = static_cast<int64_t>(st.st_size);
        bytes.resize(kLookBytes);
        ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    close(fd);
    return bytes;
}

bool looksLikeUtf16(const std::string& head) {
    if (head.size() < 2) return false;
    const unsigned char a = static_cast<unsigned char>(head[0]),
                        b = static_cast<unsigned char>(head[1]);
    // A byte-order mark in either order, or "<" beside a zero byte, as in 3C 00 without a mark.
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == 0 && b == '<') ||
           (a == '<' && b == 0);
}

// What the bytes show about why no element could be read, or "".
std::string whyNotXml(const std::string& path) {
    int64_t size = 0;
    const std::string head = firstBytes(path, size);
    if (size == 0) return "the document is empty";
    if (looksLikeUtf16(head)) return "UTF-16 documents are not supported; convert to UTF-8 first";
    if (head.find('\0') != std::string::npos) return "not a text document (it holds NUL bytes)";
    const size_t comment = head.find("<!--");
    // The search starts past the four opening characters, so "<!-->" does not count as closed. The
    // size limit means the whole file was looked at; in a longer one the end may lie beyond the
    // 65536 bytes read.
    if (comment != std::string::npos && head.find("-->", comment + 4) == std::string::npos &&
        size <= static_cast<int64_t>(kLookBytes))
        return "a comment (<!--) is not closed";
    const size_t tag = head.find('<');
    if (tag == std::string::npos && size <= static_cast<int64_t>(kLookBytes))
        return "no root element: the document holds no tag";
    return "no root element could be read";
}
}  // namespace

std::string sourceLabel(const std::string& source) {
    return source == "-" ? "standard input" : source;
}

NodeHandle loadDocument(const LoadRequest& request) {
    const std::string label = sourceLabel(request.source);
    // Standard input, FIFOs and devices are read once, whole, into memory.
    MemoryFile copy;
    std::string path = request.source;
    struct stat st;
    const bool isStdin = request.source == "-";
    // A directory or a missing path goes on to LoadXmlFile, whose logged reason is then reported.
    if (isStdin || (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        if (!copy.made()) {
            reportError(label, "cannot make a memory file: " + copy.error());
            return NodeHandle();
        }
        int fd = isStdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reportError(label, std::strerror(errno));
            return NodeHandle();
        }
        const bool read = copy.fillFrom(fd);
        if (!isStdin) close(fd);
        if (!read) {
            reportError(label, copy.error());
            return NodeHandle();
        }
        // copy is declared outside this block because whyNotXml may still read this path after the
        // load.
        path = copy.path();
    }
    int64_t size = 0;
    if (looksLikeUtf16(firstBytes(path, size))) {
        reportError(label, "UTF-16 documents are not supported; convert to UTF-8 first");
        return NodeHandle();
    }

    NodeHandle node(newNodeObject());
    if (!node) return NodeHandle();
    node->put_AutoFix(request.autoFix ? 1 : 0);
    if (request.validating) node->put_ValidatingParser(1);
    // Starts at 0, so a call that fails without setting it counts as a failed load.
    LONG success = 0;
    ComText name(path);
    withProgress(node.get(), request.validating, size, label,
                 [&] { node->LoadXmlFile(name, &success); });
    if (!success) {
        std::vector<std::string> errors = loggedErrors(node.get());
        // The file loader's reason (a missing file, a directory) comes
        // first; a parse that only failed is explained from the bytes.
        std::string reason = errors.empty() ? "" : errors.front();
        // This matches the component's exact wording; with any other text the logged message is
        // printed instead of the explanation from the bytes.
        if (reason.empty() || reason == "Orvalex parser failed to parse file") {
            reason = request.validating ? "the document is not valid" : whyNotXml(path);
        }
        reportError(label, reason);
        printLogIfVerbose(node.get());
        return NodeHandle();
    }
    reportWarnings(node.get(), label);
    return node;
}
