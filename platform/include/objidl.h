// Structured storage and data transfer interfaces: IPersist, the streams
// (ISequentialStream, IStream), IPersistStorage, IDataObject and the
// structures they pass (STATSTG, FORMATETC, STGMEDIUM, DVTARGETDEVICE).
//
// Promises: the Windows slot order, signatures and structure layouts; the
// IIDs are defined in the platform library. The platform implements none of
// these interfaces. IStorage, IEnumFORMATETC, IEnumSTATDATA and IMoniker are
// declared only, for use as pointers.
#ifndef ORVALEX_PLATFORM_OBJIDL_H_
#define ORVALEX_PLATFORM_OBJIDL_H_

#include "guiddef.h"
#include "unknwn.h"
#include "windef.h"
#include "wtypes.h"

// Describes COM interfaces for data transfer and storage, each defined one in two forms that must
// match in memory: an abstract C++ struct, or a C struct whose first member points to a table of
// functions, with macros to call through it. The conditional before each definition picks the
// form, and the typedefs here let structures and signatures name interface pointers before those
// definitions. In a typical exchange the caller describes the wanted data in a FORMATETC, an
// IDataObject answers with a STGMEDIUM that may carry a stream or storage, and later changes are
// reported to an IAdviseSink. Slot order and field order are the binary contract, so neither may
// be rearranged.
typedef struct IStorage IStorage;
typedef struct IEnumFORMATETC IEnumFORMATETC;
typedef struct IEnumSTATDATA IEnumSTATDATA;
typedef struct IMoniker IMoniker;
typedef struct IAdviseSink IAdviseSink;
typedef struct IPersist IPersist;
typedef struct ISequentialStream ISequentialStream;
typedef struct IStream IStream;
typedef struct IPersistStorage IPersistStorage;
typedef struct IDataObject IDataObject;
typedef IStorage* LPSTORAGE;

// Sixteen bits are enough because clipboard format numbers, including those handed out by
// RegisterClipboardFormat, stay within 0xFFFF.
typedef WORD CLIPFORMAT;
// This and the next two handles are all plain void pointers, so the compiler accepts one in place
// of another without a warning. The tymed field of STGMEDIUM is what tells them apart.
typedef void* HGLOBAL;
typedef void* HMETAFILEPICT;
typedef void* HENHMETAFILE;

// A printer or screen description passed through the drawing interfaces.
typedef struct tagDVTARGETDEVICE {
    // Size in bytes of the whole block including the data behind tdData, so a copy must take
    // tdSize bytes and not sizeof(DVTARGETDEVICE).
    DWORD tdSize;
    // This and the next three fields are byte offsets from the start of the structure, not from
    // tdData. The fixed head takes 4 + 4 * 2 = 12 bytes, so data placed first in tdData has offset
    // 12.
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    // First byte of a tail of variable length. sizeof yields 16 (12 for the head, 1 here, 3 of
    // padding), so an allocation has to add the real length of the names and the device mode.
    BYTE tdData[1];
} DVTARGETDEVICE;

// Describes one rendering of data: which format, for which device, which view, which part and over
// which medium. With 64-bit pointers six bytes of padding follow cfFormat so that ptd is aligned.
typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    // Null when the data doesn't depend on a particular target device. Otherwise it points to a
    // block of variable length, so copying the FORMATETC alone leaves both copies sharing that
    // block.
    DVTARGETDEVICE* ptd;
    // One of the DVASPECT values defined below.
    DWORD dwAspect;
    // -1 stands for the whole of the data, which is the usual value for content.
    LONG lindex;
    // A set of TYMED flags, so a request can offer several media at once, for example
    // TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5), and leave the choice to the data object.
    DWORD tymed;
} FORMATETC, *LPFORMATETC;

// A tagged union that carries the data itself together with the rule for freeing it.
// ReleaseStgMedium reads both and does the matching cleanup.
typedef struct tagSTGMEDIUM {
    // Names the single union member in use. Unlike FORMATETC::tymed it isn't a choice of several,
    // and reading another member would reinterpret the same bits.
    DWORD tymed;
    // The members share one pointer-sized slot, so storing one overwrites the others. Set tymed
    // together with the member.
    union {
        HBITMAP hBitmap;
        HMETAFILEPICT hMetaFilePict;
        HENHMETAFILE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        struct IStream* pstm;
        IStorage* pstg;
    };
    // Decides who owns the medium. If null, the receiver frees it in the way its tymed requires;
    // if set, cleanup ends with a Release on this pointer, which lets the provider keep the data
    // alive and free it itself.
    IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Filled in by IStream::Stat. The caller supplies the structure, but may have to free the name
// inside it.
typedef struct tagSTATSTG {
    // Allocated by the callee with the COM task allocator and freed by the caller with
    // CoTaskMemFree. It is null when Stat was asked to leave out the name.
    LPOLESTR pwcsName;
    DWORD type;
    // A 64-bit byte count, so reading the low half alone gives a wrong size from 4 GB upwards.
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

// Drawing aspects.
#define DVASPECT_CONTENT 1
// The aspects are powers of two so that they can be combined where a mask is accepted, as in
// content with icon, 1 | 4 = 5. A FORMATETC names one of them.
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

// The notifications an object sends to its container (all without result).
#if defined(__cplusplus) && !defined(CINTERFACE)
struct IAdviseSink : public IUnknown {
    // First slot after the three of IUnknown. If the sink was registered with ADVF_NODATA, the
    // medium arrives with TYMED_NULL and the sink has to fetch the data itself.
    STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) PURE;
    STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) PURE;
    // IMoniker is an incomplete type here, so a sink can store or pass on the pointer but needs
    // the full declaration to call it.
    STDMETHOD_(void, OnRename)(IMoniker* pmk) PURE;
    STDMETHOD_(void, OnSave)() PURE;
    STDMETHOD_(void, OnClose)() PURE;
};
#else
// Repeats the typedef made near the top, which is legal because both name the same type.
typedef struct IAdviseSink IAdviseSink;
// The function table as C sees it. Entries follow the C++ declaration order with the IUnknown
// slots first, and the implicit object pointer becomes the explicit first parameter. A change in
// one form has to be made in the other.
typedef struct IAdviseSinkVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IAdviseSink* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IAdviseSink* This);
    ULONG(STDMETHODCALLTYPE* Release)(IAdviseSink* This);
    /* IAdviseSink */
    void(STDMETHODCALLTYPE* OnDataChange)(IAdviseSink* This, FORMATETC* pFormatetc,
                                          STGMEDIUM* pStgmed);
    void(STDMETHODCALLTYPE* OnViewChange)(IAdviseSink* This, DWORD dwAspect, LONG lindex);
    void(STDMETHODCALLTYPE* OnRename)(IAdviseSink* This, IMoniker* pmk);
    void(STDMETHODCALLTYPE* OnSave)(IAdviseSink* This);
    void(STDMETHODCALLTYPE* OnClose)(IAdviseSink* This);
} IAdviseSinkVtbl;
// What a C caller sees of an object: just the table pointer. An implementation puts its own state
// behind it, so this struct must not be copied or measured with sizeof to handle a real object.
struct IAdviseSink {
    const struct IAdviseSinkVtbl* lpVtbl;
};
// The call macros expand This twice, once to find the table and once as an argument. An expression
// with side effects, such as a function returning a new reference, would therefore run twice.
#define IAdviseSink_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IAdviseSink_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IAdviseSink_Release(This) ((This)->lpVtbl->Release(This))
#define IAdviseSink_OnDataChange(This, pFormatetc, pStgmed) \
    ((This)->lpVtbl->OnDataChange(This, pFormatetc, pStgmed))
#define IAdviseSink_OnViewChange(This, dwAspect, lindex) \
    ((This)->lpVtbl->OnViewChange(This, dwAspect, lindex))
#define IAdviseSink_OnRename(This, pmk) ((This)->lpVtbl->OnRename(This, pmk))
#define IAdviseSink_OnSave(This) ((This)->lpVtbl->OnSave(This))
#define IAdviseSink_OnClose(This) ((This)->lpVtbl->OnClose(This))
#endif  // C form of IAdviseSink

#if defined(__cplusplus) && !defined(CINTERFACE)
// Common base of the persistence interfaces, which is why GetClassID sits in slot 3 of each
// interface derived from it.
struct IPersist : public IUnknown {
    // Whoever saves the object stores this class ID beside the data, so that a later load knows
    // which class to create.
    STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};
#else
typedef struct IPersist IPersist;
typedef struct IPersistVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IPersist* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IPersist* This);
    ULONG(STDMETHODCALLTYPE* Release)(IPersist* This);
    /* IPersist */
    HRESULT(STDMETHODCALLTYPE* GetClassID)(IPersist* This, CLSID* pClassID);
} IPersistVtbl;
struct IPersist {
    const struct IPersistVtbl* lpVtbl;
};
#define IPersist_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IPersist_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IPersist_Release(This) ((This)->lpVtbl->Release(This))
#define IPersist_GetClassID(This, pClassID) ((This)->lpVtbl->GetClassID(This, pClassID))
#endif  // C form of IPersist

#if defined(__cplusplus) && !defined(CINTERFACE)
// The part of a stream that needs no seek pointer control, so it also suits sources that can only
// be consumed in order.
struct ISequentialStream : public IUnknown {
    // Can deliver fewer bytes than requested at the end of the data: asking for 100 with 30 left
    // gives *pcbRead = 30. Compare the count, as implementations differ in whether a short read
    // returns S_OK or S_FALSE.
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) PURE;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
};
#else
typedef struct ISequentialStream ISequentialStream;
typedef struct ISequentialStreamVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (ISequentialStream* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(ISequentialStream* This);
    ULONG(STDMETHODCALLTYPE* Release)(ISequentialStream* This);
    /* ISequentialStream */
    HRESULT(STDMETHODCALLTYPE* Read)(ISequentialStream* This, void* pv, ULONG cb, ULONG* pcbRead);
    HRESULT(STDMETHODCALLTYPE* Write)
    (ISequentialStream* This, const void* pv, ULONG cb, ULONG* pcbWritten);
} ISequentialStreamVtbl;
struct ISequentialStream {
    const struct ISequentialStreamVtbl* lpVtbl;
};
#define ISequentialStream_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define ISequentialStream_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define ISequentialStream_Release(This) ((This)->lpVtbl->Release(This))
#define ISequentialStream_Read(This, pv, cb, pcbRead) ((This)->lpVtbl->Read(This, pv, cb, pcbRead))
#define ISequentialStream_Write(This, pv, cb, pcbWritten) \
    ((This)->lpVtbl->Write(This, pv, cb, pcbWritten))
#endif  // C form of ISequentialStream

#if defined(__cplusplus) && !defined(CINTERFACE)
// Adds positioning, transactions and locking to the inherited Read and Write, which keep slots 3
// and 4; Seek to Clone take slots 5 to 13.
struct IStream : public ISequentialStream {
    // The move is signed but the resulting position is unsigned. A move of 0 from the current
    // position changes nothing and reports where the stream stands; plibNewPosition may be null if
    // that isn't wanted.
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) PURE;
    // Leaves the seek pointer where it was, even when the stream shrinks to less than that
    // position.
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) PURE;
    // Copies from the current position of this stream to the current position of pstm and advances
    // both, so seek first if the copy has to start at the beginning.
    STDMETHOD(CopyTo)
    (IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) PURE;
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    // Drops the changes made since the last Commit, which has an effect for streams opened in
    // transacted mode.
    STDMETHOD(Revert)() PURE;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    // Must be given the same offset, length and lock type as the LockRegion call it undoes; part
    // of a locked range can't be released alone.
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    // grfStatFlag can suppress the name, which saves the caller from having to free pwcsName.
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
    // The new stream shares the bytes but has its own seek pointer, which starts at the current
    // position of this one.
    STDMETHOD(Clone)(IStream** ppstm) PURE;
};
#else
typedef struct IStream IStream;
// C has no inheritance, so the base entries are written out again with IStream as the type of
// This. Read and Write must stay ahead of Seek for a pointer to this object to work as an
// ISequentialStream.
typedef struct IStreamVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IStream* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IStream* This);
    ULONG(STDMETHODCALLTYPE* Release)(IStream* This);
    /* ISequentialStream */
    HRESULT(STDMETHODCALLTYPE* Read)(IStream* This, void* pv, ULONG cb, ULONG* pcbRead);
    HRESULT(STDMETHODCALLTYPE* Write)(IStream* This, const void* pv, ULONG cb, ULONG* pcbWritten);
    /* IStream */
    HRESULT(STDMETHODCALLTYPE* Seek)
    (IStream* This, LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition);
    HRESULT(STDMETHODCALLTYPE* SetSize)(IStream* This, ULARGE_INTEGER libNewSize);
    HRESULT(STDMETHODCALLTYPE* CopyTo)
    (IStream* This, IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
     ULARGE_INTEGER* pcbWritten);
    HRESULT(STDMETHODCALLTYPE* Commit)(IStream* This, DWORD grfCommitFlags);
    HRESULT(STDMETHODCALLTYPE* Revert)(IStream* This);
    HRESULT(STDMETHODCALLTYPE* LockRegion)
    (IStream* This, ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType);
    HRESULT(STDMETHODCALLTYPE* UnlockRegion)
    (IStream* This, ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType);
    HRESULT(STDMETHODCALLTYPE* Stat)(IStream* This, STATSTG* pstatstg, DWORD grfStatFlag);
    HRESULT(STDMETHODCALLTYPE* Clone)(IStream* This, IStream** ppstm);
} IStreamVtbl;
struct IStream {
    const struct IStreamVtbl* lpVtbl;
};
#define IStream_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IStream_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IStream_Release(This) ((This)->lpVtbl->Release(This))
#define IStream_Read(This, pv, cb, pcbRead) ((This)->lpVtbl->Read(This, pv, cb, pcbRead))
#define IStream_Write(This, pv, cb, pcbWritten) ((This)->lpVtbl->Write(This, pv, cb, pcbWritten))
#define IStream_Seek(This, dlibMove, dwOrigin, plibNewPosition) \
    ((This)->lpVtbl->Seek(This, dlibMove, dwOrigin, plibNewPosition))
#define IStream_SetSize(This, libNewSize) ((This)->lpVtbl->SetSize(This, libNewSize))
#define IStream_CopyTo(This, pstm, cb, pcbRead, pcbWritten) \
    ((This)->lpVtbl->CopyTo(This, pstm, cb, pcbRead, pcbWritten))
#define IStream_Commit(This, grfCommitFlags) ((This)->lpVtbl->Commit(This, grfCommitFlags))
#define IStream_Revert(This) ((This)->lpVtbl->Revert(This))
#define IStream_LockRegion(This, libOffset, cb, dwLockType) \
    ((This)->lpVtbl->LockRegion(This, libOffset, cb, dwLockType))
#define IStream_UnlockRegion(This, libOffset, cb, dwLockType) \
    ((This)->lpVtbl->UnlockRegion(This, libOffset, cb, dwLockType))
#define IStream_Stat(This, pstatstg, grfStatFlag) \
    ((This)->lpVtbl->Stat(This, pstatstg, grfStatFlag))
#define IStream_Clone(This, ppstm) ((This)->lpVtbl->Clone(This, ppstm))
#endif  // C form of IStream
// Stands outside the conditional so that the C and C++ forms both get it.
typedef IStream* LPSTREAM;

#if defined(__cplusplus) && !defined(CINTERFACE)
// Persistence in a storage the object may keep open between calls. After InitNew or Load it can
// hold the storage, and Save, SaveCompleted and HandsOffStorage govern when it may write to it.
struct IPersistStorage : public IPersist {
    // Answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so test for S_OK
    // and don't use SUCCEEDED.
    STDMETHOD(IsDirty)() PURE;
    // Called once for a new object in place of Load; an object gets one or the other, not both.
    STDMETHOD(InitNew)(IStorage* pStg) PURE;
    STDMETHOD(Load)(IStorage* pStg) PURE;
    // fSameAsLoad is TRUE when pStgSave is the storage the object was loaded from, so unchanged
    // parts needn't be written again. After Save the object must not write to its storage until
    // SaveCompleted.
    STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) PURE;
    // Ends the waiting state begun by Save or HandsOffStorage. A null pStgNew means that the
    // object keeps the storage it has; after HandsOffStorage it has none, so a storage must be
    // passed.
    STDMETHOD(SaveCompleted)(IStorage* pStgNew) PURE;
    // The object must release its storage and the streams and substorages it opened there, so that
    // the container can replace the file.
    STDMETHOD(HandsOffStorage)() PURE;
};
#else
typedef struct IPersistStorage IPersistStorage;
typedef struct IPersistStorageVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)
    (IPersistStorage* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IPersistStorage* This);
    ULONG(STDMETHODCALLTYPE* Release)(IPersistStorage* This);
    /* IPersist */
    HRESULT(STDMETHODCALLTYPE* GetClassID)(IPersistStorage* This, CLSID* pClassID);
    /* IPersistStorage */
    HRESULT(STDMETHODCALLTYPE* IsDirty)(IPersistStorage* This);
    HRESULT(STDMETHODCALLTYPE* InitNew)(IPersistStorage* This, IStorage* pStg);
    HRESULT(STDMETHODCALLTYPE* Load)(IPersistStorage* This, IStorage* pStg);
    HRESULT(STDMETHODCALLTYPE* Save)(IPersistStorage* This, IStorage* pStgSave, BOOL fSameAsLoad);
    HRESULT(STDMETHODCALLTYPE* SaveCompleted)(IPersistStorage* This, IStorage* pStgNew);
    HRESULT(STDMETHODCALLTYPE* HandsOffStorage)(IPersistStorage* This);
} IPersistStorageVtbl;
struct IPersistStorage {
    const struct IPersistStorageVtbl* lpVtbl;
};
#define IPersistStorage_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IPersistStorage_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IPersistStorage_Release(This) ((This)->lpVtbl->Release(This))
#define IPersistStorage_GetClassID(This, pClassID) ((This)->lpVtbl->GetClassID(This, pClassID))
#define IPersistStorage_IsDirty(This) ((This)->lpVtbl->IsDirty(This))
#define IPersistStorage_InitNew(This, pStg) ((This)->lpVtbl->InitNew(This, pStg))
#define IPersistStorage_Load(This, pStg) ((This)->lpVtbl->Load(This, pStg))
#define IPersistStorage_Save(This, pStgSave, fSameAsLoad) \
    ((This)->lpVtbl->Save(This, pStgSave, fSameAsLoad))
#define IPersistStorage_SaveCompleted(This, pStgNew) ((This)->lpVtbl->SaveCompleted(This, pStgNew))
#define IPersistStorage_HandsOffStorage(This) ((This)->lpVtbl->HandsOffStorage(This))
#endif  // C form of IPersistStorage

#if defined(__cplusplus) && !defined(CINTERFACE)
// Source side of clipboard, drag and drop and embedding transfers. A consumer can enumerate or
// query formats, fetch one, and subscribe to changes.
struct IDataObject : public IUnknown {
    // The data object allocates the medium and the caller frees it with ReleaseStgMedium, which
    // honours pUnkForRelease.
    STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) PURE;
    // Here the caller provides the medium already set up and the object writes into it, so
    // ownership stays with the caller.
    STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) PURE;
    // Checks a format without rendering it, which makes it cheap to try several before GetData.
    // S_OK means that the format is accepted.
    STDMETHOD(QueryGetData)(FORMATETC* pformatetc) PURE;
    // Lets a caller see that two requests would give the same rendering, for example for two
    // devices, and so avoid fetching and caching it twice.
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) PURE;
    // With fRelease TRUE a successful call hands the medium to the object, which then frees it;
    // with FALSE the caller still owns it and the object must copy what it keeps.
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
    STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) PURE;
    // Stores a token in *pdwConnection that DUnadvise needs later, so the caller has to keep it.
    STDMETHOD(DAdvise)
    (FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(DUnadvise)(DWORD dwConnection) PURE;
    // A null enumerator with a success code means that there are no connections, so check the
    // pointer before using it.
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
};
#else
typedef struct IDataObject IDataObject;
// Twelve slots: three for IUnknown, then GetData in slot 3 through EnumDAdvise in slot 11.
typedef struct IDataObjectVtbl {
    /* IUnknown */
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IDataObject* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IDataObject* This);
    ULONG(STDMETHODCALLTYPE* Release)(IDataObject* This);
    /* IDataObject */
    HRESULT(STDMETHODCALLTYPE* GetData)
    (IDataObject* This, FORMATETC* pformatetcIn, STGMEDIUM* pmedium);
    HRESULT(STDMETHODCALLTYPE* GetDataHere)
    (IDataObject* This, FORMATETC* pformatetc, STGMEDIUM* pmedium);
    HRESULT(STDMETHODCALLTYPE* QueryGetData)(IDataObject* This, FORMATETC* pformatetc);
    HRESULT(STDMETHODCALLTYPE* GetCanonicalFormatEtc)
    (IDataObject* This, FORMATETC* pformatectIn, FORMATETC* pformatetcOut);
    HRESULT(STDMETHODCALLTYPE* SetData)
    (IDataObject* This, FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease);
    HRESULT(STDMETHODCALLTYPE* EnumFormatEtc)
    (IDataObject* This, DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc);
    HRESULT(STDMETHODCALLTYPE* DAdvise)
    (IDataObject* This, FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
     DWORD* pdwConnection);
    HRESULT(STDMETHODCALLTYPE* DUnadvise)(IDataObject* This, DWORD dwConnection);
    HRESULT(STDMETHODCALLTYPE* EnumDAdvise)(IDataObject* This, IEnumSTATDATA** ppenumAdvise);
} IDataObjectVtbl;
struct IDataObject {
    const struct IDataObjectVtbl* lpVtbl;
};
#define IDataObject_QueryInterface(This, riid, ppvObject) \
    ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IDataObject_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IDataObject_Release(This) ((This)->lpVtbl->Release(This))
#define IDataObject_GetData(This, pformatetcIn, pmedium) \
    ((This)->lpVtbl->GetData(This, pformatetcIn, pmedium))
#define IDataObject_GetDataHere(This, pformatetc, pmedium) \
    ((This)->lpVtbl->GetDataHere(This, pformatetc, pmedium))
#define IDataObject_QueryGetData(This, pformatetc) ((This)->lpVtbl->QueryGetData(This, pformatetc))
#define IDataObject_GetCanonicalFormatEtc(This, pformatectIn, pformatetcOut) \
    ((This)->lpVtbl->GetCanonicalFormatEtc(This, pformatectIn, pformatetcOut))
#define IDataObject_SetData(This, pformatetc, pmedium, fRelease) \
    ((This)->lpVtbl->SetData(This, pformatetc, pmedium, fRelease))
#define IDataObject_EnumFormatEtc(This, dwDirection, ppenumFormatEtc) \
    ((This)->lpVtbl->EnumFormatEtc(This, dwDirection, ppenumFormatEtc))
#define IDataObject_DAdvise(This, pformatetc, advf, pAdvSink, pdwConnection) \
    ((This)->lpVtbl->DAdvise(This, pformatetc, advf, pAdvSink, pdwConnection))
#define IDataObject_DUnadvise(This, dwConnection) ((This)->lpVtbl->DUnadvise(This, dwConnection))
#define IDataObject_EnumDAdvise(This, ppenumAdvise) \
    ((This)->lpVtbl->EnumDAdvise(This, ppenumAdvise))
#endif  // C form of IDataObject
typedef IDataObject* LPDATAOBJECT;

// The identifiers are declared extern and defined elsewhere, so code that uses one must link with
// the platform library. QueryInterface compares them by value, not by address.
ORVALEX_PLATFORM_API_BEGIN
extern const IID IID_IPersist;
extern const IID IID_ISequentialStream;
extern const IID IID_IStream;
// Usable in QueryInterface even though IStorage is an incomplete type here; the pointer received
// can be passed on but not called.
extern const IID IID_IStorage;
extern const IID IID_IPersistStorage;
extern const IID IID_IDataObject;
extern const IID IID_IAdviseSink;
ORVALEX_PLATFORM_API_END

#endif  // ORVALEX_PLATFORM_OBJIDL_H_
