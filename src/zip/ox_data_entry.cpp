/*
 * Serves the held bytes in either form: they are copied when they already have the form asked for,
 * and otherwise run through ZipPipeline or PipelineHelp.
 */
#include "zip/ox_data_entry.h"

#include "zip/pipeline_help.h"
#include "zip/zip_pipeline.h"

OX_DataEntry::OX_DataEntry(const void* data, uint32_t count, bool compressed)
    : m_compressed(compressed) {
    m_data.appendExact(data, count);
}

OX_DataEntry::~OX_DataEntry() = default;

bool OX_DataEntry::copyCompressed(DataBuffer& out) {
    // Empty data succeeds without appending anything, not even an empty deflate stream.
    if (m_data.isEmpty()) return true;
    if (m_compressed) {
        out.append(m_data.getData(), m_data.getSize());
        return true;
    }
    ZipPipeline path(m_data.getData(), m_data.getSize(), &out, m_log, m_compressionMethod != 0);
    return path.run();
}

bool OX_DataEntry::inflate(DataBuffer& out) {
    if (m_data.isEmpty()) return true;
    if (!m_compressed) {
        out.append(m_data.getData(), m_data.getSize());
        return true;
    }
    return PipelineHelp::inflateInto(m_data.getData(), m_data.getSize(), &out, m_log);
}
