/*
 * Splits an http or https URL into host, port and path, and joins them again for the transport.
 * The split works on a pointer and a length, so the input needs no terminator. The scheme sets a
 * default port, the authority may override it, and the rest becomes the escaped path. A failure at
 * any step leaves the object cleared.
 */
#include "net/http_url.h"

#include <cstring>

namespace {
// Longest host name accepted (a DNS name has at most 253 characters).
constexpr int32_t kMaxHostLength = 255;

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Folds only the text between the pointers, so word must be given in lower case.
bool equalsNoCase(const char* begin, const char* end, const char* word) {
    size_t n = std::strlen(word);
    if (static_cast<size_t>(end - begin) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(begin[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// A registered name: letters, digits, '-', '.', '_' and non-ASCII bytes
// (international names, which the transport converts).
bool isHostNameByte(unsigned char c) {
    return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c >= 0x80;
}

// An IPv6 literal in brackets: hex digits, ':' and '.' (an embedded IPv4 tail).
bool isIpv6Literal(const char* begin, const char* end) {
    // The length counts both brackets, so "[::]" is the shortest literal accepted. Testing it
    // first also makes the reads of the first and last byte valid.
    if (end - begin < 4 || *begin != '[' || end[-1] != ']' || end - begin > 47) return false;
    for (const char* p = begin + 1; p < end - 1; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!isHexDigit(c) && c != ':' && c != '.') return false;
    }
    return true;
}
}  // namespace

void HttpUrl::clear() {
    m_host.clear();
    m_port = 0;
    m_path.clear();
}

bool HttpUrl::split(const char* url, int32_t length) {
    clear();
    if (!url || length <= 0) return false;
    const char* end = url + length;
    const char* colon =
        static_cast<const char*>(std::memchr(url, ':', static_cast<size_t>(length)));
    // The length test comes first, so that both bytes after the colon lie inside the input.
    if (!colon || end - colon < 3 || colon[1] != '/' || colon[2] != '/') return false;
    int32_t defaultPort;
    if (equalsNoCase(url, colon, "http")) {
        defaultPort = 80;
    } else if (equalsNoCase(url, colon, "https")) {
        defaultPort = 443;
    } else {
        return false;
    }
    const char* authority = colon + 3;
    const char* authorityEnd = authority;
    while (authorityEnd < end && *authorityEnd != '/' && *authorityEnd != '?' &&
           *authorityEnd != '#')
        ++authorityEnd;
    // Set before the authority is read, because splitAuthority changes the port only when the URL
    // names one.
    m_port = defaultPort;
    if (!splitAuthority(authority, authorityEnd)) {
        clear();
        return false;
    }

    const char* pathEnd = authorityEnd;
    while (pathEnd < end && *pathEnd != '#') ++pathEnd;
    if (authorityEnd == pathEnd || *authorityEnd == '?') m_path.appendChar('/');
    static const char kHex[] = "0123456789ABCDEF";
    for (const char* p = authorityEnd; p < pathEnd; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A '%' is copied as it is, so escapes already in the URL are not encoded twice: "/a
        // b%20c" becomes "/a%20b%20c".
        if (c <= 0x20 || c >= 0x7F) {
            char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            m_path.appendBytes(escaped, 3);
        } else {
            m_path.appendChar(static_cast<char>(c));
        }
    }
    return true;
}

bool HttpUrl::splitAuthority(const char* begin, const char* end) {
    // User information ends at the last '@'; it is not used.
    for (const char* p = end; p > begin; --p) {
        // Searching backwards finds the last '@', so one inside the user information does not end
        // it early: "u@v:w@host" leaves "host".
        if (p[-1] == '@') {
            begin = p;
            break;
        }
    }
    const char* hostEnd;
    if (begin < end && *begin == '[') {
        // A bracketed host is handled apart because its own colons would otherwise be taken for
        // the start of a port. The brackets stay in the host, so that transportUrl can put ":port"
        // after it.
        const char* close =
            static_cast<const char*>(std::memchr(begin, ']', static_cast<size_t>(end - begin)));
        if (!close || !isIpv6Literal(begin, close + 1)) return false;
        hostEnd = close + 1;
    } else {
        hostEnd = begin;
        while (hostEnd < end && *hostEnd != ':') {
            if (!isHostNameByte(static_cast<unsigned char>(*hostEnd))) return false;
            ++hostEnd;
        }
    }
    if (hostEnd == begin || hostEnd - begin > kMaxHostLength) return false;
    if (hostEnd < end) {
        // Only a port may follow the host; an empty port means the default.
        if (*hostEnd != ':') return false;
        const char* digits = hostEnd + 1;
        // At most five digits keeps the sum below at 99999 or less, so it cannot overflow before
        // the range check.
        if (end - digits > 5) return false;
        if (digits < end) {
            int32_t port = 0;
            for (const char* p = digits; p < end; ++p) {
                if (*p < '0' || *p > '9') return false;
                port = port * 10 + (*p - '0');
            }
            if (port < 1 || port > 65535) return false;
            m_port = port;
        }
    }
    // Stored only after every check has passed.
    m_host.appendBytes(begin, static_cast<int32_t>(hostEnd - begin));
    return true;
}

void HttpUrl::transportUrl(StringBuffer& out) const {
    out.append(usesTls() ? "https://" : "http://");
    out.appendBuffer(m_host);
    out.appendChar(':');
    out.appendInt(m_port);
    out.appendBuffer(m_path);
}
