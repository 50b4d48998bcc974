// The library's type library ORVALEXXMLLib, through which the objects'
// IDispatch works, the control classes describe themselves and
// registration registers: on Windows the one the module carries as resource
// TYPELIB 1, loaded by OLE Automation (LoadTypeLibEx on the module itself),
// so that its engine describes and invokes; elsewhere TypeInfoLibrary, built
// from the member table, whose Invoke is the table-driven dispatcher.
#pragma once

#include <oaidl.h>
#include <windows.h>

// The library with one reference for the caller, or the failure of loading it.
HRESULT moduleTypeLibrary(ITypeLib** library);
