/*
 * Drives a zip container and its entry handles through appending, lookup, copying and inflating,
 * and checks both the bytes and the messages left in each object's log. An entry starts from plain
 * bytes or from a ready deflate stream; Copy hands out the compressed form and Inflate the plain
 * one, with zlib as the independent reference. The caller owns each handle and must delete it,
 * hence the unique_ptr around them, and a handle is detached once its container is gone. The
 * remaining tests cover the output bound of the inflate helper and containers used on several
 * threads.
 */
#include "zip/cls_zip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/data_buffer.h"
#include "deflate_stream_writer.h"
#include "support/recording_log.h"
#include "zip/cls_zip_entry.h"
#include "zip/pipeline_help.h"

namespace {

// The log is rendered as XML, which is why some tests look for whole tags such as
// <max_index>0</max_index>.
std::string logText(ClsBase& object) {
    StringBuffer out;
    object.log().renderXmlText(out);
    return out.getString();
}

bool logHas(ClsBase& object, const std::string& text) {
    return logText(object).find(text) != std::string::npos;
}

Bytes bytesOf(const DataBuffer& b) {
    return Bytes(b.getData(), b.getData() + b.getSize());
}

// Appends to out and returns its address, so a buffer can be filled within a call's argument. The
// caller keeps ownership; pass an empty buffer, since earlier content would stay in front.
DataBuffer* bufferOf(const Bytes& b, DataBuffer& out) {
    out.append(b.data(), static_cast<uint32_t>(b.size()));
    return &out;
}

TEST(ClsZipTest, AppendChecksItsArgumentsInOrder) {
    // Rows that break two rules fix the order of the checks: a null name is reported before a zero
    // length, and a zero length before an empty name.
    const struct {
        const char* name;
        uint32_t count;
        const char* message;
    } cases[] = {{nullptr, 0, "null parameter"},
                 {nullptr, 5, "null parameter"},
                 {"", 0, "Data length must be > 0"},
                 {"x", 0, "Data length must be > 0"},
                 {"", 5, "No filename was provided"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new container for each row keeps messages of earlier rows out of the log.
        ClsZip zip;
        EXPECT_EQ(zip.AppendData(c.name, "hello", c.count), nullptr);
        EXPECT_TRUE(logHas(zip, c.message));
        EXPECT_TRUE(logHas(zip, "AppendData"));
        DataBuffer data;
        data.append("hello", c.count);
        EXPECT_EQ(zip.AppendCompressed(c.name, data), nullptr);
        EXPECT_TRUE(logHas(zip, "AppendCompressed"));
        // A refused append must not leave an entry behind.
        EXPECT_EQ(zip.entryCount(), 0);
    }
}

TEST(ClsZipTest, GetEntryByIndexFindsEntriesInOrderAndRefusesBadIndexes) {
    ClsZip zip;
    std::unique_ptr<ClsZipEntry> a(zip.AppendData("a", "first", 5));
    std::unique_ptr<ClsZipEntry> b(zip.AppendData("b", "second", 6));
    ASSERT_TRUE(a && b);
    const struct {
        int32_t index;
        const char* expected;
    } found[] = {{0, "first"}, {1, "second"}};
    for (const auto& f : found) {
        std::unique_ptr<ClsZipEntry> e(zip.GetEntryByIndex(f.index));
        ASSERT_TRUE(e);
        DataBuffer out;
        ASSERT_TRUE(e->Inflate(out));  // plain data comes back as it is
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.getData()), out.getSize()),
                  f.expected);
    }
    // With one entry only index 0 is valid, so 1 is the first index past the end.
    for (int32_t bad : {1, -1, 1000}) {
        SCOPED_TRACE(bad);
        ClsZip one;
        std::unique_ptr<ClsZipEntry> only(one.AppendData("x", "q", 1));
        EXPECT_EQ(one.GetEntryByIndex(bad), nullptr);
        const std::string text = logText(one);
        EXPECT_NE(text.find("<index>" + std::to_string(bad) + "</index>"), std::string::npos);
        EXPECT_NE(text.find("<max_index>0</max_index>"), std::string::npos);
        EXPECT_NE(text.find("<error>Bad index</error>"), std::string::npos);
    }
}

TEST(ClsZipTest, CopyDeflatesAndInflateReturnsPlainData) {
    // A single byte, long text and random data, which deflate can hardly shrink.
    for (const Bytes& input : {Bytes{'a'}, textSample(200000), randomSample(70000)}) {
        ClsZip zip;
        std::unique_ptr<ClsZipEntry> entry(
            zip.AppendData("data.dat", input.data(), static_cast<uint32_t>(input.size())));
        ASSERT_TRUE(entry);
        DataBuffer compressed;
        compressed.append("#", 1);  // Copy appends
        ASSERT_TRUE(entry->Copy(compressed));
        EXPECT_EQ(compressed.getData()[0], '#');
        // Skips the '#' so that zlib sees the stream alone.
        const Bytes stream(compressed.getData() + 1, compressed.getData() + compressed.getSize());
        Bytes back;
        ASSERT_TRUE(zlibRawInflate(stream, back));
        EXPECT_TRUE(back == input);
        DataBuffer plain;
        ASSERT_TRUE(entry->Inflate(plain));
        EXPECT_TRUE(bytesOf(plain) == input);
    }
}

TEST(ClsZipTest, CompressedEntriesCopyAsGivenAndInflateOrFail) {
    const Bytes input = textSample(50000);
    const Bytes stream = zlibDeflate(input, 9, Z_DEFAULT_STRATEGY);
    const struct {
        const char* name;
        // The 0xFF bytes fail at once: the low three bits of the first byte announce a final block
        // of type 3, which deflate reserves.
        Bytes data;
        bool inflates;
    } cases[] = {{"valid stream", stream, true},
                 {"cut short", Bytes(stream.begin(), stream.begin() + stream.size() / 2), false},
                 {"not deflate", Bytes(100, 0xFF), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClsZip zip;
        DataBuffer given;
        std::unique_ptr<ClsZipEntry> entry(
            zip.AppendCompressed("data.dat", *bufferOf(c.data, given)));
        ASSERT_TRUE(entry);
        DataBuffer copied;
        // Copy passes the given bytes on unchecked, so it succeeds for the broken streams too;
        // only Inflate finds the damage.
        ASSERT_TRUE(entry->Copy(copied));
        EXPECT_TRUE(bytesOf(copied) == c.data);
        DataBuffer out;
        EXPECT_EQ(entry->Inflate(out), c.inflates);
        if (c.inflates) {
            EXPECT_TRUE(bytesOf(out) == input);
        } else {
            EXPECT_TRUE(logHas(*entry, "Invalid compressed data to inflate"));
            EXPECT_TRUE(logHas(*entry, "data.dat"));
        }
    }
}

TEST(ClsZipTest, HandlesOutliveTheirContainerSafely) {
    std::unique_ptr<ClsZipEntry> first, second;
    {
        ClsZip zip;
        first.reset(zip.AppendData("x", "abc", 3));
        second.reset(zip.GetEntryByIndex(0));  // two handles on one entry
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(second->isAttached());
        first.reset();  // deleting one handle leaves the other working
        DataBuffer out;
        EXPECT_TRUE(second->Inflate(out));
    }
    // The container was destroyed at the end of the block. The handle is still a valid object, but
    // it has no entry to work on.
    EXPECT_FALSE(second->isAttached());
    DataBuffer out;
    EXPECT_FALSE(second->Copy(out));
    EXPECT_FALSE(second->Inflate(out));
    EXPECT_TRUE(logHas(*second, "Object not initialized"));
    // The failed calls must leave the output untouched.
    EXPECT_EQ(out.getSize(), 0u);
}

TEST(PipelineHelpTest, OutputBeyondTheBoundFailsWithAReason) {
    const Bytes bomb = zlibDeflate(repeatedSample(8u << 20), 9, Z_DEFAULT_STRATEGY);
    // Shows that the input is tiny, so the failure below comes from the size of the output.
    ASSERT_LT(bomb.size(), 20000u);
    DataBuffer out;
    RecordingLog log;
    EXPECT_FALSE(PipelineHelp::inflateInto(bomb.data(), static_cast<uint32_t>(bomb.size()), &out,
                                           &log, 1u << 20));
    // A failed call may leave partial output, but no more than the bound of 1 MiB.
    EXPECT_LE(out.getSize(), 1u << 20);
    EXPECT_TRUE(log.has("E:Inflated data exceeds the size limit"));
    DataBuffer whole;
    // Without an explicit bound the same stream inflates to its full 8 MiB, and a null log is
    // accepted.
    EXPECT_TRUE(PipelineHelp::inflateInto(bomb.data(), static_cast<uint32_t>(bomb.size()), &whole,
                                          nullptr));
    EXPECT_EQ(whole.getSize(), 8u << 20);
    EXPECT_FALSE(PipelineHelp::inflateInto(bomb.data(), 10, nullptr, &log));
    EXPECT_TRUE(log.has("E:Data buffer object missing when trying to stream into memory"));
}

// Containers on several threads at once, each thread with its own: the
// shared fixed tables and counters stay correct.
TEST(ClsZipTest, ContainersOnSeveralThreadsWorkIndependently) {
    std::vector<std::thread> threads;
    // One slot for each thread. Separate int elements can be written at the same time without a
    // lock, which the packed bits of vector<bool> would not allow.
    std::vector<int> good(6, 0);
    for (int t = 0; t < 6; ++t) {
        // t is copied because the loop goes on changing it; good can be a reference because it
        // outlives the joined threads.
        threads.emplace_back([t, &good] {
            const Bytes input = textSample(30000 + 1000 * t, 100 + t);
            for (int round = 0; round < 5; ++round) {
                ClsZip zip;
                std::unique_ptr<ClsZipEntry> plain(
                    zip.AppendData("p", input.data(), static_cast<uint32_t>(input.size())));
                DataBuffer stream;
                // A failure just returns and leaves this thread's slot at 0, which the final
                // comparison reports.
                if (!plain || !plain->Copy(stream)) return;
                std::unique_ptr<ClsZipEntry> packed(zip.AppendCompressed("c", stream));
                DataBuffer back;
                if (!packed || !packed->Inflate(back) || bytesOf(back) != input) return;
                // Z_FIXED makes zlib use the fixed Huffman codes, so decoding this stream needs
                // the shared fixed tables.
                const Bytes fixed = zlibDeflate(input, 6, Z_FIXED);
                if (inflateOurs(fixed).output != input) return;
            }
            good[t] = 1;
        });
    }
    // All threads must have finished before good is read.
    for (auto& th : threads) th.join();
    EXPECT_EQ(good, std::vector<int>(6, 1));
}

}  // namespace
