// BSTR allocation. A BSTR points just past a 4-byte byte count and at the
// first character; the characters are followed by a 16-bit NUL that the count
// does not include. The whole block comes from malloc and starts at the count.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "automation_internal.h"

namespace {

constexpr size_t kPrefixBytes = sizeof(UINT);
constexpr size_t kTerminatorBytes = sizeof(OLECHAR);
// The block (count, characters, terminator) must be describable in 32 bits.
constexpr uint64_t kMaxBytes = UINT32_MAX - kPrefixBytes - kTerminatorBytes;

char* blockOf(BSTR s) {
    return reinterpret_cast<char*>(s) - kPrefixBytes;
}

// A BSTR of byteLen content bytes with the terminator set and the content
// left for the caller to fill; null when too long or out of memory.
BSTR allocateBytes(uint64_t byteLen) {
    if (byteLen > kMaxBytes) return nullptr;
    const size_t len = static_cast<size_t>(byteLen);
    char* block = static_cast<char*>(std::malloc(kPrefixBytes + len + kTerminatorBytes));
    if (!block) return nullptr;
    const UINT count = static_cast<UINT>(len);
    std::memcpy(block, &count, sizeof count);
    std::memset(block + kPrefixBytes + len, 0, kTerminatorBytes);
    return reinterpret_cast<BSTR>(block + kPrefixBytes);
}

BSTR allocateChars(const OLECHAR* source, UINT length) {
    BSTR s = allocateBytes(static_cast<uint64_t>(length) * sizeof(OLECHAR));
    if (!s) return nullptr;
    if (length == 0) return s;
    if (source) {
        std::memcpy(s, source, static_cast<size_t>(length) * sizeof(OLECHAR));
    } else {
        std::memset(s, 0, static_cast<size_t>(length) * sizeof(OLECHAR));
    }
    return s;
}

}  // namespace

namespace orvalex::platform {

BSTR copyBstr(BSTR source) {
    if (!source) return nullptr;
    return SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
}

}  // namespace orvalex::platform

extern "C" {

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    const size_t length = std::char_traits<OLECHAR>::length(psz);
    if (length > UINT32_MAX) return nullptr;
    return allocateChars(psz, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    return allocateChars(strIn, ui);
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    BSTR s = allocateBytes(len);
    if (!s || len == 0) return s;
    if (psz) {
        std::memcpy(s, psz, len);
    } else {
        std::memset(s, 0, len);
    }
    return s;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocString(psz);
    if (psz && !fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr) return FALSE;
    // Without a source the old characters are kept (as far as they reach) and
    // any new ones are zero. The new block is filled before the old is freed,
    // so psz may point into *pbstr.
    BSTR fresh = allocateChars(psz, len);
    if (!fresh) return FALSE;
    if (!psz && *pbstr) {
        const UINT keep = SysStringLen(*pbstr) < len ? SysStringLen(*pbstr) : len;
        if (keep > 0) std::memcpy(fresh, *pbstr, static_cast<size_t>(keep) * sizeof(OLECHAR));
    }
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstrString) {
    if (bstrString) std::free(blockOf(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    UINT count;
    std::memcpy(&count, blockOf(bstr), sizeof count);
    return count;
}

UINT SysStringLen(BSTR pbstr) {
    return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

}  // extern "C"
