// PipelineHelp: the inflating data path of a zip entry. It decodes a whole
// raw deflate stream with an InflateState2 into a sink that appends to the
// destination buffer, and succeeds only when the stream ended within the
// data. Output appended before a failure stays in the destination.
//
// The output of one stream is bounded (kMaxInflatedSize, 1 GiB): a small
// stream that would expand beyond it fails with a logged reason instead of
// exhausting memory.
#pragma once

#include <cstdint>

class DataBuffer;
class LogBase;

class PipelineHelp {
  public:
    static constexpr uint32_t kMaxInflatedSize = 1u << 30;

    // maxSize bounds what the call may append (tests use smaller bounds).
    static bool inflateInto(const unsigned char* data, uint32_t size, DataBuffer* destination,
                            LogBase* log, uint32_t maxSize = kMaxInflatedSize);
};
