/*
 * Runs DeflateProcessor as the one stage of a DataPipeline and checks that it turns a memory
 * source into a single raw deflate stream. runDeflate wires source, stage and sink, runs the
 * pipeline and leaves the result in the caller's sink, where the tests decode it with zlib and, in
 * the first test, the project's inflater too. The sinks limit how much one write may carry, which
 * shows whether the stage splits its output to fit. The failure test wires its pipelines by hand,
 * because each leaves out one piece the stage needs.
 */
#include "zip/deflate_processor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "data/data_pipeline.h"
#include "data/memory_data_source.h"
#include "deflate_stream_writer.h"

namespace {

// A final sink with little room that records the size of every piece.
class NarrowSink : public DataSink {
  public:
    explicit NarrowSink(uint32_t room) : m_room(room) {}
    bool write(const unsigned char* bytes, uint32_t count) override {
        // An oversized piece is refused whole and leaves no trace in received, so a stage that
        // ignores freeSpace fails the run.
        if (count > m_room) return false;
        received.insert(received.end(), bytes, bytes + count);
        largestPiece = std::max(largestPiece, count);
        return true;
    }
    uint32_t pendingBytes() const override { return 0; }
    bool freeSpace(uint32_t* count) override {
        *count = m_room;
        // The room is a limit per write and never shrinks: a sink with room 1 still takes a whole
        // stream, byte by byte.
        return true;
    }
    Bytes received;
    uint32_t largestPiece = 0;

  private:
    uint32_t m_room;
};

struct Recorder : NarrowSink {
    // Room this large leaves the processor's own limit as the one that counts, so largestPiece
    // shows the size it picks itself.
    Recorder() : NarrowSink(0x7FFFFFFF) {}
};

bool runDeflate(const Bytes& input, DataSink* sink) {
    MemoryDataSource source(input.data(), static_cast<uint32_t>(input.size()));
    DeflateProcessor deflater;
    deflater.setSource(&source);
    deflater.allocateInputBuffer(60000);
    deflater.setSink(sink);
    DataPipeline pipeline;
    pipeline.addStage(&deflater);
    const bool ok = pipeline.run();
    EXPECT_TRUE(deflater.finished());
    EXPECT_TRUE(sink->inputEnded());
    return ok;
}

TEST(DeflateProcessorTest, WritesOneRawStreamThatInflatesToTheInput) {
    const struct {
        const char* name;
        Bytes data;
    } inputs[] = {{"empty", {}},
                  {"one byte", {'a'}},
                  {"text beyond the input buffer", textSample(250000)},
                  {"random, output beyond 25000 bytes", randomSample(180000)},
                  {"repetitive", repeatedSample(1000000)}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        Recorder sink;
        ASSERT_TRUE(runDeflate(input.data, &sink));
        EXPECT_LE(sink.largestPiece, DeflateProcessor::kOutputSize);
        Bytes viaZlib;
        ASSERT_TRUE(zlibRawInflate(sink.received, viaZlib));  // raw: no header, no trailer
        EXPECT_TRUE(viaZlib == input.data);
        const InflateResult ours = inflateOurs(sink.received);
        EXPECT_EQ(ours.count, sink.received.size());
        EXPECT_TRUE(ours.output == input.data);
        // The same bytes as zlib at level 6, memory level 8, default strategy.
        EXPECT_TRUE(sink.received == zlibDeflate(input.data, 6, Z_DEFAULT_STRATEGY));
    }
}

TEST(DeflateProcessorTest, NarrowNextStageGetsEveryByteOnce) {
    const Bytes input = randomSample(90000, 5);
    // Room 1 makes every byte a separate write. Random input hardly compresses, so even 24999
    // needs at least four writes for about 90000 bytes.
    for (uint32_t room : {1u, 13u, 24999u}) {
        SCOPED_TRACE(room);
        NarrowSink sink(room);
        ASSERT_TRUE(runDeflate(input, &sink));
        EXPECT_LE(sink.largestPiece, room);
        Bytes back;
        ASSERT_TRUE(zlibRawInflate(sink.received, back));
        EXPECT_TRUE(back == input);
    }
}

TEST(DeflateProcessorTest, FailuresEndTheRunInsteadOfLooping) {
    const Bytes input = textSample(1000);
    {
        DataBufferSink noTarget;  // every write fails
        MemoryDataSource source(input.data(), 1000);
        DeflateProcessor deflater;
        deflater.setSource(&source);
        deflater.allocateInputBuffer(60000);
        deflater.setSink(&noTarget);
        DataPipeline pipeline;
        pipeline.addStage(&deflater);
        EXPECT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.stopReason(), DataPipeline::StopReason::SliceFailed);
    }
    {
        DataBuffer out;
        DataBufferSink sink(&out);
        MemoryDataSource source(input.data(), 1000);
        DeflateProcessor deflater;  // no input buffer: nothing can be read
        deflater.setSource(&source);
        deflater.setSink(&sink);
        DataPipeline pipeline;
        pipeline.addStage(&deflater);
        EXPECT_FALSE(pipeline.run());
        // A run that can read nothing must also leave the target empty, without a stray block
        // header.
        EXPECT_EQ(out.getSize(), 0u);
    }
    DeflateProcessor unused;
    EXPECT_STREQ(unused.typeName(), "DeflateProcessor");
    EXPECT_EQ(unused.pendingBytes(), 1u);  // not finished
}

}  // namespace
