// The object table and the class objects made from it.
#include "com/class_factory.h"

#include <new>

#include "OrvalexXml.h"
#include "com/c_orvalex_xml.h"
#include "com/com_module.h"
#include "com/registration_scripts.h"
#include "com/xml_factory.h"

namespace {

// Maps a CLSID to a creator function through one constant table and makes objects from it, either
// through a class object or directly. Both routes look the creator up with creatorOf, so a new
// class needs a row here. A class object keeps just the creator pointer and its CreateInstance
// forwards the arguments unchanged, so the checks on outer and riid are left to the creator. The
// object deletes itself when its last reference goes.
const ClassFactory::ObjectEntry kObjectTable[] = {
    {&CLSID_OrvalexXml, &COrvalexXml::CreateInstance, kScriptOrvalexXml},
    {&CLSID_XmlFactory, &CXmlFactory::CreateInstance, kScriptXmlFactory},
};

ClassFactory::Creator creatorOf(REFCLSID rclsid) {
    for (const ClassFactory::ObjectEntry& entry : kObjectTable) {
        if (IsEqualCLSID(*entry.clsid, rclsid)) return entry.creator;
    }
    return nullptr;
}

}  // namespace

const ClassFactory::ObjectEntry* ClassFactory::objectTable(size_t* count) {
    *count = sizeof kObjectTable / sizeof kObjectTable[0];
    return kObjectTable;
}

HRESULT ClassFactory::getClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Creator creator = creatorOf(rclsid);
    if (!creator) return CLASS_E_CLASSNOTAVAILABLE;
    ClassFactory* factory = new (std::nothrow) ClassFactory(creator);
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    // Drops the reference the factory was born with. After a successful QueryInterface the client
    // holds the one left; after a failed one the count reaches 0 and the factory is deleted here.
    factory->Release();
    return hr;
}

HRESULT ClassFactory::createInstance(REFCLSID rclsid, IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Creator creator = creatorOf(rclsid);
    if (!creator) return CLASS_E_CLASSNOTAVAILABLE;
    return creator(outer, riid, ppv);
}

ClassFactory::ClassFactory(Creator creator) : m_creator(creator) {
    ComModule::objectCreated();
}

ClassFactory::~ClassFactory() {
    ComModule::objectDestroyed();
}

HRESULT ClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

ULONG ClassFactory::AddRef() {
    return ++m_refs;
}

ULONG ClassFactory::Release() {
    const ULONG left = --m_refs;
    // The count is kept in left because no member may be read after this line.
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    return m_creator(outer, riid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    ComModule::lockServer(lock != FALSE);
    return S_OK;
}
