// zlibRawInflate: zlib's own inflate of a raw deflate stream (no zlib or
// gzip wrapper), the independent judge of the streams the component writes.
// out (a std::string or a byte vector) gets what the stream gives; true when
// the stream ends properly. unused, when given, gets the count of input bytes
// after the stream's end.
#pragma once

#include <zlib.h>

#include <cstddef>

template <class Out>
bool zlibRawInflate(const void* data, size_t size, Out& out, size_t* unused = nullptr) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return false;
    out.clear();
    unsigned char chunk[65536];
    s.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    s.avail_in = static_cast<uInt>(size);
    int rc;
    do {
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        rc = inflate(&s, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - s.avail_out));
    } while (rc == Z_OK);
    if (unused) *unused = s.avail_in;
    inflateEnd(&s);
    return rc == Z_STREAM_END;
}

// The same over a container of bytes (std::string, std::vector).
template <class In, class Out>
bool zlibRawInflate(const In& stream, Out& out, size_t* unused = nullptr) {
    return zlibRawInflate(stream.data(), stream.size(), out, unused);
}
