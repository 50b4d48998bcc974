#include "binary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void printFileError(const char* what, const std::string& path) {
    std::fprintf(stderr, "oxml: cannot %s %s: %s\n", what, path.c_str(), std::strerror(errno));
}
}  // namespace

bool readFileAsByteArray(const std::string& path, VARIANT& value) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        printFileError("open", path);
        return false;
    }
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        printFileError("read", path);
        return false;
    }
    if (static_cast<unsigned long>(size) > 0xFFFFFFFFul) {
        std::fprintf(stderr, "oxml: %s is larger than 4 GiB\n", path.c_str());
        return false;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data))) {
        if (array) SafeArrayDestroy(array);
        std::fprintf(stderr, "oxml: not enough memory for %s\n", path.c_str());
        return false;
    }
    size_t got = size ? std::fread(data, 1, static_cast<size_t>(size), file.get()) : 0;
    bool complete = got == static_cast<size_t>(size) && !std::ferror(file.get());
    SafeArrayUnaccessData(array);
    if (!complete) {
        SafeArrayDestroy(array);
        printFileError("read", path);
        return false;
    }
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
    return true;
}

bool writeByteArrayToFile(const VARIANT& value, const std::string& path) {
    const unsigned char* bytes = nullptr;
    size_t count = 0;
    SAFEARRAY* array = value.vt == (VT_ARRAY | VT_UI1) ? value.parray : nullptr;
    void* data = nullptr;
    if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        LONG low = 0, high = -1;
        SafeArrayGetLBound(array, 1, &low);
        SafeArrayGetUBound(array, 1, &high);
        bytes = static_cast<const unsigned char*>(data);
        count = high >= low ? static_cast<size_t>(high - low) + 1 : 0;
    } else {
        array = nullptr;
    }
    File file(std::fopen(path.c_str(), "wb"));
    bool written = file && (count == 0 || std::fwrite(bytes, 1, count, file.get()) == count);
    if (array) SafeArrayUnaccessData(array);
    if (!file) {
        printFileError("create", path);
        return false;
    }
    if (!written || std::fclose(file.release()) != 0) {
        printFileError("write", path);
        return false;
    }
    return true;
}
