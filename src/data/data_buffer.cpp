/*
 * Manages a byte block that is either owned, through malloc, realloc and free, or borrowed from
 * elsewhere. Appends go through makeRoom, which turns borrowed memory into an owned copy and grows
 * through reallocate when the capacity is too small. Sizes are computed in 64 bits and checked
 * before being stored in 32. The variant functions reduce strings and arrays to plain bytes, and
 * the padding functions fit the content to 16-byte blocks.
 */
#include "data/data_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

unsigned char* allocBytes(uint64_t n) {
    // Zero is refused because malloc(0) may return null, which would look like a failed
    // allocation.
    if (n == 0 || n > UINT32_MAX) throw std::bad_alloc();
    auto* p = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (!p) throw std::bad_alloc();
    return p;
}

// Element types whose raw bytes are pointers or records: their bytes mean
// nothing outside this process, so such arrays append nothing.
bool holdsPointers(const SAFEARRAY* array) {
    const USHORT pointerFeatures =
        FADF_BSTR | FADF_VARIANT | FADF_UNKNOWN | FADF_DISPATCH | FADF_RECORD | FADF_HAVEIID;
    if (array->fFeatures & pointerFeatures) return true;
    VARTYPE vt = VT_EMPTY;
    // The feature flags need not tell the element type, so the recorded type is checked too. An
    // array without one counts as plain data.
    if (SafeArrayGetVartype(const_cast<SAFEARRAY*>(array), &vt) == S_OK) {
        switch (vt) {
            case VT_BSTR:
            case VT_VARIANT:
            case VT_UNKNOWN:
            case VT_DISPATCH:
            case VT_RECORD:
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

DataBuffer::~DataBuffer() {
    clear();
}

void DataBuffer::clear() {
    if (m_data && !m_borrowed) std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_borrowed = 0;
}

unsigned char* DataBuffer::mutableData() {
    // reallocate copies borrowed bytes into new memory, so asking for the current capacity is
    // enough to gain ownership.
    if (m_borrowed && m_data) reallocate(m_capacity);
    return m_data;
}

void DataBuffer::adopt(void* block, uint32_t n) {
    clear();
    if (!block) return;
    if (n == 0) {
        // Ownership has already passed to the buffer, so a block of no bytes is freed here rather
        // than kept.
        std::free(block);
        return;
    }
    m_data = static_cast<unsigned char*>(block);
    m_size = m_capacity = n;
}

void DataBuffer::borrow(const void* block, uint32_t n) {
    clear();
    if (!block || n == 0) return;
    m_data = static_cast<unsigned char*>(const_cast<void*>(block));
    m_size = m_capacity = n;
    m_borrowed = 1;
}

void DataBuffer::copyFrom(const DataBuffer& other) {
    // Copying onto itself must not reach clear, which would drop the data; it only makes borrowed
    // content owned.
    if (&other == this) {
        if (m_borrowed) reallocate(m_capacity);
        return;
    }
    clear();
    if (!other.m_data || other.m_capacity == 0) return;
    m_data = allocBytes(other.m_capacity);
    m_capacity = other.m_capacity;
    if (other.m_size) std::memcpy(m_data, other.m_data, other.m_size);
    m_size = other.m_size;
}

void DataBuffer::swap(DataBuffer& other) {
    // The ownership flag has to travel with its pointer, or the wrong buffer would free the
    // memory.
    std::swap(m_borrowed, other.m_borrowed);
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

void DataBuffer::shorten(uint32_t n) {
    if (n < m_size) m_size = n;
}

void DataBuffer::ensureCapacity(uint32_t n) {
    if (m_capacity < n) reallocate(n);
}

void DataBuffer::reallocate(uint32_t n) {
    if (n == 0) {
        clear();
        return;
    }
    // A smaller n cuts the content: size 100 with n = 40 keeps the first 40 bytes.
    const uint32_t keep = std::min(m_size, n);
    if (m_data && !m_borrowed) {
        // Owned memory may grow in place (or be remapped) instead of copied.
        auto* block = static_cast<unsigned char*>(std::realloc(m_data, n));
        // A failed realloc leaves the old block valid, and no member has changed yet, so the
        // buffer stays usable after the throw.
        if (!block) throw std::bad_alloc();
        m_data = block;
    } else {
        unsigned char* block = allocBytes(n);
        if (keep) std::memcpy(block, m_data, keep);
        m_data = block;  // borrowed memory is left untouched
    }
    m_size = keep;
    m_capacity = n;
    m_borrowed = 0;
}

void DataBuffer::makeRoom(uint32_t n, bool exact) {
    if (m_borrowed) reallocate(m_capacity);  // never write into borrowed memory
    uint64_t needed = uint64_t(m_size) + n;
    if (needed <= m_capacity) return;
    // With size and capacity 100, adding 5 bytes gives a target of 20100, or 105 when exact. If
    // the increment would pass the 32-bit limit but the bytes themselves still fit, the target is
    // capped at the limit.
    uint64_t target = exact ? needed : uint64_t(m_size) + std::max(n, kAppendIncrement);
    if (target > UINT32_MAX) {
        if (needed > UINT32_MAX) throw std::bad_alloc();
        target = UINT32_MAX;
    }
    reallocate(static_cast<uint32_t>(target));
}

void DataBuffer::append(const void* bytes, uint32_t n) {
    if (!bytes || n == 0) return;
    // bytes must not point into this buffer, since growing may move the memory before the copy.
    makeRoom(n, false);
    std::memcpy(m_data + m_size, bytes, n);
    m_size += n;
}

void DataBuffer::appendExact(const void* bytes, uint32_t n) {
    if (!bytes || n == 0) return;
    makeRoom(n, true);
    std::memcpy(m_data + m_size, bytes, n);
    m_size += n;
}

void DataBuffer::appendString(const OLECHAR* bstr) {
    if (!bstr) return;
    // The length comes from the BSTR's own prefix, so embedded zeros are kept and a plain wide
    // string must not be passed.
    uint64_t units = SysStringLen(const_cast<BSTR>(bstr));
    if (units == 0) return;
    if (units * 2 > UINT32_MAX) throw std::bad_alloc();
    uint32_t n = static_cast<uint32_t>(units * 2);
    makeRoom(n, false);
    unsigned char* out = m_data + m_size;
    for (uint64_t i = 0; i < units; ++i) {
        uint16_t u = static_cast<uint16_t>(bstr[i]);
        // The low byte is written first, so the letter A (0x0041) is stored as 41 00.
        out[2 * i] = static_cast<unsigned char>(u & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    m_size += n;
}

void DataBuffer::appendByteArray(const SAFEARRAY* array) {
    if (!array || !array->pvData || array->cDims == 0 || holdsPointers(array)) return;
    uint64_t n = array->cbElements;
    for (USHORT d = 0; d < array->cDims && n != 0; ++d) {
        // n is at most 32 bits before each multiplication by a 32-bit count, so the 64-bit product
        // cannot overflow before the check. A 3 by 4 array of 2-byte elements gives 24; an empty
        // dimension gives 0 and appends nothing.
        n *= array->rgsabound[d].cElements;
        if (n > UINT32_MAX) throw std::bad_alloc();
    }
    append(array->pvData, static_cast<uint32_t>(n));
}

void DataBuffer::appendVariant(const VARIANT* v) {
    if (!v) return;
    // Follows one reference to another variant. Types other than strings and arrays append
    // nothing.
    if (V_VT(v) == (VT_BYREF | VT_VARIANT)) {
        v = V_VARIANTREF(v);
        if (!v) return;
    }
    VARTYPE vt = V_VT(v);
    if (vt & VT_BYREF) {
        if (!V_BYREF(v)) return;
        if ((vt & ~VT_BYREF) == VT_BSTR) {
            appendString(*V_BSTRREF(v));
        } else if (vt & VT_ARRAY) {
            appendByteArray(*V_ARRAYREF(v));
        }
    } else if (vt & VT_ARRAY) {
        appendByteArray(V_ARRAY(v));
    } else if (vt == VT_BSTR) {
        appendString(V_BSTR(v));
    }
}

void DataBuffer::toVariant(VARIANT* out) const {
    if (!out) return;
    VariantInit(out);
    if (m_size == 0) {
        V_VT(out) = VT_NULL;
        return;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, m_size);
    if (!array) throw std::bad_alloc();
    void* bytes = nullptr;
    if (SafeArrayAccessData(array, &bytes) != S_OK) {
        SafeArrayDestroy(array);
        throw std::bad_alloc();
    }
    std::memcpy(bytes, m_data, m_size);
    SafeArrayUnaccessData(array);
    // The type is set only once the array is filled, so a throw above leaves *out empty.
    // Afterwards the caller owns the array and releases it with VariantClear.
    V_VT(out) = VT_ARRAY | VT_UI1;
    V_ARRAY(out) = array;
}

void DataBuffer::addPadding() {
    unsigned char pad[kPaddingBlock];
    // n is 1 to 16, never 0: a size of 20 gets 12 bytes of value 12, and a size of 32 gets 16
    // bytes of value 16.
    const uint32_t n = kPaddingBlock - (m_size % kPaddingBlock);
    std::memset(pad, static_cast<int>(n), n);
    appendExact(pad, n);
}

uint32_t DataBuffer::removePadding() {
    if (m_size == 0) return 0;
    // The last byte gives the number of bytes to drop: size 32 ending in 12 becomes 20. A count
    // that reaches or exceeds the size empties the buffer, so the subtraction cannot wrap; the
    // memory is kept.
    const uint32_t last = m_data[m_size - 1];
    if (last >= m_size) {
        m_size = 0;
    } else {
        m_size -= last;
    }
    return m_size;
}
