// Win32 implementation of the OS services seam: files through CreateFileA
// (paths in the ANSI code page, no sharing), message texts from the system
// message table, local time from GetLocalTime.
#include "sys/os_services.h"

#include <windows.h>

namespace {

// ReadFile and WriteFile take a 32-bit count: larger transfers go in pieces.
constexpr int64_t kPiece = 1 << 30;

HANDLE handleOf(intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

intptr_t valueOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(handle);
}

}  // namespace

uint32_t osLastError() {
    return static_cast<uint32_t>(GetLastError());
}

bool osErrorMessage(uint32_t code, char* buf, size_t size) {
    if (!buf || size == 0) return false;
    buf[0] = 0;
    const DWORD room = size > 0xFFFFu ? 0xFFFFu : static_cast<DWORD>(size);
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buf, room, nullptr);
    if (length == 0 || length >= room) {
        buf[0] = 0;
        return false;
    }
    buf[length] = 0;
    return true;
}

// Heap blocks here come from the process heap, whose pages are not ours to
// reset: the hint does nothing.
void osDiscardPages(void*, size_t) {}

// Committed pages straight from the system (zeroed, aligned to 64 KB); large
// pages need a privilege a component cannot count on, so none are asked for.
void* osAllocateBulk(size_t n) {
    return VirtualAlloc(nullptr, n, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void osFreeBulk(void* block, size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}

void osGetLocalTime(OsLocalTime& out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    out.year = now.wYear;
    out.month = now.wMonth;
    out.dayOfWeek = now.wDayOfWeek;
    out.day = now.wDay;
    out.hour = now.wHour;
    out.minute = now.wMinute;
    out.second = now.wSecond;
    out.millisecond = now.wMilliseconds;
}

void osGetTimeStamp(OsTimeStamp& out) {
    osGetLocalTime(out.local);
}

void osLocalTimeOf(const OsTimeStamp& stamp, OsLocalTime& out) {
    out = stamp.local;
}

// A directory cannot be opened this way (CreateFileA refuses it without
// FILE_FLAG_BACKUP_SEMANTICS), so only regular files are read.
bool OsFile::openForRead(const char* path) {
    close();
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    m_fd = valueOf(
        CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_fd >= 0;
}

bool OsFile::createForWrite(const char* path) {
    close();
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    m_fd = valueOf(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_fd >= 0;
}

int64_t OsFile::size() {
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handleOf(m_fd), &size)) return -1;
    return static_cast<int64_t>(size.QuadPart);
}

int64_t OsFile::readAll(void* buf, int64_t n) {
    char* p = static_cast<char*>(buf);
    int64_t done = 0;
    while (done < n) {
        const DWORD want = static_cast<DWORD>(n - done < kPiece ? n - done : kPiece);
        DWORD got = 0;
        if (!ReadFile(handleOf(m_fd), p + done, want, &got, nullptr)) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

int64_t OsFile::writeAll(const void* buf, int64_t n) {
    const char* p = static_cast<const char*>(buf);
    int64_t done = 0;
    while (done < n) {
        const DWORD want = static_cast<DWORD>(n - done < kPiece ? n - done : kPiece);
        DWORD put = 0;
        if (!WriteFile(handleOf(m_fd), p + done, want, &put, nullptr) || put == 0)
            return done > 0 ? done : -1;
        done += put;
    }
    return done;
}

OsFile::~OsFile() {
    const DWORD saved = GetLastError();
    close();
    SetLastError(saved);
}

bool OsFile::close() {
    if (m_fd < 0) return true;
    HANDLE handle = handleOf(m_fd);
    m_fd = -1;
    return CloseHandle(handle) != 0;
}

// RtlGenRandom: the system's random generator (advapi32).
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace {
// The write in place: create or truncate, write, close.
bool writeInPlace(const char* path, const void* bytes, int64_t n) {
    OsFile file;
    if (!file.createForWrite(path)) return false;
    if (n > 0 && file.writeAll(bytes, n) < n) return false;
    return file.close();
}

// The name of a new file beside path: ".<name>.oxml-" and six random
// letters or digits in the same directory; false when it does not fit.
bool tempNameBeside(const char* path, char* out, size_t size) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const size_t dirLength = static_cast<size_t>(name - path), nameLength = lstrlenA(name);
    if (nameLength == 0 || dirLength + nameLength + 14 > size) return false;
    char* at = out;
    CopyMemory(at, path, dirLength);
    at += dirLength;
    *at++ = '.';
    CopyMemory(at, name, nameLength);
    at += nameLength;
    CopyMemory(at, ".oxml-", 6);
    at += 6;
    unsigned char random[6];
    if (!SystemFunction036(random, sizeof random)) {
        const DWORD mix = GetTickCount() * 2654435761u ^ GetCurrentProcessId();
        for (int i = 0; i < 6; ++i) random[i] = static_cast<unsigned char>(mix >> (i * 5));
    }
    for (unsigned char r : random) *at++ = kLetters[r % (sizeof kLetters - 1)];
    *at = 0;
    return true;
}
}  // namespace

bool osReplaceFile(const char* path, const void* bytes, int64_t n) {
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return writeInPlace(path, bytes, n);
        // Writable as it is, as writing in place needs; devices are written in place.
        HANDLE probe = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return false;
        const DWORD type = GetFileType(probe);
        CloseHandle(probe);
        if (type != FILE_TYPE_DISK) return writeInPlace(path, bytes, n);
    }
    // A fresh, unpredictable name each time; a regular file is never
    // written in place, whatever names others have taken.
    char temp[MAX_PATH + 64];
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (!tempNameBeside(path, temp, sizeof temp)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        handle = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    const char* p = static_cast<const char*>(bytes);
    bool ok = true;
    for (int64_t done = 0; ok && done < n;) {
        const DWORD want = static_cast<DWORD>(n - done < kPiece ? n - done : kPiece);
        DWORD put = 0;
        ok = WriteFile(handle, p + done, want, &put, nullptr) && put != 0;
        done += put;
    }
    ok = ok && FlushFileBuffers(handle);
    DWORD saved = GetLastError();
    if (!CloseHandle(handle) && ok) {
        ok = false;
        saved = GetLastError();
    }
    // ReplaceFileA keeps the replaced file's attributes and security.
    if (ok && !(exists ? ReplaceFileA(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                      nullptr)
                       : MoveFileExA(temp, path, MOVEFILE_WRITE_THROUGH))) {
        ok = false;
        saved = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temp);
        SetLastError(saved);
    }
    return ok;
}
