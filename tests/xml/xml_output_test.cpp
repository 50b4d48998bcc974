// The writer's cursor: its bulk scans for bytes to escape or wrap at agree
// with a byte-by-byte look, whichever block size the processor uses, and it
// grows its buffer and keeps it terminated.
#include "xml/xml_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/string_buffer.h"

namespace {
template <unsigned char stop>
size_t bytewise(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (xml_output::classOf(text[i]) & stop) return i;
    }
    return text.size();
}

// Every length up to 70, with the first byte that stops a run at each place
// (or none), for both sets of stopping bytes.
TEST(XmlOutput, ScansAgreeWithAByteByByteLook) {
    const std::string stops = "&<>\" \n";
    std::mt19937 rng(7);
    for (size_t n = 0; n <= 70; ++n) {
        for (size_t at = 0; at <= n; ++at) {
            std::string text(n, 'a');
            for (char& c : text) c = static_cast<char>("az\t'];\x80\xff"[rng() % 8]);
            if (at < n) text[at] = stops[rng() % stops.size()];
            // later stops must not hide the first one
            if (at + 1 < n) text[n - 1] = stops[rng() % stops.size()];
            const char* p = text.data();
            using xml_output::kBreak;
            using xml_output::kEscaped;
            EXPECT_EQ(xml_output::plainRun<kEscaped>(p, n), bytewise<kEscaped>(text))
                << n << " " << at;
            EXPECT_EQ((xml_output::plainRun<kEscaped | kBreak>(p, n)),
                      (bytewise<kEscaped | kBreak>(text)))
                << n << " " << at;
#if ORVALEX_XML_OUTPUT_SWAR
            if (n >= 8) {
                EXPECT_EQ(xml_output::plainRunInWords<kEscaped>(p, n), bytewise<kEscaped>(text))
                    << n << " " << at;
                EXPECT_EQ((xml_output::plainRunInWords<kEscaped | kBreak>(p, n)),
                          (bytewise<kEscaped | kBreak>(text)))
                    << n << " " << at;
            }
#endif
        }
    }
}

TEST(XmlOutput, GrowsTheBufferAndCommitsTheLength) {
    StringBuffer out("head:");
    std::string expected = "head:";
    {
        XmlOutput o(out);
        for (int i = 0; i < 5000; ++i) {
            o.putEscaped("a<b\"c&d>e 0123456789abcdef", 26);
            o.put('|');
            expected += "a&lt;b&quot;c&amp;d&gt;e 0123456789abcdef|";
        }
        EXPECT_EQ(o.last(), '|');
    }
    ASSERT_EQ(out.getSize(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::string(out.getString()), expected);
    EXPECT_LT(out.getSize(), out.capacity());
    EXPECT_EQ(out.getString()[out.getSize()], '\0');

    StringBuffer empty;
    XmlOutput o(empty);
    EXPECT_EQ(o.last(), '\0');
}
}  // namespace
