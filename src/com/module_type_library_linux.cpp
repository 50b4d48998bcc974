// The member table's type library stands for the module's (there is no type
// library engine to load one with).
#include "com/module_type_library.h"

#include "com/type_info_library.h"

HRESULT moduleTypeLibrary(ITypeLib** library) {
    if (!library) return E_POINTER;
    *library = &TypeInfoLibrary::instance();
    (*library)->AddRef();
    return S_OK;
}
