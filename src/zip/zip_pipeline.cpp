/*
 * Builds a one-stage pipeline on the stack, from a memory source through a deflating or copying
 * stage to the buffer sink, and runs it.
 */
#include "zip/zip_pipeline.h"

#include <memory>

#include "data/data_buffer.h"
#include "data/data_buffer_sink.h"
#include "data/data_pipeline.h"
#include "data/memory_data_source.h"
#include "data/pass_through_processor.h"
#include "log/log_base.h"
#include "zip/deflate_processor.h"

bool ZipPipeline::run() {
    if (!m_destination) {
        if (m_log) m_log->logError("Data buffer object missing when trying to stream into memory");
        return false;
    }
    // Taken before the run appends anything, so that a failure cuts back to exactly what the
    // buffer held before.
    const uint32_t sizeBefore = m_destination->getSize();
    MemoryDataSource source(m_data, m_size);
    DataBufferSink sink(m_destination);
    // Declared ahead of the pipeline, so the stage outlives the object that is given its raw
    // pointer.
    std::unique_ptr<DataProcessor> stage;
    if (m_compress) {
        stage.reset(new DeflateProcessor());
    } else {
        stage.reset(new PassThroughProcessor());
    }
    stage->setSource(&source);
    stage->allocateInputBuffer(kInputBufferSize);
    stage->setSink(&sink);
    DataPipeline pipeline;
    pipeline.setLog(m_log);
    pipeline.addStage(stage.get());
    if (pipeline.run()) return true;
    m_destination->shorten(sizeBefore);
    return false;
}
