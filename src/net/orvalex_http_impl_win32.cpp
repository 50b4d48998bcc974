// OrvalexHttpImpl over WinInet: the service handle is an InternetOpenA
// session with the system's configured proxy; a post connects, opens a POST
// request that bypasses the cache (TLS for every port but 80, the server's
// certificate checked by WinInet), sends the form body and reads the answer
// in pieces. WinInet checks certificates against the system's store only,
// so HttpClientSettings::trustFile has no effect here; its time limits do.
#include "net/orvalex_http_impl.h"

#include <windows.h>
#include <wininet.h>

#include <climits>

#include "net/http_url.h"
#include "text/string_buffer.h"

namespace {

const char kContentType[] = "Content-Type: application/x-www-form-urlencoded\r\n";

// Closes a WinInet handle when it goes out of scope.
class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (m_handle) InternetCloseHandle(m_handle);
    }
    HINTERNET get() const { return m_handle; }

  private:
    HINTERNET m_handle;
};

void setTimeout(HINTERNET handle, DWORD option, int32_t milliseconds) {
    if (milliseconds <= 0) return;
    DWORD value = static_cast<DWORD>(milliseconds);
    InternetSetOptionA(handle, option, &value, sizeof value);
}

}  // namespace

OrvalexHttpImpl::OrvalexHttpImpl() : m_service(nullptr), m_settings(HttpClientSettings::current()) {
    HINTERNET session =
        InternetOpenA(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return;
    setTimeout(session, INTERNET_OPTION_CONNECT_TIMEOUT, m_settings.connectTimeoutMs);
    // WinInet's send and receive limits bound each wait for the server,
    // which is what the stall limit means.
    const int64_t stallMs = int64_t(m_settings.stallTimeoutSeconds) * 1000;
    const int32_t waitMs = stallMs > INT32_MAX ? INT32_MAX : static_cast<int32_t>(stallMs);
    setTimeout(session, INTERNET_OPTION_SEND_TIMEOUT, waitMs);
    setTimeout(session, INTERNET_OPTION_RECEIVE_TIMEOUT, waitMs);
    m_service = session;
}

OrvalexHttpImpl::~OrvalexHttpImpl() {
    if (m_service) InternetCloseHandle(static_cast<HINTERNET>(m_service));
}

bool OrvalexHttpImpl::post(const StringBuffer& url, const StringBuffer& body,
                           StringBuffer& response) {
    HINTERNET session = static_cast<HINTERNET>(m_service);
    if (!session) return false;
    HttpUrl target;
    if (!target.split(url.getString(), url.getSize())) return false;
    const ULONGLONG started = GetTickCount64();

    InternetHandle connection(InternetConnectA(session, target.host().getString(),
                                               static_cast<INTERNET_PORT>(target.port()), nullptr,
                                               nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.get()) return false;

    const char* acceptTypes[] = {"*/*", nullptr};
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                  INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_UI;
    if (target.usesTls()) flags |= INTERNET_FLAG_SECURE;
    InternetHandle request(HttpOpenRequestA(connection.get(), "POST", target.path().getString(),
                                            nullptr, nullptr, acceptTypes, flags, 0));
    if (!request.get()) return false;

    if (!HttpSendRequestA(request.get(), kContentType, static_cast<DWORD>(sizeof kContentType - 1),
                          const_cast<char*>(body.getString()), static_cast<DWORD>(body.getSize())))
        return false;

    // A read that fails, an answer too long for a StringBuffer, or a post
    // past its total limit fails the post and leaves the response as it was.
    const int32_t start = response.getSize();
    char piece[kReadPieceSize];
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.get(), piece, sizeof piece, &got)) {
            response.setLength(start);
            return false;
        }
        if (got == 0) break;
        if (got >= static_cast<DWORD>(INT32_MAX - response.getSize()) ||
            (m_settings.totalTimeoutMs > 0 &&
             GetTickCount64() - started > static_cast<ULONGLONG>(m_settings.totalTimeoutMs))) {
            response.setLength(start);
            return false;
        }
        try {
            response.appendBytes(piece, static_cast<int32_t>(got));
        } catch (...) {
            response.setLength(start);
            throw;
        }
    }
    return true;
}
