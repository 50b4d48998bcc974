/*
 * Moves bytes between files and COM byte arrays. Reading first drains the source into a memory
 * file, so the size is known before the array is allocated, even for a pipe, and then fills the
 * array from that copy. Writing locks the array and hands its bytes to an OutputFile, which is
 * committed only if the write succeeded.
 */
#include "binary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "memory_file.h"
#include "output_file.h"

bool readFileAsByteArray(const std::string& path, VARIANT& value) {
    const std::string label = path == "-" ? "standard input" : path;
    MemoryFile copy;
    if (!copy.made()) {
        reportError(label, "cannot make a memory file: " + copy.error());
        return false;
    }
    const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reportError(label, std::strerror(errno));
        return false;
    }
    const bool read = copy.fillFrom(fd);
    if (fd != STDIN_FILENO) close(fd);
    if (!read) {
        reportError(label, copy.error());
        return false;
    }
    const int64_t size = copy.size();
    // Checked before the cast to ULONG below, which would cut off a larger size.
    if (size > 0x7FFFFFFF) {
        reportError(label, "larger than 2 GiB");
        return false;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data))) {
        if (array) SafeArrayDestroy(array);
        reportError(label, "not enough memory");
        return false;
    }
    int64_t done = 0;
    while (done < size) {
        // pread takes its own offset, so the position fillFrom left does not matter; short reads
        // continue at done.
        ssize_t got = pread(copy.fd(), static_cast<char*>(data) + done,
                            static_cast<size_t>(size - done), done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    SafeArrayUnaccessData(array);
    if (done != size) {
        SafeArrayDestroy(array);
        reportError(label, "cannot read it back from memory");
        return false;
    }
    // The caller now owns the array and frees it with VariantClear.
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
    return true;
}

bool writeByteArrayToFile(const VARIANT& value, const std::string& path, bool secret) {
    const char* bytes = nullptr;
    size_t count = 0;
    SAFEARRAY* array = value.vt == (VT_ARRAY | VT_UI1) ? value.parray : nullptr;
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        LONG low = 0, high = -1;
        SafeArrayGetLBound(array, 1, &low);
        SafeArrayGetUBound(array, 1, &high);
        bytes = static_cast<const char*>(data);
        // Bounds are inclusive: 0 to 4 is 5 bytes, and an empty array has high below low.
        count = high >= low ? static_cast<size_t>(high - low) + 1 : 0;
    } else {
        // Null from here on means nothing is locked; zero bytes are written.
        array = nullptr;
    }
    OutputFile out(path, secret);
    bool written = out.write(bytes ? bytes : "", count) && out.commit();
    // Unlocked only now, since bytes points into the array.
    if (array) SafeArrayUnaccessData(array);
    return written;
}
