// Charset conversion of text: UTF-8 to windows-1252 (Latin text with
// accented letters) and UTF-8 to Shift-JIS (Japanese text mixed with ASCII
// markup), through our CharsetConvert against ICU's ucnv_convert called
// directly. The check value is the CRC-32 of the converted bytes.
#include <unicode/ucnv.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "doc_shapes.h"
#include "text/charset_convert.h"
#include "text/string_buffer.h"

namespace {

// Text of about n bytes made of the given words (UTF-8), in lines.
std::string makeText(size_t n, const std::vector<const char*>& words, uint32_t seed) {
    bench::Words w(seed);
    std::string s;
    // The loop appends a whole word and one separator past the last check, so the text can end a
    // few bytes over n; the slack keeps that overshoot from reallocating the string.
    s.reserve(n + 64);
    int column = 0;
    while (s.size() < n) {
        s += words[w.nextInt() % words.size()];
        // Every twelfth word is followed by a newline in place of the space.
        if (++column == 12) {
            s += "\n";
            column = 0;
        } else {
            s += ' ';
        }
    }
    return s;
}

uint64_t crcOf(const char* p, size_t n) {
    // The inner call with a null buffer returns zlib's starting value for a CRC.
    return crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options o = bench::parseOptions(argc, argv);
    const std::vector<const char*> latin = {"café",     "naïve", "façade", "über",     "señor",
                                            "déjà",     "vu",    "crème",  "brûlée",   "smørrebrød",
                                            "the",      "and",   "of",     "«quoted»", "€5",
                                            "Ångström", "<p>",   "</p>",   "garçon",   "año"};
    const std::vector<const char*> japanese = {
        "日本語", "のテキスト", "東京", "ひらがな", "カタカナ", "漢字",
        "<item>", "</item>",    "です", "ます",     "変換",     "文字",
        "2024年", "データ",     "ABC",  "の",       "と",       "試験"};
    struct Pair {
        const char* name;
        const char* target;
        const std::vector<const char*>* words;
    };
    const Pair pairs[] = {{"utf8-windows1252", "windows-1252", &latin},
                          {"utf8-shiftjis", "shift_jis", &japanese}};
    for (int mb : o.sizesMb) {
        for (const Pair& pair : pairs) {
            const std::string workload =
                std::string("convert-") + pair.name + "-" + std::to_string(mb) + "MB";
            // Tested here as well as in runWorkload, so that no text is generated for a workload
            // that --only leaves out.
            if (!bench::selected(o, workload)) continue;
            auto text = std::make_shared<std::string>(
                makeText(static_cast<size_t>(mb) << 20, *pair.words, 31));
            const char* target = pair.target;
            std::vector<bench::Case> cases;

            // The closures capture by value; the shared holder lets prepare, run and finish all
            // reach the same buffer.
            auto ours = std::make_shared<std::unique_ptr<StringBuffer> >();
            // Set up once, outside the timing, and reused by every run of this workload.
            auto conv = std::make_shared<CharsetConvert>();
            conv->setFromCharset("utf-8");
            conv->setToCharset(target);
            auto ok = std::make_shared<bool>(false);
            // convert() leaves its result in the buffer it is given, so each run needs a fresh
            // copy of the UTF-8 text, made untimed in prepare.
            cases.push_back({"ours",
                             [=] {
                                 *ours = std::make_unique<StringBuffer>(
                                     text->data(), static_cast<int32_t>(text->size()));
                             },
                             [=] { *ok = conv->convert(**ours); },
                             [=] {
                                 // A failed conversion reports 0, which stands out beside the
                                 // other case's CRC.
                                 uint64_t crc =
                                     *ok ? crcOf((*ours)->getString(), (*ours)->getSize()) : 0;
                                 ours->reset();
                                 return crc;
                             }});

            auto out = std::make_shared<std::unique_ptr<char[]> >();
            auto outLen = std::make_shared<int32_t>(0);
            cases.push_back(
                {"icu", [] {},
                 [=] {
                     // Neither target needs more bytes than the UTF-8 form of these words: é goes
                     // from 2 bytes to 1, and a kana or kanji from 3 to 2. The 16 extra bytes
                     // leave space for the terminator.
                     int32_t room = static_cast<int32_t>(text->size()) + 16;
                     // The output block is allocated on the clock and not zero-filled; finish
                     // frees it untimed.
                     out->reset(new char[static_cast<size_t>(room)]);
                     // ICU returns at once if the code passed in already holds a failure, so it is
                     // reset for each run.
                     UErrorCode err = U_ZERO_ERROR;
                     *outLen = ucnv_convert(target, "UTF-8", out->get(), room, text->data(),
                                            static_cast<int32_t>(text->size()), &err);
                     // Warnings do not count as failures here; -1 makes finish report 0, as the
                     // other case does.
                     if (U_FAILURE(err)) *outLen = -1;
                 },
                 [=] {
                     uint64_t crc =
                         *outLen >= 0 ? crcOf(out->get(), static_cast<size_t>(*outLen)) : 0;
                     out->reset();
                     return crc;
                 }});
            // The real text length is passed, slightly over the nominal size; a 1 MB text still
            // falls under the 2 MB limit and gets 15 repetitions by default.
            bench::runWorkload(o, workload, text->size(), cases);
        }
    }
    return 0;
}
