// DataPipeline: drives a chain of DataProcessor stages (not owned; the owner
// wires each stage's source and sink) in passes of one time slice per stage
// until the first stage's source is exhausted and nothing is pending.
//
// run() returns true when everything went through. It stops early, returning
// false and logging why, after a pass in which a time slice failed (returned
// -1 or threw) or in which no stage did any work, so a source or sink that
// keeps failing cannot keep the run going forever. stopReason() tells which.
#pragma once

#include <cstdint>

#include "sys/ext_ptr_array.h"
#include "text/string_buffer.h"

class DataProcessor;
class LogBase;

class DataPipeline {
  public:
    enum class StopReason { None, SliceFailed, NoProgress };

    DataPipeline();
    DataPipeline(const DataPipeline&) = delete;
    DataPipeline& operator=(const DataPipeline&) = delete;
    virtual ~DataPipeline();

    void addStage(DataProcessor* stage);
    bool run();

    void setLog(LogBase* log) { m_log = log; }
    const char* name() const { return m_name.getString(); }
    int32_t stageCount() const { return m_stages.getSize(); }
    StopReason stopReason() const { return m_stopReason; }
    int32_t passCount() const { return m_passes; }

  private:
    DataProcessor* stageAt(int32_t i) const { return m_stages.at<DataProcessor>(i); }
    uint64_t totalWork() const;

    ExtPtrArray m_stages;  // not owning
    StringBuffer m_name;
    LogBase* m_log = nullptr;
    StopReason m_stopReason = StopReason::None;
    int32_t m_passes = 0;
};
