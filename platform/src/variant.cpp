// VARIANT lifetime: initialisation, clearing, copying and dereferencing.
// A VARIANT owns its BSTR, its SAFEARRAY and one reference on its interface
// unless VT_BYREF is set, in which case it owns nothing.
#include <oleauto.h>

#include <cstring>
#include <vector>

#include "automation_internal.h"

namespace orvalex::platform {

bool isValidVariantType(VARTYPE vt) {
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;  // VT_VECTOR, VT_RESERVED
    const bool byRef = (vt & VT_BYREF) != 0;
    const bool array = (vt & VT_ARRAY) != 0;
    switch (vt & VT_TYPEMASK) {
        case VT_EMPTY:
        case VT_NULL:
            return !byRef && !array;
        case VT_VARIANT:
            return byRef || array;
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_DECIMAL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

size_t valueSize(VARTYPE base) {
    switch (base) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return sizeof(void*);
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

HRESULT copyVariantInto(VARIANT* dest, const VARIANT* src) {
    *dest = *src;  // scalars, DECIMAL and by-reference pointers are complete after this
    const VARTYPE vt = src->vt;
    if (vt & VT_BYREF) return S_OK;
    if (vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayCopy(src->parray, &dest->parray);
        if (FAILED(hr)) VariantInit(dest);
        return hr;
    }
    switch (vt) {
        case VT_BSTR:
            if (src->bstrVal) {
                dest->bstrVal = copyBstr(src->bstrVal);
                if (!dest->bstrVal) {
                    VariantInit(dest);
                    return E_OUTOFMEMORY;
                }
            }
            return S_OK;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (src->punkVal) src->punkVal->AddRef();
            return S_OK;
        default:
            return S_OK;
    }
}

void releaseVariantContents(VARIANT* v, std::vector<SAFEARRAY*>& nestedArrays) {
    const VARTYPE vt = v->vt;
    if (isValidVariantType(vt) && !(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            if (v->parray) nestedArrays.push_back(v->parray);
        } else if (vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && v->punkVal) {
            IUnknown* object = v->punkVal;
            VariantInit(v);
            object->Release();
        }
    }
    VariantInit(v);
}

}  // namespace orvalex::platform

namespace {

using namespace orvalex::platform;

// Reads the value a by-reference VARIANT points at into dest (uninitialised),
// with the same ownership rules as a copy.
HRESULT dereferenceInto(VARIANT* dest, const VARIANT* src) {
    const VARTYPE base = src->vt & ~VT_BYREF;
    if (!src->byref) return E_INVALIDARG;
    VariantInit(dest);
    if (base == VT_VARIANT) {
        const VARIANT* target = src->pvarVal;
        if (target->vt == (VT_VARIANT | VT_BYREF)) return E_INVALIDARG;
        if (!isValidVariantType(target->vt)) return DISP_E_BADVARTYPE;
        return copyVariantInto(dest, target);
    }
    if (base & VT_ARRAY) {
        const HRESULT hr = SafeArrayCopy(*src->pparray, &dest->parray);
        if (SUCCEEDED(hr)) dest->vt = base;
        return hr;
    }
    switch (base) {
        case VT_BSTR:
            dest->bstrVal = copyBstr(*src->pbstrVal);
            if (*src->pbstrVal && !dest->bstrVal) return E_OUTOFMEMORY;
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            dest->punkVal = *src->ppunkVal;
            if (dest->punkVal) dest->punkVal->AddRef();
            break;
        case VT_DECIMAL:
            dest->decVal = *src->pdecVal;  // overlays vt, which is set below
            break;
        default:
            std::memcpy(&dest->llVal, src->byref, valueSize(base));
            break;
    }
    dest->vt = base;
    return S_OK;
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* pvarg) {
    if (pvarg) std::memset(pvarg, 0, sizeof *pvarg);  // vt = VT_EMPTY
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    if (!isValidVariantType(vt)) return DISP_E_BADVARTYPE;
    if (vt & VT_BYREF) {
        VariantInit(pvarg);
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        // A locked array fails to destroy; the VARIANT then keeps it.
        const HRESULT hr = SafeArrayDestroy(pvarg->parray);
        if (FAILED(hr)) return hr;
        VariantInit(pvarg);
        return S_OK;
    }
    // The VARIANT is emptied before an interface is released, in case the
    // release destroys the object that holds the VARIANT.
    std::vector<SAFEARRAY*> none;
    releaseVariantContents(pvarg, none);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (!isValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    if (pvargDest == pvargSrc) return S_OK;
    // Copy first, then clear: the source may live inside what the destination owns.
    VARIANT copy;
    HRESULT hr = copyVariantInto(&copy, pvargSrc);
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
    if (!pvarDest || !pvargSrc) return E_INVALIDARG;
    if (!isValidVariantType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    VARIANT value;
    HRESULT hr = dereferenceInto(&value, pvargSrc);
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvarDest);  // a by-reference source owns nothing, so this is safe in place
    if (FAILED(hr)) {
        VariantClear(&value);
        return hr;
    }
    *pvarDest = value;
    return S_OK;
}

}  // extern "C"
