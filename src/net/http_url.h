// HttpUrl: a URL of the form scheme://host[:port][/path][?query] split into
// what a POST needs. Only the schemes http and https (in any case) are taken;
// a missing port is the scheme's default (80, 443). The transport follows the
// port alone: port 80 is plain HTTP, every other port TLS, whatever the
// scheme said. The path keeps the query, drops the fragment, is "/" when the
// URL has none, and has control bytes, spaces and non-ASCII bytes escaped as
// %XX so that nothing in it can break the request line. User information
// before '@' is dropped: posts are sent without credentials.
#pragma once

#include <cstdint>

#include "text/string_buffer.h"

class HttpUrl {
  public:
    HttpUrl() = default;
    HttpUrl(const HttpUrl&) = delete;
    HttpUrl& operator=(const HttpUrl&) = delete;

    // Splits the URL; false, with an empty host, when it is not of the form above.
    bool split(const char* url, int32_t length);

    const StringBuffer& host() const { return m_host; }
    int32_t port() const { return m_port; }
    const StringBuffer& path() const { return m_path; }
    bool usesTls() const { return m_port != 80; }
    // The URL given to the transport: scheme by the port, host, port, path.
    void transportUrl(StringBuffer& out) const;

  private:
    bool splitAuthority(const char* begin, const char* end);
    void clear();

    StringBuffer m_host;
    int32_t m_port = 0;
    StringBuffer m_path;
};
