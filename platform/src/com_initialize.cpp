// CoInitialize(Ex) and CoUninitialize: the calling thread's initialisation
// count and model.
#include <objbase.h>

#include "com_runtime_internal.h"

namespace {

struct ThreadState {
    int count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local ThreadState t_com;

constexpr DWORD kModelBits = COINIT_APARTMENTTHREADED;  // the bit that picks the model

}  // namespace

namespace orvalex::platform {
bool comInitializedOnThisThread() {
    return t_com.count > 0;
}
}  // namespace orvalex::platform

extern "C" {

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
    if (pvReserved) return E_INVALIDARG;
    const DWORD model = dwCoInit & kModelBits;
    if (t_com.count > 0) {
        if (model != t_com.model) return RPC_E_CHANGED_MODE;
        ++t_com.count;
        return S_FALSE;
    }
    t_com.model = model;
    t_com.count = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize(void) {
    if (t_com.count == 0) return;
    if (--t_com.count == 0) CoFreeUnusedLibraries();
}

}  // extern "C"
