// DataProcessor: one stage of a data pipeline. A first stage reads from its
// DataSource through an input buffer; a later stage takes its input from its
// own ring (50000 bytes), where the stage before it writes (the processor is
// itself that stage's MemoryDataSink). Every stage delivers to its DataSink.
// The pipeline hands it the log before each time slice; timeSlice() returns
// 0, or -1 when a read or write failed.
//
// A stage counts the work it does (bytes read, bytes delivered, the end
// passed on, and whatever a concrete stage adds), so that the pipeline can
// tell a pass that moved nothing from one that did.
#pragma once

#include <cstdint>

#include "data/data_source.h"
#include "data/memory_data_sink.h"
#include "sys/orvalex_object.h"
#include "text/string_buffer.h"

class LogBase;

class DataProcessor : public MemoryDataSink, public OrvalexObject {
  public:
    static constexpr int32_t kRingCapacity = 50000;

    DataProcessor();
    ~DataProcessor() override;

    virtual const char* typeName() const = 0;
    virtual void begin() {}
    virtual void end() {}
    virtual int32_t timeSlice() = 0;

    void setSource(DataSource* source) { m_source = source; }
    void setSink(DataSink* sink) { m_sink = sink; }
    void setLog(LogBase* log) { m_log = log; }
    DataSource* source() const { return m_source; }
    DataSink* sink() const { return m_sink; }
    const char* name() const { return m_name.getString(); }

    // Input buffer of a first stage: borrowed storage, or owned and allocated here.
    void useInputBuffer(unsigned char* storage, uint32_t size);
    void allocateInputBuffer(uint32_t size);
    void releaseInputBuffer();
    uint32_t inputCapacity() const { return m_inputCapacity; }

    // True when the stage has no source or its source is at its end.
    bool sourceExhausted() const { return !m_source || m_source->endOfData(); }
    uint64_t workDone() const { return m_workDone; }

  protected:
    // Reads up to the input buffer's capacity into it; false when the read fails.
    bool readSource(uint32_t* count);
    // Writes n bytes to the sink; false without a sink or when the write fails.
    bool deliver(const unsigned char* bytes, uint32_t n);
    // Room in the sink now (0 without a sink).
    uint32_t sinkRoom();
    // Tells the sink that no more data will come.
    void passEndOn();
    void noteWork(uint64_t amount) { m_workDone += amount; }

    StringBuffer m_name;
    bool m_inputOwned = false;
    unsigned char* m_input = nullptr;
    uint32_t m_inputCapacity = 0;
    DataSource* m_source = nullptr;  // not owned
    DataSink* m_sink = nullptr;      // not owned
    LogBase* m_log = nullptr;        // not owned

  private:
    uint64_t m_workDone = 0;
};
