// SAFEARRAY: one-dimensional arrays created here, and the element, bound and
// lock operations on any array descriptor.
//
// A descriptor made here sits 16 bytes into its malloc block; the DWORD just
// before it holds the element VARTYPE (FADF_HAVEVARTYPE). The data block is
// separate, zero-filled, and never null (a zero-length array still has one).
// What elements own (BSTRs, interface references, VARIANT contents) follows
// FADF_BSTR / FADF_UNKNOWN / FADF_DISPATCH / FADF_VARIANT. Arrays nested in
// VARIANT elements are destroyed and copied with an explicit work list.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "automation_internal.h"

namespace {

using namespace orvalex::platform;

// Creates, locks, reads, writes, resizes, copies and destroys arrays whose elements may own
// strings, object references or further arrays. kindOf turns the feature flags into an ownership
// kind, and the release, copy and element functions branch on it. The lock count in the descriptor
// ties the calls together: destroying and resizing refuse a locked array, while element reads and
// writes hold a lock during the transfer. Slots that own nothing are kept zero, so a partly filled
// array can be destroyed like a full one. The descriptor offset of 16 leaves room for the type at
// bytes 12 to 15 of the block.
constexpr size_t kDescriptorOffset = 16;
constexpr uint64_t kMaxDataBytes = UINT32_MAX;
constexpr ULONG kMaxLocks = 0xFFFF;
// With any of these flags set, freeStorage leaves the data block alone and SafeArrayRedim refuses
// the array.
constexpr USHORT kForeignStorage = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;

enum class ElementKind { Plain, String, Interface, Variant, Unsupported };

// The flag decides how pvData is cast, so the element size has to match that type; otherwise typed
// indexing would step through the block at the wrong stride. Such arrays, records and zero-sized
// elements come back as Unsupported.
ElementKind kindOf(const SAFEARRAY* psa) {
    const USHORT f = psa->fFeatures;
    ElementKind kind = ElementKind::Plain;
    size_t expected = 0;
    if (f & FADF_RECORD) return ElementKind::Unsupported;
    if (f & FADF_BSTR) {
        kind = ElementKind::String;
        expected = sizeof(BSTR);
    } else if (f & FADF_VARIANT) {
        kind = ElementKind::Variant;
        expected = sizeof(VARIANT);
    } else if (f & (FADF_UNKNOWN | FADF_DISPATCH)) {
        kind = ElementKind::Interface;
        expected = sizeof(IUnknown*);
    }
    if (psa->cbElements == 0) return ElementKind::Unsupported;
    if (expected && psa->cbElements != expected) return ElementKind::Unsupported;
    return kind;
}

// The total element count over all dimensions; false on overflow.
bool elementCount(const SAFEARRAY* psa, size_t* count) {
    // The total is below 2^32 before each multiplication, so the 64-bit product cannot overflow.
    // Two dimensions of 65536 give 4294967296, one above the limit, and fail. With no dimensions
    // the result is 1, so cloneShape and copyTree test cDims themselves.
    uint64_t total = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        total *= psa->rgsabound[i].cElements;
        if (total > kMaxDataBytes) return false;
    }
    *count = static_cast<size_t>(total);
    return true;
}

// Both the element count and the byte size are limited: 1073741824 elements of 4 bytes make
// 4294967296 bytes and are refused.
bool dataBytes(uint64_t count, ULONG cbElements, size_t* bytes) {
    const uint64_t total = count * cbElements;  // both below 2^32: no overflow
    if (total > kMaxDataBytes) return false;
    *bytes = static_cast<size_t>(total);
    return true;
}

// Checks that the upper bound still fits a LONG. A lower bound of 2147483647 works with one
// element but not with two. An empty array has no last index to check.
bool boundFits(LONG lLbound, ULONG cElements) {
    return cElements == 0 ||
           static_cast<int64_t>(lLbound) + static_cast<int64_t>(cElements) - 1 <= INT32_MAX;
}

bool isElementType(VARTYPE vt) {
    return vt != VT_EMPTY && vt != VT_NULL && valueSize(vt) > 0;
}

// Sets at most one ownership flag. Plain types get just FADF_HAVEVARTYPE, so kindOf treats their
// elements as raw bytes.
USHORT featuresFor(VARTYPE vt) {
    USHORT f = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) f |= FADF_BSTR;
    if (vt == VT_VARIANT) f |= FADF_VARIANT;
    if (vt == VT_UNKNOWN) f |= FADF_UNKNOWN;
    if (vt == VT_DISPATCH) f |= FADF_DISPATCH;
    return f;
}

// SAFEARRAY already contains one bound, so three dimensions need two more. calloc leaves the lock
// count, flags and pvData at zero, which lets freeStorage take a descriptor whose data was never
// allocated.
SAFEARRAY* allocateDescriptor(USHORT cDims, VARTYPE vt) {
    const size_t size = kDescriptorOffset + sizeof(SAFEARRAY) +
                        (cDims > 1 ? cDims - 1 : 0) * sizeof(SAFEARRAYBOUND);
    char* block = static_cast<char*>(std::calloc(1, size));
    if (!block) return nullptr;
    const DWORD storedType = vt;
    std::memcpy(block + kDescriptorOffset - sizeof storedType, &storedType, sizeof storedType);
    SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(block + kDescriptorOffset);
    psa->cDims = cDims;
    return psa;
}

// Valid only if FADF_HAVEVARTYPE is set; without it the four bytes before the descriptor need not
// be a type.
VARTYPE storedVartype(const SAFEARRAY* psa) {
    DWORD storedType;
    std::memcpy(&storedType, reinterpret_cast<const char*>(psa) - sizeof storedType,
                sizeof storedType);
    return static_cast<VARTYPE>(storedType);
}

// calloc may return null for zero bytes, which callers would take for lack of memory, so one byte
// is requested instead.
void* allocateData(size_t bytes) {
    return std::calloc(1, bytes ? bytes : 1);
}

// The acquire load pairs with the exchange in SafeArrayUnlock: a thread that sees the count fall
// to zero also sees what the last holder wrote.
ULONG lockCount(const SAFEARRAY* psa) {
    return __atomic_load_n(&psa->cLocks, __ATOMIC_ACQUIRE);
}

// Frees the data block and descriptor unless they belong to someone else.
void freeStorage(SAFEARRAY* psa) {
    if (!(psa->fFeatures & kForeignStorage)) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    if (!(psa->fFeatures & (FADF_AUTO | FADF_STATIC))) {
        // The malloc block starts 16 bytes before the descriptor, and free needs that address.
        std::free(reinterpret_cast<char*>(psa) - kDescriptorOffset);
    }
}

// Releases what elements [first, first + count) own and zeroes them; arrays
// held by VARIANT elements are appended to nested.
void releaseElements(SAFEARRAY* psa, size_t first, size_t count, std::vector<SAFEARRAY*>& nested) {
    // first and count let SafeArrayRedim release just the tail, while destroyAll passes the whole
    // range.
    if (!psa->pvData || count == 0) return;
    switch (kindOf(psa)) {
        case ElementKind::String: {
            BSTR* items = static_cast<BSTR*>(psa->pvData) + first;
            for (size_t i = 0; i < count; ++i) {
                SysFreeString(items[i]);
                items[i] = nullptr;
            }
            break;
        }
        case ElementKind::Interface: {
            IUnknown** items = static_cast<IUnknown**>(psa->pvData) + first;
            for (size_t i = 0; i < count; ++i) {
                IUnknown* object = items[i];
                // The slot is cleared before Release, since Release can run the object's own code
                // and that code could look at this array again.
                items[i] = nullptr;
                if (object) object->Release();
            }
            break;
        }
        case ElementKind::Variant: {
            VARIANT* items = static_cast<VARIANT*>(psa->pvData) + first;
            for (size_t i = 0; i < count; ++i) releaseVariantContents(&items[i], nested);
            break;
        }
        default:
            break;
    }
}

// Destroys every array in pending and those nested in them. Nested arrays
// still locked are left alone: whoever locked them holds them.
void destroyAll(std::vector<SAFEARRAY*>& pending) {
    // releaseElements appends nested arrays to the same list this loop drains, so deep nesting
    // uses heap rather than call stack. The entry is popped first, because those appends change
    // what back() refers to. Entries must not be null.
    while (!pending.empty()) {
        SAFEARRAY* psa = pending.back();
        pending.pop_back();
        if (lockCount(psa) > 0) continue;
        size_t count = 0;
        if (elementCount(psa, &count)) releaseElements(psa, 0, count, pending);
        freeStorage(psa);
    }
}

// A new array with src's shape and features (minus foreign storage) and
// zeroed elements.
SAFEARRAY* cloneShape(const SAFEARRAY* src) {
    size_t count = 0, bytes = 0;
    if (src->cDims == 0 || !elementCount(src, &count) ||
        !dataBytes(count, src->cbElements, &bytes)) {
        return nullptr;
    }
    // A source without a stored type gets VT_EMPTY in that slot. The copy lacks FADF_HAVEVARTYPE
    // too, so SafeArrayGetVartype does not read it.
    const VARTYPE vt =
        (src->fFeatures & FADF_HAVEVARTYPE) ? storedVartype(src) : static_cast<VARTYPE>(VT_EMPTY);
    SAFEARRAY* copy = allocateDescriptor(src->cDims, vt);
    if (!copy) return nullptr;
    // Dropping the storage flags makes the copy own its blocks, so freeStorage frees them.
    // Dropping FADF_FIXEDSIZE lets the copy be resized even if the source could not be.
    copy->fFeatures = static_cast<USHORT>(src->fFeatures & ~(kForeignStorage | FADF_FIXEDSIZE));
    copy->cbElements = src->cbElements;
    std::memcpy(copy->rgsabound, src->rgsabound, src->cDims * sizeof(SAFEARRAYBOUND));
    copy->pvData = allocateData(bytes);
    if (!copy->pvData) {
        freeStorage(copy);
        return nullptr;
    }
    return copy;
}

// Copies the elements of src into dst (same shape, zeroed elements); arrays
// held by VARIANT elements get a cloned shape now and are queued for filling.
HRESULT copyElements(const SAFEARRAY* src, SAFEARRAY* dst,
                     std::vector<std::pair<const SAFEARRAY*, SAFEARRAY*>>& queue) {
    size_t count = 0, bytes = 0;
    // Both results can be ignored: this source already passed the same checks when its shape was
    // cloned.
    elementCount(src, &count);
    dataBytes(count, src->cbElements, &bytes);
    if (count == 0) return S_OK;
    if (!src->pvData) return E_INVALIDARG;
    switch (kindOf(src)) {
        case ElementKind::Plain:
            std::memcpy(dst->pvData, src->pvData, bytes);
            return S_OK;
        case ElementKind::String: {
            const BSTR* from = static_cast<const BSTR*>(src->pvData);
            BSTR* to = static_cast<BSTR*>(dst->pvData);
            for (size_t i = 0; i < count; ++i) {
                to[i] = copyBstr(from[i]);
                // A null source string is copied as null, so a null result is a failure only when
                // there was a string to copy. Elements after the failing one stay zero, and the
                // caller can destroy dst.
                if (from[i] && !to[i]) return E_OUTOFMEMORY;
            }
            return S_OK;
        }
        case ElementKind::Interface: {
            IUnknown* const* from = static_cast<IUnknown* const*>(src->pvData);
            IUnknown** to = static_cast<IUnknown**>(dst->pvData);
            for (size_t i = 0; i < count; ++i) {
                // The object is shared, not duplicated; the copy holds its own reference.
                to[i] = from[i];
                if (to[i]) to[i]->AddRef();
            }
            return S_OK;
        }
        case ElementKind::Variant: {
            const VARIANT* from = static_cast<const VARIANT*>(src->pvData);
            VARIANT* to = static_cast<VARIANT*>(dst->pvData);
            for (size_t i = 0; i < count; ++i) {
                const VARTYPE vt = from[i].vt;
                if (!isValidVariantType(vt)) return DISP_E_BADVARTYPE;
                // Only an array held by value is queued. A by-reference array or a null parray
                // owns nothing to clone and goes through copyVariantInto.
                if ((vt & VT_ARRAY) && !(vt & VT_BYREF) && from[i].parray) {
                    SAFEARRAY* nested = cloneShape(from[i].parray);
                    if (!nested) return E_OUTOFMEMORY;
                    // The nested array is attached to its element before it is queued. If
                    // emplace_back throws, the clone already hangs off the root and is destroyed
                    // with it.
                    to[i].vt = vt;
                    to[i].parray = nested;
                    queue.emplace_back(from[i].parray, nested);
                } else {
                    const HRESULT hr = copyVariantInto(&to[i], &from[i]);
                    if (FAILED(hr)) return hr;
                }
            }
            return S_OK;
        }
        default:
            return E_INVALIDARG;
    }
}

// Clones the root's shape, then fills arrays from a work list until none are left. *out is written
// only on success.
HRESULT copyTree(const SAFEARRAY* src, SAFEARRAY** out) {
    size_t count = 0, bytes = 0;
    if (src->cDims == 0 || kindOf(src) == ElementKind::Unsupported || !elementCount(src, &count) ||
        !dataBytes(count, src->cbElements, &bytes)) {
        return E_INVALIDARG;
    }
    SAFEARRAY* root = cloneShape(src);
    if (!root) return E_OUTOFMEMORY;
    std::vector<std::pair<const SAFEARRAY*, SAFEARRAY*>> queue;
    HRESULT hr = S_OK;
    // Growing the list can throw; the exception becomes an HRESULT here, as SafeArrayCopy reports
    // errors that way.
    try {
        queue.emplace_back(src, root);
        while (!queue.empty() && SUCCEEDED(hr)) {
            // The pair is copied out, not referenced, because pop_back destroys the entry and
            // copyElements may grow the vector.
            const auto [from, to] = queue.back();
            queue.pop_back();
            hr = copyElements(from, to, queue);
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        // Everything cloned so far hangs off root, with unfilled elements zero.
        std::vector<SAFEARRAY*> pending;
        try {
            pending.push_back(root);
            destroyAll(pending);
        } catch (const std::bad_alloc&) {
        }
        return hr;
    }
    *out = root;
    return S_OK;
}

// The address of the element at rgIndices in a one-dimensional array.
HRESULT elementAddress(SAFEARRAY* psa, const LONG* rgIndices, char** address) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    if (psa->cDims != 1) return E_INVALIDARG;
    const SAFEARRAYBOUND& bound = psa->rgsabound[0];
    // The subtraction is done in 64 bits, since index 2147483647 with lower bound -2147483648
    // gives 4294967295. With lower bound 5, three elements of 8 bytes and index 7, the offset is 2
    // and the address is 16 bytes in; index 8 gives 3 and DISP_E_BADINDEX.
    const int64_t offset = static_cast<int64_t>(rgIndices[0]) - bound.lLbound;
    if (offset < 0 || offset >= static_cast<int64_t>(bound.cElements)) return DISP_E_BADINDEX;
    if (!psa->pvData) return E_INVALIDARG;
    *address = static_cast<char*>(psa->pvData) + static_cast<size_t>(offset) * psa->cbElements;
    return S_OK;
}

}  // namespace

extern "C" {

// Checks type, bounds and size before allocating anything. Null is the sole failure signal, for
// bad arguments and lack of memory alike. The caller owns the result and gives it back through
// SafeArrayDestroy.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    if (!isElementType(vt) || !boundFits(lLbound, cElements)) return nullptr;
    const ULONG cbElements = static_cast<ULONG>(valueSize(vt));
    size_t bytes = 0;
    if (!dataBytes(cElements, cbElements, &bytes)) return nullptr;
    SAFEARRAY* psa = allocateDescriptor(1, vt);
    if (!psa) return nullptr;
    psa->fFeatures = featuresFor(vt);
    psa->cbElements = cbElements;
    psa->rgsabound[0].cElements = cElements;
    psa->rgsabound[0].lLbound = lLbound;
    psa->pvData = allocateData(bytes);
    if (!psa->pvData) {
        freeStorage(psa);
        return nullptr;
    }
    return psa;
}

// Exactly one dimension is accepted; any other count returns null.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    if (cDims != 1 || !rgsabound) return nullptr;
    return SafeArrayCreateVector(vt, rgsabound[0].lLbound, rgsabound[0].cElements);
}

// Null counts as already destroyed. A locked array is refused here with an error, whereas a locked
// array nested inside is skipped without one.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (lockCount(psa) > 0) return DISP_E_ARRAYISLOCKED;
    try {
        std::vector<SAFEARRAY*> pending{psa};
        destroyAll(pending);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// A compare-exchange loop rather than a plain increment, so the limit is tested against the very
// value being replaced. When the exchange fails, current is reloaded with the count found and
// tested again.
HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    ULONG current = __atomic_load_n(&psa->cLocks, __ATOMIC_RELAXED);
    do {
        if (current >= kMaxLocks) return E_UNEXPECTED;
    } while (!__atomic_compare_exchange_n(&psa->cLocks, &current, current + 1, true,
                                          __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    ULONG current = __atomic_load_n(&psa->cLocks, __ATOMIC_RELAXED);
    do {
        // Going below zero would wrap the count to 4294967295 and leave the array locked for good,
        // so an unmatched unlock is refused.
        if (current == 0) return E_UNEXPECTED;
    } while (!__atomic_compare_exchange_n(&psa->cLocks, &current, current - 1, true,
                                          __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    // The lock comes before pvData is read. While it is held SafeArrayRedim refuses to move the
    // block, so the pointer stays valid until the matching SafeArrayUnaccessData.
    const HRESULT hr = SafeArrayLock(psa);
    *ppvData = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    return SafeArrayUnlock(psa);
}

UINT SafeArrayGetDim(SAFEARRAY* psa) {
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa) {
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    // Dimensions count from 1 and are stored in reverse. With two of them, nDim 1 reads
    // rgsabound[1] and nDim 2 reads rgsabound[0].
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    const USHORT f = psa->fFeatures;
    // The stored type comes first because it is exact; the ownership flags say nothing about plain
    // types such as VT_I4. Without a stored type FADF_DISPATCH is tested before FADF_UNKNOWN, so
    // the more specific interface wins. If nothing matches, *pvt is left as it was.
    if (f & FADF_HAVEVARTYPE)
        *pvt = storedVartype(psa);
    else if (f & FADF_BSTR)
        *pvt = VT_BSTR;
    else if (f & FADF_VARIANT)
        *pvt = VT_VARIANT;
    else if (f & FADF_DISPATCH)
        *pvt = VT_DISPATCH;
    else if (f & FADF_UNKNOWN)
        *pvt = VT_UNKNOWN;
    else if (f & FADF_RECORD)
        *pvt = VT_RECORD;
    else
        return E_INVALIDARG;
    return S_OK;
}

// Hands out the address inside the data block without copying or locking. Resizing or destroying
// the array makes it stale, so a caller that keeps it should hold a lock.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
    if (!ppvData) return E_INVALIDARG;
    char* address = nullptr;
    const HRESULT hr = elementAddress(psa, rgIndices, &address);
    *ppvData = SUCCEEDED(hr) ? address : nullptr;
    return hr;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!pv) return E_INVALIDARG;
    char* element = nullptr;
    HRESULT hr = elementAddress(psa, rgIndices, &element);
    if (FAILED(hr)) return hr;
    const ElementKind kind = kindOf(psa);
    if (kind == ElementKind::Unsupported) return E_INVALIDARG;
    // While the lock is held, destroying or resizing the array is refused. Failures below set hr
    // and break rather than return, so that the unlock is reached.
    if (FAILED(hr = SafeArrayLock(psa))) return hr;
    switch (kind) {
        case ElementKind::String: {
            BSTR source = *reinterpret_cast<BSTR*>(element);
            // The caller gets its own string and has to free it. On failure pv is not written.
            BSTR copy = copyBstr(source);
            if (source && !copy)
                hr = E_OUTOFMEMORY;
            else
                *static_cast<BSTR*>(pv) = copy;
            break;
        }
        case ElementKind::Interface: {
            IUnknown* object = *reinterpret_cast<IUnknown**>(element);
            // This reference is for the caller, who has to release it.
            if (object) object->AddRef();
            *static_cast<IUnknown**>(pv) = object;
            break;
        }
        case ElementKind::Variant:
            // VariantCopy clears its destination first, so pv must be a valid empty VARIANT by
            // then. Whatever pv held before is overwritten, not released.
            VariantInit(static_cast<VARIANT*>(pv));
            hr = VariantCopy(static_cast<VARIANT*>(pv), reinterpret_cast<VARIANT*>(element));
            break;
        default:
            std::memcpy(pv, element, psa->cbElements);
            break;
    }
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    char* element = nullptr;
    HRESULT hr = elementAddress(psa, rgIndices, &element);
    if (FAILED(hr)) return hr;
    const ElementKind kind = kindOf(psa);
    if (kind == ElementKind::Unsupported) return E_INVALIDARG;
    // A string or interface element takes the BSTR or pointer itself (null
    // allowed); other elements take a pointer to the value.
    if (!pv && kind != ElementKind::String && kind != ElementKind::Interface) return E_INVALIDARG;
    if (FAILED(hr = SafeArrayLock(psa))) return hr;
    switch (kind) {
        case ElementKind::String: {
            BSTR source = static_cast<BSTR>(pv);
            // The copy is made before the old string is freed: the element stays intact if memory
            // runs out, and pv may be the very string stored there.
            BSTR copy = copyBstr(source);
            if (source && !copy) {
                hr = E_OUTOFMEMORY;
            } else {
                BSTR* slot = reinterpret_cast<BSTR*>(element);
                SysFreeString(*slot);
                *slot = copy;
            }
            break;
        }
        case ElementKind::Interface: {
            IUnknown* object = static_cast<IUnknown*>(pv);
            IUnknown** slot = reinterpret_cast<IUnknown**>(element);
            // AddRef comes before the old reference is released. If pv is the object already
            // stored, the reverse order could destroy it in between.
            if (object) object->AddRef();
            IUnknown* old = *slot;
            *slot = object;
            // Released last, when the slot already holds the new object, because Release can run
            // code that reads the array.
            if (old) old->Release();
            break;
        }
        case ElementKind::Variant:
            hr = VariantCopy(reinterpret_cast<VARIANT*>(element), static_cast<VARIANT*>(pv));
            break;
        default:
            std::memcpy(element, pv, psa->cbElements);
            break;
    }
    SafeArrayUnlock(psa);
    return hr;
}

// A null source is valid and gives a null copy. A locked source can be copied too; the copy starts
// with a lock count of zero.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    return copyTree(psa, ppsaOut);
}

// Changes the size in place and keeps the leading elements. If both counts are equal, just the
// lower bound moves.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew) {
    if (!psa || !psaboundNew) return E_INVALIDARG;
    if (psa->cDims != 1 || (psa->fFeatures & (kForeignStorage | FADF_FIXEDSIZE)))
        return E_INVALIDARG;
    if (kindOf(psa) == ElementKind::Unsupported) return E_INVALIDARG;
    if (lockCount(psa) > 0) return DISP_E_ARRAYISLOCKED;
    const ULONG oldCount = psa->rgsabound[0].cElements;
    const ULONG newCount = psaboundNew->cElements;
    size_t newBytes = 0;
    if (!boundFits(psaboundNew->lLbound, newCount) ||
        !dataBytes(newCount, psa->cbElements, &newBytes)) {
        return E_INVALIDARG;
    }
    if (newCount > oldCount) {
        // On failure realloc leaves the old block valid, and neither pvData nor the bounds have
        // changed yet.
        void* grown = std::realloc(psa->pvData, newBytes);
        if (!grown) return E_OUTOFMEMORY;
        const size_t oldBytes = static_cast<size_t>(oldCount) * psa->cbElements;
        // New slots must be zero, since they are later treated as owned. Growing 4-byte elements
        // from 3 to 5 clears the 8 bytes after byte 12.
        std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
        psa->pvData = grown;
    } else if (newCount < oldCount) {
        try {
            std::vector<SAFEARRAY*> nested;
            // The tail is released while its memory still exists. Shrinking from 5 to 3 releases
            // two elements starting at index 3, and arrays found inside them are destroyed next.
            releaseElements(psa, newCount, oldCount - newCount, nested);
            destroyAll(nested);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Shrinking in place cannot fail for want of memory; keep the block if it does.
        void* shrunk = std::realloc(psa->pvData, newBytes ? newBytes : 1);
        if (shrunk) psa->pvData = shrunk;
    }
    // The bounds are written last, so the error returns above leave the old ones in place.
    psa->rgsabound[0] = *psaboundNew;
    return S_OK;
}

}  // extern "C"
