// ByteSink: receives a stream of bytes in order, a piece at a time, from a
// producer that makes more than it wants to hold at once (a charset
// conversion, the XML writer saving to a file).
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(const uint8_t* bytes, size_t n) = 0;
};
