// OrvalexHttpImpl: the HTTP client over libcurl. One client posts with one
// service handle, opened when the client is made and closed when it goes;
// when it cannot be opened every post fails. A post splits the URL (HttpUrl:
// port 80 plain HTTP, any other port TLS with the certificate and host name
// checked), connects without credentials, and sends POST with the agent
// "Orvalex HTTP", "Accept: */*" and exactly one extra header line,
// "Content-Type: application/x-www-form-urlencoded". Nothing is cached. The
// answer's body is read in pieces of at most 8191 bytes and appended to the
// response whatever the status code; headers and charsets are ignored.
// The time limits come from HttpClientSettings; a post that runs into one,
// or whose answer breaks off before its end or grows past the settings'
// answer limit, fails and appends nothing.
#pragma once

#include <cstdint>

#include "net/http_client_settings.h"
#include "net/orvalex_http.h"

class OrvalexHttpImpl : public OrvalexHTTP {
  public:
    static constexpr const char* kAgentName = "Orvalex HTTP";
    static constexpr int32_t kReadPieceSize = 8191;

    OrvalexHttpImpl();
    ~OrvalexHttpImpl() override;

    bool isOpen() const { return m_service != nullptr; }
    bool post(const StringBuffer& url, const StringBuffer& body, StringBuffer& response) override;
    // Whether the last post failed because its answer went past the
    // settings' maxAnswerBytes.
    bool answerTooLarge() const { return m_answerTooLarge; }
    int64_t maxAnswerBytes() const { return m_settings.maxAnswerBytes; }

  private:
    void* m_service;  // the libcurl easy handle, or null
    HttpClientSettings m_settings;
    bool m_answerTooLarge = false;
};
