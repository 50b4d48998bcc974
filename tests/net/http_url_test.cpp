// Splitting a URL into host, port and path, and the transport the port chooses.
#include "net/http_url.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Passes the length explicitly, so a zero byte inside the text reaches the splitter instead of
// ending the URL early.
bool split(HttpUrl& url, const std::string& text) {
    return url.split(text.data(), static_cast<int32_t>(text.size()));
}
std::string transportOf(const HttpUrl& url) {
    StringBuffer out;
    url.transportUrl(out);
    // The text is copied into the returned string before the local buffer goes away.
    return out.getString();
}
}  // namespace

TEST(HttpUrl, SplitsWellFormedUrls) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        const char* transport;
    };
    const Case cases[] = {
        {"http://example.com/p?q=1", "example.com", 80, "/p?q=1", "http://example.com:80/p?q=1"},
        {"https://example.com/p", "example.com", 443, "/p", "https://example.com:443/p"},
        // The port alone chooses the transport: TLS on 8080 even for http, plain on 80 for https.
        {"http://example.com:8080/x", "example.com", 8080, "/x", "https://example.com:8080/x"},
        {"https://example.com:80/x", "example.com", 80, "/x", "http://example.com:80/x"},
        {"HTTP://Host.Example", "Host.Example", 80, "/", "http://Host.Example:80/"},
        {"http://h:/", "h", 80, "/", "http://h:80/"},
        {"http://h?a=b", "h", 80, "/?a=b", "http://h:80/?a=b"},
        {"http://h/p#frag?x", "h", 80, "/p", "http://h:80/p"},
        {"http://h#frag", "h", 80, "/", "http://h:80/"},
        {"http://user:secret@h:81/p", "h", 81, "/p", "https://h:81/p"},
        {"http://[::1]:8443/", "[::1]", 8443, "/", "https://[::1]:8443/"},
        {"http://127.0.0.1:00080/p", "127.0.0.1", 80, "/p", "http://127.0.0.1:80/p"},
        {"http://h:65535/", "h", 65535, "/", "https://h:65535/"},
        // Nothing in the path can break the request line.
        {"http://h/a b\r\nX-Evil: 1", "h", 80, "/a%20b%0D%0AX-Evil:%201",
         "http://h:80/a%20b%0D%0AX-Evil:%201"},
        {"http://h/caf\xC3\xA9?\x7F", "h", 80, "/caf%C3%A9?%7F", "http://h:80/caf%C3%A9?%7F"},
        {"http://h/%41%zz", "h", 80, "/%41%zz", "http://h:80/%41%zz"},
    };
    for (const Case& c : cases) {
        HttpUrl url;
        // Stops at the first URL that fails to split, since the checks below would only compare
        // the parts of a refused one.
        ASSERT_TRUE(split(url, c.url)) << c.url;
        EXPECT_STREQ(url.host().getString(), c.host) << c.url;
        EXPECT_EQ(url.port(), c.port) << c.url;
        EXPECT_STREQ(url.path().getString(), c.path) << c.url;
        EXPECT_EQ(url.usesTls(), c.port != 80) << c.url;
        EXPECT_EQ(transportOf(url), c.transport) << c.url;
    }
}

TEST(HttpUrl, RefusesWhatCannotBeSplit) {
    const std::string cases[] = {
        "",
        " http://h/",
        "h/p",
        "h:80/p",
        "//h/p",
        "http:/h/p",
        "http:h",
        "ftp://h/",
        "file:///etc/passwd",
        "httpx://h/",
        "http://",
        "http:///p",
        "http://:80/",
        "http://@/",
        "http://h:0/",
        "http://h:65536/",
        "http://h:123456/",
        "http://h:8x/",
        "http://h:-1/",
        "http://h:80:81/",
        "http://h h/",
        "http://h\t/",
        "http://h\\x/",
        "http://[::1/",
        "http://[::1]x/",
        "http://[zz]/",
        "http://a%2Fb/",
        "http://" + std::string(256, 'a') + "/",
        std::string("http://h\0x/", 11),
    };
    for (const std::string& c : cases) {
        HttpUrl url;
        EXPECT_FALSE(split(url, c)) << c;
        EXPECT_TRUE(url.host().isEmpty()) << c;
    }
    HttpUrl url;
    // A null pointer with a non-zero length has to be refused before any byte is read.
    EXPECT_FALSE(url.split(nullptr, 5));
}

// A refused URL leaves nothing of an earlier split behind; huge inputs split whole.
TEST(HttpUrl, LongInputsAndReuse) {
    HttpUrl url;
    std::string longHost =
        "http://" + std::string(255, 'h') + ":81" + "/" + std::string(1 << 20, 'p');
    ASSERT_TRUE(split(url, longHost));
    EXPECT_EQ(url.host().getSize(), 255);
    // The path is the 1,048,576 letters plus the leading slash.
    EXPECT_EQ(url.path().getSize(), (1 << 20) + 1);
    // Reuses the object that still holds the long host and path, with a port above 65535, so the
    // empty results below show that a refusal clears them.
    EXPECT_FALSE(split(url, "http://h:99999/"));
    EXPECT_TRUE(url.host().isEmpty());
    EXPECT_TRUE(url.path().isEmpty());
    EXPECT_EQ(url.port(), 0);
}
