/*
 * Forwards byte counts to the progress monitor, if one is set.
 */
#include "data/data_sink.h"

#include "sys/progress_monitor.h"

DataSink::~DataSink() = default;

void DataSink::reportProgress(uint32_t n) {
    if (m_monitor) m_monitor->advance(n);
}
