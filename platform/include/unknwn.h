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

typedef struct IUnknown IUnknown;
typedef struct IClassFactory IClassFactory;

#if defined(__cplusplus) && !defined(CINTERFACE)
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
#else
typedef struct IUnknown IUnknown;
typedef struct IUnknownVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IUnknown* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IUnknown* This);
    ULONG(STDMETHODCALLTYPE* Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
    const struct IUnknownVtbl* lpVtbl;
};
#define IUnknown_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IUnknown_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IUnknown_Release(This) ((This)->lpVtbl->Release(This))
#endif  // C form of IUnknown
typedef IUnknown* LPUNKNOWN;

// CreateInstance with a non-null pUnkOuter aggregates the new object: riid
// must then be IID_IUnknown, and the result is the object's inner unknown.
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IClassFactory : public IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;
};
#else
typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IClassFactory* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IClassFactory* This);
    ULONG(STDMETHODCALLTYPE* Release)(IClassFactory* This);
    /* IClassFactory */
    HRESULT(STDMETHODCALLTYPE* CreateInstance)
    (IClassFactory* This, IUnknown* pUnkOuter, REFIID riid, void** ppvObject);
    HRESULT(STDMETHODCALLTYPE* LockServer)(IClassFactory* This, BOOL fLock);
} IClassFactoryVtbl;
struct IClassFactory {
    const struct IClassFactoryVtbl* lpVtbl;
};
#define IClassFactory_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IClassFactory_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IClassFactory_Release(This) ((This)->lpVtbl->Release(This))
#define IClassFactory_CreateInstance(This, pUnkOuter, riid, ppvObject) \
    ((This)->lpVtbl->CreateInstance(This, pUnkOuter, riid, ppvObject))
#define IClassFactory_LockServer(This, fLock) ((This)->lpVtbl->LockServer(This, fLock))
#endif  // C form of IClassFactory
typedef IClassFactory* LPCLASSFACTORY;

ORVALEX_PLATFORM_API_BEGIN
extern const IID IID_IUnknown;
extern const IID IID_IClassFactory;
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_UNKNWN_H_
