/*
 * Exercises the parts of a data pipeline one at a time, then whole chains of them. The first tests
 * check the ring buffer, a stage's own storage, the memory source and the buffer sink in
 * isolation. The pipeline tests connect source, stages and sink, call run() and compare the bytes
 * that arrive with those that went in. A chain that is to deliver data is wired first: the first
 * stage gets the source and an input buffer, each stage gets its successor as sink, and the stages
 * join the pipeline in the order the data takes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "data/data_pipeline.h"
#include "data/mem_dealer.h"
#include "data/memory_data_sink.h"
#include "data/memory_data_source.h"
#include "data/pass_through_processor.h"
#include "data/streaming_buffer.h"
#include "support/recording_log.h"
#include "sys/progress_monitor.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The term i / 251 keeps the pattern from repeating every 256 bytes: index 0 gives 0, while index
// 256 gives 0 + 1 = 1. A chunk that is lost, doubled or swapped on its way thus shows up when
// input and output are compared.
Bytes sample(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + i / 251) & 0xFF);
    return b;
}

Bytes bytesOf(const DataBuffer& b) {
    return Bytes(b.getData(), b.getData() + b.getSize());
}

// A final sink that takes at most `room` bytes per call and records them.
class NarrowSink : public DataSink {
  public:
    explicit NarrowSink(uint32_t room) : m_room(room) {}
    // All or nothing: a call with more than m_room bytes is refused and records nothing, so the
    // stage in front has to cut its data to the size that freeSpace reports.
    bool write(const unsigned char* bytes, uint32_t count) override {
        if (count > m_room) return false;
        received.insert(received.end(), bytes, bytes + count);
        return true;
    }
    // Accepted bytes go straight into received, so none are left waiting here.
    uint32_t pendingBytes() const override { return 0; }
    // The answer does not shrink as bytes arrive, because the limit holds for a single call and
    // not for the total.
    bool freeSpace(uint32_t* count) override {
        *count = m_room;
        return true;
    }
    Bytes received;

  private:
    uint32_t m_room;
};

// Overrides nothing but timeSlice, so it is wired like the stage it derives from and throws as
// soon as the pipeline gives it a slice.
class ThrowingStage : public PassThroughProcessor {
  public:
    int32_t timeSlice() override { throw std::runtime_error("boom"); }
};

TEST(StreamingBufferTest, RingWritesWrapAndRegionsFollowTheStoredBytes) {
    StreamingBuffer ring;
    ring.initialise(10);
    const unsigned char* a = reinterpret_cast<const unsigned char*>("0123456789ABCDEFGH");
    EXPECT_EQ(ring.write(a, 6), 6u);
    ring.consume(6);                  // empty again, read position 6
    EXPECT_EQ(ring.write(a, 3), 3u);  // an empty ring starts over at 0
    EXPECT_EQ(ring.readPosition(), 0u);
    ring.consume(3);

    // 8 bytes stored from read position 6: regions of 4 and 4.
    ring.initialise(10);
    ring.write(a, 10);  // full: write position wraps to 0
    EXPECT_EQ(ring.writePosition(), 0u);
    // Leaves "6789" at positions 6 to 9, so the next write has to use the freed front of the ring.
    ring.consume(6);
    EXPECT_EQ(ring.write(a + 10, 4), 4u);  // goes to 0..3
    ring.consume(0);
    const unsigned char *first, *second;
    uint32_t firstLength, secondLength;
    // The first region runs from the read position to the end of the ring, 10 - 6 = 4 bytes; the
    // second holds the remaining 8 - 4 = 4 bytes that wrapped to the start.
    ring.storedRegions(&first, &firstLength, &second, &secondLength);
    EXPECT_EQ(ring.stored(), 8u);
    EXPECT_EQ(ring.readPosition(), 6u);
    EXPECT_EQ(firstLength, 4u);
    EXPECT_EQ(secondLength, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 4), "6789");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 4), "ABCD");
    EXPECT_EQ(ring.write(a, 5), 2u);  // only two bytes are free
    EXPECT_EQ(ring.freeBytes(), 0u);
    EXPECT_EQ(ring.freeBytes() + ring.stored(), ring.capacity());
    // Consuming is capped at what is stored: 10 bytes are there, so asking for 100 empties the
    // ring instead of driving the count below zero.
    ring.consume(100);
    EXPECT_EQ(ring.stored(), 0u);
    EXPECT_EQ(ring.freeBytes(), 10u);

    StreamingBuffer none;
    // A negative size counts as zero capacity, and a write then reports 0 bytes taken.
    none.initialise(-5);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_EQ(none.write(a, 3), 0u);
}

TEST(MemoryDataSinkTest, StageRingStoresWhatFitsAndReportsTheRest) {
    PassThroughProcessor stage;
    ProgressMonitor monitor(nullptr, 0, 0, 100000);
    stage.setProgressMonitor(&monitor);
    // One byte more than a stage stores. The write returns false although the first 50000 bytes
    // were kept, so false does not mean that nothing was taken; the totals and the monitor count
    // the stored bytes.
    const Bytes data = sample(50001);
    EXPECT_FALSE(stage.write(data.data(), 50001));
    EXPECT_EQ(stage.pendingBytes(), 50000u);
    EXPECT_EQ(stage.totalBytes(), 50000u);
    EXPECT_EQ(monitor.done(), 50000u);
    // Starts at 1 so that the 0 checked below must have been set by the call.
    uint32_t room = 1;
    EXPECT_FALSE(stage.freeSpace(&room));
    EXPECT_EQ(room, 0u);
}

TEST(MemoryDataSourceTest, ReadsInPiecesUpToTheBufferThenEnds) {
    const Bytes data = sample(70000);
    MemoryDataSource source(data.data(), 70000);
    ProgressMonitor monitor(nullptr, 0, 0, 70000);
    source.setProgressMonitor(&monitor);
    std::vector<unsigned char> buffer(60000);
    uint32_t count = 0;
    ASSERT_TRUE(source.read(buffer.data(), 60000, &count));
    EXPECT_EQ(count, 60000u);
    EXPECT_FALSE(source.endOfData());
    EXPECT_EQ(std::memcmp(buffer.data(), data.data(), 60000), 0);
    // This read is cut to 70000 - 60000 = 10000 bytes and still succeeds. The end shows in
    // endOfData at once, while read itself returns false only when called again with nothing left.
    ASSERT_TRUE(source.read(buffer.data(), 60000, &count));
    EXPECT_EQ(count, 10000u);
    EXPECT_EQ(std::memcmp(buffer.data(), data.data() + 60000, 10000), 0);
    EXPECT_TRUE(source.endOfData());
    EXPECT_FALSE(source.read(buffer.data(), 60000, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(source.totalDelivered(), 70000u);
    EXPECT_EQ(monitor.done(), 70000u);
}

TEST(DataBufferSinkTest, AppendsEverythingAndRespectsItsLimit) {
    DataBuffer target;
    DataBufferSink sink(&target, 10);
    uint32_t room = 0;
    EXPECT_TRUE(sink.freeSpace(&room));
    // The limit of 10 is not reflected here; a caller learns of it from a refused write.
    EXPECT_EQ(room, 0x7FFFFFFFu);
    EXPECT_TRUE(sink.write(reinterpret_cast<const unsigned char*>("abcdefgh"), 8));
    EXPECT_EQ(sink.pendingBytes(), 0u);
    EXPECT_EQ(sink.totalBytes(), 0u);  // a buffer sink does not count
    // 8 + 3 = 11 exceeds the limit of 10, and the piece is refused as a whole: the target keeps
    // its 8 bytes.
    EXPECT_FALSE(sink.write(reinterpret_cast<const unsigned char*>("xyz"), 3));
    EXPECT_TRUE(sink.limitReached());
    EXPECT_EQ(target.getSize(), 8u);
    DataBufferSink noTarget;
    EXPECT_FALSE(noTarget.write(reinterpret_cast<const unsigned char*>("a"), 1));
}

// Wires source, stages and sink into a pipeline that is ready to run. The parts are handed
// pointers to sibling members, so a Chain has to stay where it was built and the vector must not
// be resized afterwards. There must be at least one stage, because processors[0] is used without a
// check.
struct Chain {
    explicit Chain(const Bytes& input, int stages, uint32_t inputBuffer)
        : source(input.data(), static_cast<uint32_t>(input.size())),
          sink(&out),
          processors(stages) {
        processors[0].setSource(&source);
        processors[0].allocateInputBuffer(inputBuffer);
        for (int i = 0; i < stages; ++i) {
            // The last stage feeds the final sink, the others their successor. Both branches are
            // cast because the two pointer types have no common type of their own.
            processors[i].setSink(i + 1 < stages ? static_cast<DataSink*>(&processors[i + 1])
                                                 : static_cast<DataSink*>(&sink));
            pipeline.addStage(&processors[i]);
        }
        pipeline.setLog(&log);
    }
    MemoryDataSource source;
    DataBuffer out;
    DataBufferSink sink;
    std::vector<PassThroughProcessor> processors;
    DataPipeline pipeline;
    RecordingLog log;
};

TEST(DataPipelineTest, EmptySourceEndsAfterOnePass) {
    Chain chain(Bytes(), 1, 60000);
    EXPECT_TRUE(chain.pipeline.run());
    EXPECT_EQ(chain.pipeline.passCount(), 1);
    EXPECT_EQ(chain.out.getSize(), 0u);
    EXPECT_TRUE(chain.sink.inputEnded());
}

TEST(DataPipelineTest, StagesPassEverythingOnInOrder) {
    // 70000 bytes need two reads through a 60000-byte buffer, and 200000 bytes through 7000 need
    // at least 29. A 60000-byte buffer also exceeds the 50000 bytes a stage can store, so with
    // four stages a full read does not fit into the next stage at once.
    const struct {
        size_t size;
        int stages;
        uint32_t inputBuffer;
    } cases[] = {{1, 1, 60000}, {70000, 1, 60000}, {200000, 3, 7000}, {123457, 4, 60000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes input = sample(c.size);
        Chain chain(input, c.stages, c.inputBuffer);
        EXPECT_TRUE(chain.pipeline.run());
        EXPECT_EQ(chain.pipeline.stopReason(), DataPipeline::StopReason::None);
        EXPECT_EQ(chain.out.getSize(), input.size());
        EXPECT_TRUE(bytesOf(chain.out) == input);
        EXPECT_TRUE(chain.sink.inputEnded());
        EXPECT_TRUE(chain.log.lines.empty());
    }
}

TEST(DataPipelineTest, NarrowSinkReceivesEveryByteOnce) {
    const Bytes input = sample(90000);
    MemoryDataSource source(input.data(), 90000);
    PassThroughProcessor first, second;
    // 90000 bytes at 997 a call take at least 91 writes: 90 full ones carry 89730 bytes, the last
    // one 270.
    NarrowSink sink(997);
    first.setSource(&source);
    first.allocateInputBuffer(60000);
    first.setSink(&second);
    second.setSink(&sink);
    DataPipeline pipeline;
    pipeline.addStage(&first);
    pipeline.addStage(&second);
    EXPECT_TRUE(pipeline.run());
    EXPECT_TRUE(sink.received == input);
    EXPECT_TRUE(sink.inputEnded());
}

TEST(DataPipelineTest, FailingOrStuckStagesStopTheRun) {
    const Bytes input = sample(5000);
    {
        // A sink that keeps failing: no target.
        MemoryDataSource source(input.data(), 5000);
        PassThroughProcessor stage;
        DataBufferSink sink;
        stage.setSource(&source);
        stage.allocateInputBuffer(1000);
        stage.setSink(&sink);
        DataPipeline pipeline;
        RecordingLog log;
        pipeline.setLog(&log);
        pipeline.addStage(&stage);
        EXPECT_FALSE(pipeline.run());
        EXPECT_EQ(pipeline.stopReason(), DataPipeline::StopReason::SliceFailed);
        // The failing write ends the run in its first pass; there is no retry.
        EXPECT_EQ(pipeline.passCount(), 1);
        EXPECT_TRUE(log.has("E:Data pipeline stopped after a failed time slice."));
    }
    {
        // A final sink that nobody drains fills up and then takes nothing.
        MemoryDataSource source(input.data(), 5000);
        PassThroughProcessor stage;
        MemoryDataSink sink(300);
        stage.setSource(&source);
        stage.allocateInputBuffer(1000);
        stage.setSink(&sink);
        DataPipeline pipeline;
        pipeline.addStage(&stage);
        EXPECT_FALSE(pipeline.run());
        // Only 300 of the 5000 bytes fit. The pipeline has to notice that nothing moves any more,
        // or the run would go on without end.
        EXPECT_EQ(pipeline.stopReason(), DataPipeline::StopReason::NoProgress);
        EXPECT_EQ(sink.pendingBytes(), 300u);
    }
    {
        // A time slice that throws is logged and ends the run.
        MemoryDataSource source(input.data(), 5000);
        // No input buffer is allocated for this stage, since its time slice throws before it would
        // read.
        ThrowingStage stage;
        DataBufferSink sink;
        stage.setSource(&source);
        stage.setSink(&sink);
        DataPipeline pipeline;
        RecordingLog log;
        pipeline.setLog(&log);
        pipeline.addStage(&stage);
        // The exception must not leave run(): it becomes a false return and a log line.
        EXPECT_FALSE(pipeline.run());
        EXPECT_TRUE(log.has("E:Exception occured in data pipeline time slice."));
    }
}

TEST(DataPipelineTest, NamesComeFromProcessWideCounters) {
    PassThroughProcessor a, b;
    int na = 0, nb = 0;
    // Other tests in the same process take numbers too, so the check is on the difference between
    // two objects made one after the other and not on fixed values.
    ASSERT_EQ(std::sscanf(a.name(), "processor_%d", &na), 1);
    ASSERT_EQ(std::sscanf(b.name(), "processor_%d", &nb), 1);
    EXPECT_EQ(nb, na + 1);
    DataPipeline p, q;
    ASSERT_EQ(std::sscanf(p.name(), "DataPipeline_%d", &na), 1);
    ASSERT_EQ(std::sscanf(q.name(), "DataPipeline_%d", &nb), 1);
    EXPECT_EQ(nb, na + 1);
    EXPECT_STREQ(a.typeName(), "PassThroughProcessor");
}

TEST(MemDealerTest, AllocatesAndRefusesOverflowingRequests) {
    MemDealer& dealer = MemDealer::instance();
    EXPECT_EQ(&dealer, &MemDealer::instance());
    // zlib's allocator callback gets an item count and an item size, here 10 * 100 = 1000 bytes,
    // and the memset below writes to all of them.
    void* p = MemDealer::zlibAlloc(&dealer, 10, 100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 1000);
    MemDealer::zlibFree(&dealer, p);
    // Four times SIZE_MAX / 2 does not fit in size_t, so the request must yield null and not a
    // block sized by a wrapped product.
    EXPECT_EQ(dealer.allocate(SIZE_MAX / 2, 4), nullptr);
}

}  // namespace
