/*
 * Gives concrete stages their input buffer handling and the guarded calls to source and sink.
 * Successful reads and deliveries add to the work counter that the pipeline compares between
 * passes.
 */
#include "data/data_processor.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int32_t> g_processorCounter{1};
}

DataProcessor::DataProcessor() : MemoryDataSink(kRingCapacity) {
    char name[32];
    std::snprintf(name, sizeof name, "processor_%d", static_cast<int>(g_processorCounter++));
    m_name.setString(name);
}

DataProcessor::~DataProcessor() {
    releaseInputBuffer();
}

void DataProcessor::useInputBuffer(unsigned char* storage, uint32_t size) {
    // Frees an owned buffer before its pointer is overwritten; borrowed storage is merely
    // forgotten.
    releaseInputBuffer();
    m_input = storage;
    m_inputCapacity = storage ? size : 0;
    m_inputOwned = false;
}

void DataProcessor::allocateInputBuffer(uint32_t size) {
    releaseInputBuffer();
    if (size == 0) return;
    m_input = new unsigned char[size];
    m_inputCapacity = size;
    m_inputOwned = true;
}

void DataProcessor::releaseInputBuffer() {
    if (m_inputOwned) delete[] m_input;
    m_input = nullptr;
    m_inputCapacity = 0;
    m_inputOwned = false;
}

bool DataProcessor::readSource(uint32_t* count) {
    *count = 0;
    if (!m_source || !m_input) return false;
    if (!m_source->read(m_input, m_inputCapacity, count)) return false;
    noteWork(*count);
    return true;
}

bool DataProcessor::deliver(const unsigned char* bytes, uint32_t n) {
    if (!m_sink) return false;
    if (!m_sink->write(bytes, n)) return false;
    noteWork(n);
    return true;
}

uint32_t DataProcessor::sinkRoom() {
    uint32_t room = 0;
    // A missing sink and a full one both give 0, so a stage simply delivers nothing in this slice.
    if (!m_sink || !m_sink->freeSpace(&room)) return 0;
    return room;
}

void DataProcessor::passEndOn() {
    // The end is passed on once. Counting it again in every slice would look like progress and
    // keep an idle pipeline running.
    if (!m_sink || m_sink->inputEnded()) return;
    m_sink->setInputEnded(true);
    noteWork(1);
}
