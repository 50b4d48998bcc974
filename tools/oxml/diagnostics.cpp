/*
 * Turns a node object's error log into lines on standard error. loggedErrors cuts the messages out
 * of the XML log by text search, elementText decodes each one and oneLine flattens it; a failure
 * prints the first message, warnings print them all. Only reportWarnings clears the log, so the
 * messages can still be read after a reported failure. The verbose switch is shared by the whole
 * process and adds the text form of the log.
 */
#include "diagnostics.h"

#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

#include "com_text.h"

namespace {
bool g_verbose = false;

// The text of ErrorLogXml's element content: CDATA taken as it is, the
// three entities of the rendering decoded.
std::string elementText(const std::string& xml, size_t begin, size_t end) {
    std::string raw = xml.substr(begin, end - begin);
    const std::string open = "<![CDATA[", close = "]]>";
    if (raw.compare(0, open.size(), open) == 0 && raw.size() >= open.size() + close.size() &&
        raw.compare(raw.size() - close.size(), close.size(), close) == 0)
        return raw.substr(open.size(), raw.size() - open.size() - close.size());
    std::string text;
    // A single pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<". Each
    // skip is one short of the entity's length because the loop adds the last step.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw.compare(i, 4, "&lt;") == 0) {
            text += '<';
            i += 3;
        } else if (raw.compare(i, 4, "&gt;") == 0) {
            text += '>';
            i += 3;
        } else if (raw.compare(i, 5, "&amp;") == 0) {
            text += '&';
            i += 4;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// The message without the continuation lines' indentation, on one line.
std::string oneLine(const std::string& text) {
    std::string line;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        // Spaces are dropped only right after a line break, and the separator waits for the next
        // kept character: "a", a break, "  b" and a final break become "a; b" with nothing
        // trailing.
        if (blank && c == ' ') continue;
        if (blank && !line.empty()) line += "; ";
        blank = false;
        line += c;
    }
    return line;
}
}  // namespace

void setVerbose(bool value) {
    g_verbose = value;
}

bool verbose() {
    return g_verbose;
}

void reportError(const std::string& what, const std::string& reason) {
    if (what.empty())
        std::fprintf(stderr, "oxml: %s\n", reason.c_str());
    else
        std::fprintf(stderr, "oxml: %s: %s\n", what.c_str(), reason.c_str());
}

void reportWarning(const std::string& what, const std::string& text) {
    if (what.empty())
        std::fprintf(stderr, "oxml: warning: %s\n", text.c_str());
    else
        std::fprintf(stderr, "oxml: warning: %s: %s\n", what.c_str(), text.c_str());
}

std::vector<std::string> loggedErrors(IOrvalexXml* node) {
    std::vector<std::string> errors;
    BSTR text = nullptr;
    // A log that cannot be read looks like an empty one, so reportFailure then prints its
    // fallback.
    if (FAILED(node->get_ErrorLogXml(&text))) return errors;
    const std::string xml = takeText(text);
    size_t at = 0;
    while ((at = xml.find("<error", at)) != std::string::npos) {
        size_t start = xml.find('>', at);
        // A cut-off log ends the search but keeps the messages found so far.
        if (start == std::string::npos) break;
        size_t end = xml.find("</error>", start);
        if (end == std::string::npos) break;
        errors.push_back(oneLine(elementText(xml, start + 1, end)));
        // Resumes at the closing tag, which "<error" does not match because of its slash.
        at = end;
    }
    return errors;
}

void reportFailure(IOrvalexXml* node, const std::string& what, const std::string& fallback) {
    std::vector<std::string> errors = loggedErrors(node);
    reportError(what, errors.empty() ? fallback : errors.front());
    printLogIfVerbose(node);
}

void printLogIfVerbose(IOrvalexXml* node) {
    if (!g_verbose) return;
    BSTR text = nullptr;
    node->get_ErrorLogText(&text);
    std::string log = takeText(text);
    if (log.empty()) return;
    std::fprintf(stderr, "the component's log:\n");
    std::fwrite(log.data(), 1, log.size(), stderr);
    if (log.back() != '\n') std::fputc('\n', stderr);
}

void reportWarnings(IOrvalexXml* node, const std::string& what) {
    for (const std::string& error : loggedErrors(node)) reportWarning(what, error);
    node->ErrorLogClear();
}
