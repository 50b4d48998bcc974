// Which code pages of the charset table the engine converts: for each, the
// printable characters of the Basic Multilingual Plane that it can encode
// (its printable repertoire) must come back unchanged through UTF-16, and the
// bytes must come back unchanged too. Prints one line per code page and the
// count.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "data/data_buffer.h"
#include "support/recording_log.h"
#include "text/charset_reference_table.h"
#include "text/multi_lang_code_pages.h"
#include "text/multi_lang_impl.h"

namespace {

std::u16string unitsOf(const DataBuffer& data) {
    return std::u16string(reinterpret_cast<const char16_t*>(data.getData()), data.getSize() / 2);
}

bool isPrintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;         // controls
    if (c >= 0xD800 && c <= 0xF8FF) return false;                   // surrogates, private use
    if ((c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE) return false;  // noncharacters
    return true;
}

struct Coverage {
    size_t repertoire = 0;
    bool roundTrip = false;
    std::string problem;
};

// Encodes and decodes units with the engine; false when either step fails.
bool throughCodePage(MultiLangImpl& engine, int32_t page, const std::u16string& units,
                     std::u16string& back) {
    DataBuffer encoded, decoded;
    if (!engine.fromUnicode(page, units.data(), static_cast<uint32_t>(units.size() * 2), encoded,
                            nullptr) ||
        !engine.toUnicode(page, encoded.getData(), encoded.getSize(), decoded, nullptr))
        return false;
    back = unitsOf(decoded);
    return true;
}

// The characters of printable that come back as themselves. Characters are
// taken in blocks; each comes back as itself or as '?' when the code page
// lacks it, unless the code page merges or splits characters (ISCII), and
// then the block is taken one character at a time.
bool repertoireOf(MultiLangImpl& engine, int32_t page, const std::u16string& printable,
                  std::u16string& repertoire) {
    constexpr size_t kBlock = 64;
    for (size_t start = 0; start < printable.size(); start += kBlock) {
        std::u16string block = printable.substr(start, kBlock), back;
        if (!throughCodePage(engine, page, block, back)) return false;
        if (back.size() == block.size()) {
            for (size_t i = 0; i < block.size(); ++i) {
                if (back[i] == block[i]) repertoire.push_back(block[i]);
            }
            continue;
        }
        for (char16_t c : block) {
            if (!throughCodePage(engine, page, std::u16string(1, c), back)) return false;
            if (back == std::u16string(1, c)) repertoire.push_back(c);
        }
    }
    return true;
}

Coverage measure(MultiLangImpl& engine, int32_t page, const std::u16string& printable) {
    Coverage result;
    std::u16string repertoire;
    if (!repertoireOf(engine, page, printable, repertoire)) {
        result.problem = "conversion failed";
        return result;
    }
    result.repertoire = repertoire.size();
    if (repertoire.empty()) {
        result.problem = "no character encodes";
        return result;
    }
    // The whole repertoire in one text: characters and bytes both come back.
    DataBuffer bytes, units, again;
    uint32_t size = static_cast<uint32_t>(repertoire.size() * 2);
    result.roundTrip =
        engine.fromUnicode(page, repertoire.data(), size, bytes, nullptr) &&
        engine.toUnicode(page, bytes.getData(), bytes.getSize(), units, nullptr) &&
        unitsOf(units) == repertoire &&
        engine.fromUnicode(page, units.getData(), units.getSize(), again, nullptr) &&
        std::string(reinterpret_cast<const char*>(again.getData()), again.getSize()) ==
            std::string(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize());
    if (!result.roundTrip) result.problem = "round trip changed the text";
    return result;
}

const char* engineName(CodePageEngine engine) {
    switch (engine) {
        case CodePageEngine::Icu:
            return "ICU";
        case CodePageEngine::Iconv:
            return "iconv";
        case CodePageEngine::Utf16Le:
            return "built in";
        case CodePageEngine::None:
            break;
    }
    return "none";
}

}  // namespace

TEST(CharsetCoverage, EveryTableCodePageHasAnImplementationRow) {
    std::set<int32_t> reference;
    for (const auto& [name, page] : referenceCharsetNames()) reference.insert(page);
    ASSERT_EQ(reference.size(), 146u);
    std::set<int32_t> rows;
    for (int32_t i = 0; i < kCodePageImplementationCount; ++i) {
        rows.insert(kCodePageImplementations[i].codePage);
        if (i > 0) {
            EXPECT_LT(kCodePageImplementations[i - 1].codePage,
                      kCodePageImplementations[i].codePage);
        }
    }
    EXPECT_EQ(rows, reference);
}

TEST(CharsetCoverage, PrintableRepertoireRoundTripsThroughUtf16) {
    std::u16string printable;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (isPrintable(c)) printable.push_back(static_cast<char16_t>(c));
    }
    std::unique_ptr<MultiLangImpl> engine(MultiLangImpl::create(nullptr));
    ASSERT_NE(engine, nullptr);
    int working = 0;
    std::printf("code page  engine    characters  round trip\n");
    for (int32_t i = 0; i < kCodePageImplementationCount; ++i) {
        const CodePageImplementation& row = kCodePageImplementations[i];
        if (row.engine == CodePageEngine::None) {
            // Neither engine has it: it fails as a platform conversion fails.
            RecordingLog log;
            DataBuffer out;
            EXPECT_FALSE(engine->toUnicode(row.codePage, "abc", 3, out, &log)) << row.codePage;
            EXPECT_TRUE(log.has("E:Failed to create Unicode charset converter")) << row.codePage;
            std::printf("%9d  %-8s  %10s  no\n", row.codePage, engineName(row.engine), "-");
            continue;
        }
        Coverage coverage = measure(*engine, row.codePage, printable);
        EXPECT_TRUE(coverage.roundTrip)
            << row.codePage << " (" << row.converterName << "): " << coverage.problem;
        if (coverage.roundTrip) ++working;
        std::printf("%9d  %-8s  %10zu  %s\n", row.codePage, engineName(row.engine),
                    coverage.repertoire, coverage.roundTrip ? "yes" : coverage.problem.c_str());
    }
    std::printf("%d of %d code pages convert their printable repertoire both ways\n", working,
                kCodePageImplementationCount);
}
