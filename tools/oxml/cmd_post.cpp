// oxml post URL FILE [--param NAME] [--max-size BYTES]: loads FILE ("-" for
// standard input), posts the document to URL as one form field (named NAME,
// "xml" unless given) and writes the answer parsed as XML, as SaveXml writes
// it. The transport follows the port, whatever the scheme: port 80 is
// plain HTTP, every other port TLS; an http URL naming another port gets a
// warning, and https with port 80 is refused, since it would go out
// unencrypted. An answer larger than --max-size (256 MiB unless given)
// fails the post, as does an answer that is not XML.
#include <oleauto.h>
#include <orvalex_platform.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "com_text.h"
#include "commands.h"
#include "component.h"
#include "diagnostics.h"
#include "document_loader.h"
#include "option_values.h"
#include "serialized_xml.h"

namespace {
int runPost(const std::vector<std::string>& args);

const Command kPost = {"post", runPost};
const RegisterCommand registered(kPost);

constexpr int64_t kDefaultMaxSize = 256ll << 20;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The scheme and the port the URL names (-1 for none); false when it is not
// scheme://host...
bool splitUrl(const std::string& url, std::string& scheme, long& port) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    scheme = lower(url.substr(0, colon));
    size_t start = colon + 3, end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    const size_t bracket = authority.rfind(']');
    const size_t portColon = authority.rfind(':');
    port = -1;
    if (portColon != std::string::npos && (bracket == std::string::npos || portColon > bracket)) {
        const std::string digits = authority.substr(portColon + 1);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stol(digits);
    }
    return true;
}

// BYTES with an optional K, M or G (powers of 1024); false when it is not one.
bool parseSize(const std::string& text, int64_t& bytes) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == 0 || digits > 12) return false;
    int64_t value = std::stoll(text.substr(0, digits));
    std::string unit = lower(text.substr(digits));
    if (unit == "k" || unit == "kib")
        value <<= 10;
    else if (unit == "m" || unit == "mib")
        value <<= 20;
    else if (unit == "g" || unit == "gib")
        value <<= 30;
    else if (!unit.empty() && unit != "b")
        return false;
    if (value <= 0 || value >= (int64_t(2) << 30)) return false;
    bytes = value;
    return true;
}

// "" when the URL may be posted to, else why not (a usage error).
std::string checkUrl(const std::string& url) {
    std::string scheme;
    long port = -1;
    if (!splitUrl(url, scheme, port) || (scheme != "http" && scheme != "https"))
        return "'" + url + "' is not an http:// or https:// URL";
    if (scheme == "https" && port == 80)
        return "port 80 always sends plain HTTP, so " + url +
               " would send the document unencrypted; name another port (443 is TLS)";
    if (scheme == "http" && port != -1 && port != 80)
        reportWarning(url, "port " + std::to_string(port) +
                               " is not 80, so the post goes over TLS (as https) although the "
                               "URL says http");
    return "";
}

int runPost(const std::vector<std::string>& args) {
    OptionValues line;
    if (!line.parse(args, {}, {"--param", "--max-size"})) return usageError(kPost, line.error());
    if (line.operands().size() != 2) return usageError(kPost, "post needs a URL and a FILE");
    const std::string url = line.operands()[0];
    const std::string* param = line.value("--param");
    if (param && param->empty()) return usageError(kPost, "--param needs a NAME");
    int64_t maxSize = kDefaultMaxSize;
    if (const std::string* size = line.value("--max-size")) {
        if (!parseSize(*size, maxSize))
            return usageError(kPost,
                              "--max-size needs a size in bytes below 2G, like 1048576 "
                              "or 512M");
    }
    std::string error = checkUrl(url);
    if (!error.empty()) return usageError(kPost, error);

    LoadRequest request;
    request.source = line.operands()[1];
    NodeHandle document = loadDocument(request);
    if (!document) return kExitFailure;
    OrvalexSetHttpAnswerLimit(maxSize);
    if (param) document->put_HttpParamName(ComText(*param));
    IOrvalexXml* answer = nullptr;
    HRESULT hr = document->HttpPost(ComText(url), &answer);
    NodeHandle response(answer);
    if (FAILED(hr) || !response) {
        BSTR text = nullptr;
        document->get_ErrorLogText(&text);
        if (takeText(text).find("maxAnswerBytes") != std::string::npos) {
            reportError(url, "the answer is larger than --max-size (" + std::to_string(maxSize) +
                                 " bytes)");
            printLogIfVerbose(document.get());
        } else if (loggedErrors(document.get()) ==
                   std::vector<std::string>{"Failed to parse response"}) {
            reportError(url, "the answer is not XML (-v shows its start)");
            printLogIfVerbose(document.get());
        } else {
            reportFailure(document.get(), url, "the post failed");
        }
        return kExitFailure;
    }
    reportWarnings(document.get(), url);
    return writeDocument(response.get(), line.output()) ? kExitSuccess : kExitFailure;
}
}  // namespace
