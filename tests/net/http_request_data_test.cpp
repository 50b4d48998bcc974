// The form fields of a request and their urlencoded body.
#include "net/http_request_data.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "text/string_buffer.h"

namespace {
// Checks the field count before encoding, so even a field with a null name and value has to count
// as one. The body is copied by its size rather than up to a terminator, so a stray zero byte in
// it would show up in the comparison.
std::string bodyOf(const std::vector<std::pair<const char*, const char*>>& fields) {
    HttpRequestData data;
    for (const auto& f : fields) data.addField(f.first, f.second);
    EXPECT_EQ(data.fieldCount(), static_cast<int32_t>(fields.size()));
    StringBuffer body;
    data.body(body);
    return std::string(body.getString(), static_cast<size_t>(body.getSize()));
}
}  // namespace

TEST(HttpRequestData, BodiesOfFieldLists) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> fields;
        const char* body;
    };
    // In the third row the "&" inside the value "x&y" is byte 0x26 and becomes "%26", while the
    // "&" that joins the two fields stays bare. A null value gives the same text as an empty one,
    // with the "=" kept.
    const Case cases[] = {
        {{}, ""},
        {{{"xml", "<a>b c</a>"}}, "xml=%3Ca%3Eb+c%3C%2Fa%3E"},
        {{{"a", "1"}, {"b", "x&y"}}, "a=1&b=x%26y"},
        {{{"a&b", "v"}, {"n m", "1"}}, "a&b=v&n m=1"},  // names go as they are
        {{{"v", "\xC3\xA9"}}, "v=%C3%A9"},
        {{{"v", "\xE9\xFF\x01\n\r\t"}}, "v=%E9%FF%01%0A%0D%09"},
        {{{"v", "-_.~*+%=AZaz09"}}, "v=%2D%5F%2E%7E%2A%2B%25%3DAZaz09"},
        {{{nullptr, nullptr}}, "="},
        {{{"", "x"}, {"y", ""}, {"z", nullptr}}, "=x&y=&z="},
    };
    for (const Case& c : cases) EXPECT_EQ(bodyOf(c.fields), c.body);
}

// Every byte value, checked against libcurl's own decoding: only letters,
// digits, '+' and upper-case %XX appear, and decoding gives the bytes back.
TEST(HttpRequestData, EveryByteRoundTrips) {
    std::string all;
    // Starts at 1, so the zero byte is left out and 255 bytes are encoded.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    StringBuffer encoded;
    appendFormEncoded(all.data(), static_cast<int32_t>(all.size()), encoded);
    std::string text(encoded.getString(), static_cast<size_t>(encoded.getSize()));
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // An assertion that ends the test here, because the loop below would otherwise read
            // past the end of a text cut off inside an escape.
            ASSERT_LT(i + 2, text.size());
            for (size_t k = i + 1; k <= i + 2; ++k)
                EXPECT_TRUE((text[k] >= '0' && text[k] <= '9') ||
                            (text[k] >= 'A' && text[k] <= 'F'))
                    << text.substr(i, 3);
            // Steps over the two hex digits; the loop's own increment then passes the last of
            // them.
            i += 2;
        } else {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+') << c;
        }
    }
    std::string plus = text;
    // curl_easy_unescape leaves "+" alone, so the spaces are restored first. The order matters: a
    // real plus sign is still "%2B" at this point, and after decoding it could not be told from a
    // space.
    for (char& c : plus)
        if (c == '+') c = ' ';
    int length = 0;
    char* decoded =
        curl_easy_unescape(nullptr, plus.c_str(), static_cast<int>(plus.size()), &length);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(decoded, static_cast<size_t>(length)), all);
    curl_free(decoded);
    // 62 letters and digits and the space stay one byte each; the other 192 take three.
    EXPECT_EQ(text.size(), 63u + 3u * 192u);
}

TEST(HttpRequestData, LongValueEncodesWhole) {
    std::string value(100000, '<');
    HttpRequestData data;
    data.addField("doc", value.c_str());
    StringBuffer body;
    data.body(body);
    std::string expected = "doc=";
    // "<" is byte 0x3C, so the value triples to 300,000 bytes and the body, with "doc=", is
    // 300,004 long.
    for (int i = 0; i < 100000; ++i) expected += "%3C";
    EXPECT_EQ(std::string(body.getString(), static_cast<size_t>(body.getSize())), expected);
}
