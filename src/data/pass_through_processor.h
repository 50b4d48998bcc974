// PassThroughProcessor: a pipeline stage that hands its input on unchanged.
// As a first stage it reads from its source into its input buffer and
// delivers as much as the sink has room for; as a later stage it delivers
// from its ring. It passes the end of input on once everything is delivered.
#pragma once

#include "data/data_processor.h"

class PassThroughProcessor : public DataProcessor {
  public:
    PassThroughProcessor() = default;
    ~PassThroughProcessor() override;

    const char* typeName() const override { return "PassThroughProcessor"; }
    int32_t timeSlice() override;
    uint32_t pendingBytes() const override { return m_ring.stored() + m_inputPending; }

  private:
    int32_t firstStageSlice();
    int32_t laterStageSlice();

    const unsigned char* m_cursor = nullptr;
    uint32_t m_inputPending = 0;
};
