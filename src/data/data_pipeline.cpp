/*
 * Runs the stages in the order they were added, one time slice each per pass, and decides after
 * each pass whether to go on. The decision rests on three things gathered during the pass: bytes
 * still pending, whether the first stage's source is exhausted, and the change in the stages'
 * summed work counters.
 */
#include "data/data_pipeline.h"

#include <atomic>
#include <cstdio>

#include "data/data_processor.h"
#include "log/log_base.h"

namespace {
std::atomic<int32_t> g_pipelineCounter{1};
}

DataPipeline::DataPipeline() {
    char name[40];
    std::snprintf(name, sizeof name, "DataPipeline_%d", static_cast<int>(g_pipelineCounter++));
    m_name.setString(name);
}

DataPipeline::~DataPipeline() = default;

void DataPipeline::addStage(DataProcessor* stage) {
    if (stage) m_stages.append(stage);
}

uint64_t DataPipeline::totalWork() const {
    uint64_t work = 0;
    for (int32_t i = 0; i < m_stages.getSize(); ++i) work += stageAt(i)->workDone();
    return work;
}

bool DataPipeline::run() {
    m_stopReason = StopReason::None;
    m_passes = 0;
    const int32_t count = m_stages.getSize();
    for (int32_t i = 0; i < count; ++i) stageAt(i)->begin();
    // Without stages there is nothing to move, so the run succeeds with zero passes.
    bool completed = count == 0;
    while (!completed) {
        ++m_passes;
        // Work counters are not reset between runs, so only the difference across a pass tells
        // whether anything moved.
        const uint64_t workBefore = totalWork();
        uint64_t pending = 0;
        bool sourceExhausted = false;
        bool sliceFailed = false;
        for (int32_t i = 0; i < count; ++i) {
            DataProcessor* stage = stageAt(i);
            stage->setLog(m_log);
            try {
                if (stage->timeSlice() < 0) sliceFailed = true;
            } catch (...) {
                if (m_log) m_log->logError("Exception occured in data pipeline time slice.");
                sliceFailed = true;
            }
            if (i == 0) sourceExhausted = stage->sourceExhausted();
            // Taken after the stage's own slice, when the stage before it has already written for
            // this pass; a zero sum therefore means that no stage kept anything back.
            pending += stage->pendingBytes();
        }
        if (pending == 0 && sourceExhausted) {
            completed = true;
        } else if (sliceFailed) {
            m_stopReason = StopReason::SliceFailed;
            if (m_log) m_log->logError("Data pipeline stopped after a failed time slice.");
            break;
        } else if (totalWork() == workBefore) {
            m_stopReason = StopReason::NoProgress;
            if (m_log) m_log->logError("Data pipeline stopped: no stage made progress.");
            break;
        }
    }
    // Reached after a stop as well as after success, because exceptions from a slice are caught
    // inside the loop.
    for (int32_t i = 0; i < count; ++i) stageAt(i)->end();
    return completed;
}
