// DeflateProcessor: the pipeline stage that compresses what it reads from its
// source into one raw deflate stream (RFC 1951: no zlib header, no Adler-32
// trailer) with zlib, using fixed parameters: level 6, method 8, window bits
// -15, memory level 8, default strategy. zlib reads straight from the input
// buffer the owner gives the stage and writes into a 25000-byte output
// buffer, which goes to the next stage as it has room. Input is fed with no
// flush until the source's end is known, then with finish until zlib reports
// the end of the stream. zlib's memory comes through MemDealer.
//
// One processor serves one run. Output not yet passed on counts as pending,
// and zlib is called again only once its last output has gone on, so a next
// stage with little room loses nothing.
#pragma once

#include "data/data_processor.h"

struct z_stream_s;

class DeflateProcessor : public DataProcessor {
  public:
    static constexpr int32_t kLevel = 6;
    static constexpr int32_t kMethod = 8;
    static constexpr int32_t kWindowBits = -15;
    static constexpr int32_t kMemLevel = 8;
    static constexpr int32_t kStrategy = 0;
    static constexpr uint32_t kOutputSize = 25000;

    DeflateProcessor();
    ~DeflateProcessor() override;

    const char* typeName() const override { return "DeflateProcessor"; }
    void begin() override;
    int32_t timeSlice() override;
    uint32_t pendingBytes() const override;

    bool finished() const { return m_finished; }

  private:
    void endStream();

    int32_t m_level = kLevel;
    z_stream_s* m_stream = nullptr;
    const unsigned char* m_cursor = nullptr;
    uint32_t m_inputPending = 0;
    bool m_finished = false;
    unsigned char* m_output;
    uint32_t m_outputSize = kOutputSize;
    uint32_t m_produced = 0;
    uint32_t m_passedOn = 0;
    int32_t m_flushMode = 0;
};
