// IUnknown, the root of every interface: QueryInterface, AddRef and Release in
// that vtable order, with IID_IUnknown {00000000-0000-0000-C000-000000000046};
// and IClassFactory, through which a server hands out new objects.
//
// Promises: the same slot order and signatures as on Windows, no virtual
// destructor (it would add a slot). An implementation that deletes itself in
// Release should give its own class a virtual destructor or mark it final.
#ifndef ORVALEX_PLATFORM_UNKNWN_H_
#define ORVALEX_PLATFORM_UNKNWN_H_

#include "guiddef.h"
#include "windef.h"
#include "winerror.h"

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
typedef IUnknown* LPUNKNOWN;

// CreateInstance with a non-null pUnkOuter aggregates the new object: riid
// must then be IID_IUnknown, and the result is the object's inner unknown.
struct IClassFactory : public IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;

extern "C" const IID IID_IUnknown;
extern "C" const IID IID_IClassFactory;

#endif  // ORVALEX_PLATFORM_UNKNWN_H_
