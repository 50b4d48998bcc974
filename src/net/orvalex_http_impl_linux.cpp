#include "net/orvalex_http_impl.h"

#include <curl/curl.h>
#include <orvalex_platform.h>

#include <climits>
#include <exception>
#include <mutex>

#include "net/http_url.h"
#include "text/string_buffer.h"

namespace {
// libcurl's process-wide start, done once before the first handle.
bool startLibcurl() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return started;
}

// Where the body pieces go while a request runs.
struct BodySink {
    StringBuffer* response;
    int64_t limit;               // the most bytes the answer may have, 0 for no limit
    int32_t start;               // the response's length before the answer
    bool tooLarge;               // the answer went past the limit
    std::exception_ptr failure;  // an exception raised while appending, rethrown after the request
};

size_t appendBodyPiece(char* data, size_t size, size_t count, void* user) {
    BodySink* sink = static_cast<BodySink*>(user);
    size_t n = size * count;
    // A StringBuffer holds less than 2 GB; a longer answer fails the post.
    if (n >= static_cast<size_t>(INT32_MAX - sink->response->getSize())) return 0;
    const int64_t answered = sink->response->getSize() - sink->start;
    if (sink->limit > 0 && answered + static_cast<int64_t>(n) > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    try {
        sink->response->appendBytes(data, static_cast<int32_t>(n));
    } catch (...) {
        sink->failure = std::current_exception();
        return 0;  // makes libcurl end the request
    }
    return n;
}

class HeaderList {
  public:
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(m_list); }
    bool add(const char* line) {
        curl_slist* grown = curl_slist_append(m_list, line);
        if (!grown) return false;
        m_list = grown;
        return true;
    }
    curl_slist* get() const { return m_list; }

  private:
    curl_slist* m_list = nullptr;
};

// The options of one request; false when libcurl refuses one of them.
bool setRequestOptions(CURL* curl, const StringBuffer& transportUrl, const StringBuffer& body,
                       const HeaderList& headers, const HttpClientSettings& settings,
                       BodySink* sink) {
    bool ok = curl_easy_setopt(curl, CURLOPT_URL, transportUrl.getString()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    ok = ok &&
         curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) == CURLE_OK;
#endif
    ok = ok && curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(body.getSize())) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.getString()) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    // The certificate chain and the host name are both checked.
    ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (!settings.trustFile.empty()) {
        ok = ok && curl_easy_setopt(curl, CURLOPT_CAINFO, settings.trustFile.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    } else {
#if defined(_WIN32)
        ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, CURLSSLOPT_NATIVE_CA) == CURLE_OK;
#endif
    }
    ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(settings.connectTimeoutMs)) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                                static_cast<long>(settings.stallTimeoutSeconds)) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                                static_cast<long>(settings.totalTimeoutMs)) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_BUFFERSIZE,
                                static_cast<long>(OrvalexHttpImpl::kReadPieceSize)) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBodyPiece) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, sink) == CURLE_OK;
    return ok;
}
}  // namespace

OrvalexHttpImpl::OrvalexHttpImpl() : m_service(nullptr), m_settings(HttpClientSettings::current()) {
    // Without a limit of its own, a client takes the one its host program
    // set for the whole process.
    if (m_settings.maxAnswerBytes == 0) m_settings.maxAnswerBytes = OrvalexHttpAnswerLimit();
    if (!startLibcurl()) return;
    CURL* curl = curl_easy_init();
    if (!curl) return;
    // The agent name, no signals (the client may run on any thread), and
    // libcurl's reading of the system's proxy settings left as it is.
    if (curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgentName) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) != CURLE_OK) {
        curl_easy_cleanup(curl);
        return;
    }
    m_service = curl;
}

OrvalexHttpImpl::~OrvalexHttpImpl() {
    if (m_service) curl_easy_cleanup(static_cast<CURL*>(m_service));
}

bool OrvalexHttpImpl::post(const StringBuffer& url, const StringBuffer& body,
                           StringBuffer& response) {
    CURL* curl = static_cast<CURL*>(m_service);
    if (!curl) return false;
    HttpUrl target;
    if (!target.split(url.getString(), url.getSize())) return false;
    StringBuffer transportUrl;
    target.transportUrl(transportUrl);

    HeaderList headers;
    // "Expect:" with no value keeps libcurl from adding its own header line.
    if (!headers.add("Accept: */*") ||
        !headers.add("Content-Type: application/x-www-form-urlencoded") || !headers.add("Expect:"))
        return false;

    const int32_t start = response.getSize();
    BodySink sink{&response, m_settings.maxAnswerBytes, start, false, nullptr};
    bool ok = setRequestOptions(curl, transportUrl, body, headers, m_settings, &sink) &&
              curl_easy_perform(curl) == CURLE_OK;
    // The handle keeps pointers into this call's header list and sink.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    m_answerTooLarge = sink.tooLarge;
    if (!ok) response.setLength(start);
    if (sink.failure) std::rethrow_exception(sink.failure);
    return ok;
}
