// appendGrowing: appends bytes to a StringBuffer, growing its block at least
// to twice the used length whenever it runs out of room. StringBuffer's own
// growth adds at most 500000 bytes at a time, which makes building a text of
// hundreds of megabytes from many pieces quadratic; the parser and the writer
// append through this instead.
#pragma once

#include <climits>
#include <cstdint>

#include "text/string_buffer.h"

// Makes room for n more bytes (and the NUL) in out.
inline void reserveGrowing(StringBuffer& out, int32_t n) {
    if (static_cast<int64_t>(out.getSize()) + n < out.capacity()) return;
    int64_t room = out.getSize() > n ? out.getSize() : n;
    // Near the 2 GB limit of a buffer ask only for what is needed.
    if (out.getSize() + room + 1 + out.growthIncrement() > INT32_MAX) room = n;
    out.ensureCapacity(static_cast<int32_t>(room + 1));
}

inline void appendGrowing(StringBuffer& out, const char* bytes, int32_t n) {
    if (n <= 0) return;
    reserveGrowing(out, n);
    out.appendBytes(bytes, n);
}
