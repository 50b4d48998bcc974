/*
 * Forwards delivered byte counts to the monitor, if one is set.
 */
#include "data/data_source.h"

#include "sys/progress_monitor.h"

DataSource::~DataSource() = default;

void DataSource::reportProgress(uint32_t n) {
    if (m_monitor) m_monitor->advance(n);
}
