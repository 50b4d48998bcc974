// Win32 implementation of the OS services seam: files through CreateFileA
// (paths in the ANSI code page, no sharing), message texts from the system
// message table, local time from GetLocalTime.
#include "sys/os_services.h"

#include <windows.h>

#include <string>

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

// The state of one save: a device is written in place through inPlace; a
// file through the new file temp (handle) beside path.
struct OsReplacement::State {
    bool opened = false;
    bool finished = false;  // committed, or abandoned and cleaned up
    bool isInPlace = false;
    OsFile inPlace;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
    char temp[MAX_PATH + 64] = {};
    bool exists = false;  // an old file is replaced
    // The first failed write's error; the later writes are skipped.
    bool failed = false;
    DWORD error = 0;
};

OsReplacement::OsReplacement() : m_state(new State) {}

OsReplacement::~OsReplacement() {
    State& s = *m_state;
    if (!s.opened || s.finished || s.isInPlace) return;
    const DWORD saved = GetLastError();
    CloseHandle(s.handle);
    DeleteFileA(s.temp);
    SetLastError(saved);
}

bool OsReplacement::open(const char* path) {
    State& s = *m_state;
    if (s.opened) {
        SetLastError(ERROR_BUSY);
        return false;
    }
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    bool inPlace = false;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            inPlace = true;
        } else {
            // Writable as it is, as writing in place needs; devices are written in place.
            HANDLE probe = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE) return false;
            const DWORD type = GetFileType(probe);
            CloseHandle(probe);
            inPlace = type != FILE_TYPE_DISK;
        }
    }
    if (inPlace) {
        if (!s.inPlace.createForWrite(path)) return false;
        s.opened = s.isInPlace = true;
        return true;
    }
    s.path = path;
    // A fresh, unpredictable name each time; a regular file is never
    // written in place, whatever names others have taken.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (!tempNameBeside(path, s.temp, sizeof s.temp)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        handle = CreateFileA(s.temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (handle == INVALID_HANDLE_VALUE) return false;
    s.handle = handle;
    s.exists = exists;
    s.opened = true;
    return true;
}

bool OsReplacement::write(const void* bytes, int64_t n) {
    State& s = *m_state;
    if (!s.opened || s.finished) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (s.failed) {
        SetLastError(s.error);
        return false;
    }
    if (n <= 0) return true;
    bool ok = true;
    if (s.isInPlace) {
        ok = s.inPlace.writeAll(bytes, n) >= n;
    } else {
        const char* p = static_cast<const char*>(bytes);
        for (int64_t done = 0; ok && done < n;) {
            const DWORD want = static_cast<DWORD>(n - done < kPiece ? n - done : kPiece);
            DWORD put = 0;
            ok = WriteFile(s.handle, p + done, want, &put, nullptr) && put != 0;
            done += put;
        }
    }
    if (ok) return true;
    s.failed = true;
    s.error = GetLastError();
    return false;
}

bool OsReplacement::commit() {
    State& s = *m_state;
    if (!s.opened || s.finished) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    s.finished = true;
    if (s.isInPlace) {
        if (s.failed) {
            SetLastError(s.error);
            return false;
        }
        return s.inPlace.close();
    }
    if (s.failed) SetLastError(s.error);
    bool ok = !s.failed && FlushFileBuffers(s.handle);
    DWORD saved = GetLastError();
    if (!CloseHandle(s.handle) && ok) {
        ok = false;
        saved = GetLastError();
    }
    // ReplaceFileA keeps the replaced file's attributes and security.
    if (ok && !(s.exists ? ReplaceFileA(s.path.c_str(), s.temp, nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                         : MoveFileExA(s.temp, s.path.c_str(), MOVEFILE_WRITE_THROUGH))) {
        ok = false;
        saved = GetLastError();
    }
    if (!ok) {
        DeleteFileA(s.temp);
        SetLastError(saved);
    }
    return ok;
}
