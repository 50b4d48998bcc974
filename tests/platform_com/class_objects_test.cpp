// Object creation through the registry, without a working server: the codes
// a client gets for every way the lookup can fail, ProgID <-> CLSID, and the
// per-thread initialisation.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>
#include <winreg.h>

#include <string>

#include "platform_com/registry_scope.h"

namespace {

const CLSID kClass = {0x0A1B2C3D, 0x4E5F, 0x4A6B, {0x8C, 0x7D, 0x6E, 0x5F, 0x40, 0x31, 0x22, 0x13}};
// Must spell the same identifier as kClass. The first two bytes of the last member, 8C and 7D,
// form the fourth group and the other six form the fifth.
const char16_t kClassText[] = u"{0A1B2C3D-4E5F-4A6B-8C7D-6E5F40312213}";

// Creates the key along with any missing parents and sets its unnamed default value. The size is
// in bytes and includes the terminator: "not a guid" has 10 characters, so (10 + 1) * 2 = 22. A
// failed ASSERT leaves only this helper; the calling test carries on.
void setDefault(const std::u16string& path, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Widens byte by byte, which is correct for ASCII text only.
std::u16string utf16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The platform library's own path: a library without DllGetClassObject.
std::string platformLibraryPath() {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&CoCreateInstance), &module);
    char path[4096];
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, n);
}

// Pairs one CoInitialize with one CoUninitialize, also when a failed ASSERT leaves the test early,
// so the thread's initialisation count does not carry over into the next test.
class ComScope {
  public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
};

}  // namespace

TEST(ClassObjects, FailedLookupsGiveTheCodesClientsExpect) {
    RegistryScope scope;
    ComScope com;
    struct Case {
        const char* what;
        std::u16string server;  // InprocServer32 default; empty: no such key
        DWORD context;
        HRESULT expected;
    };
    // Each case stops the lookup at a different point. The last two register the same library: it
    // loads but lacks the entry point, whereas asking for a local server alone ignores
    // InprocServer32, so the class counts as unregistered. A missing file gives Win32 error 126
    // wrapped as 0x8007007E.
    const Case cases[] = {
        {"not registered", u"", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"library missing", utf16(scope.dir().file("absent.so")), CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {"not a server", utf16(platformLibraryPath()), CLSCTX_ALL, CO_E_ERRORINDLL},
        {"local server only", utf16(platformLibraryPath()), CLSCTX_LOCAL_SERVER,
         REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        // Removes the previous case's registration, so that an empty server really means no key.
        // The result is ignored because on the first pass there may be nothing to delete.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID");
        if (!c.server.empty())
            setDefault(u"CLSID\\" + std::u16string(kClassText) + u"\\InprocServer32", c.server);
        // Starts non-null so that the null check afterwards proves the failing call cleared the
        // output.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoCreateInstance(kClass, nullptr, c.context, IID_IUnknown, &object), c.expected)
            << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        object = reinterpret_cast<void*>(1);
        EXPECT_EQ(CoGetClassObject(kClass, c.context, nullptr, IID_IClassFactory, &object),
                  c.expected)
            << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
    }
    // The class is still registered from the last case, and CLSCTX_ALL would lead to
    // CO_E_ERRORINDLL. Getting E_POINTER shows that the output pointer is checked first.
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoGetClassObject(kClass, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(ClassObjects, CreationNeedsAnInitialisedThread) {
    // There is no ComScope here, because the first call has to run on a thread that is not
    // initialised.
    RegistryScope scope;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // A refused change of model is not counted. Only the S_OK and S_FALSE calls need a matching
    // CoUninitialize, so the count is 2 here, 1 after the first one below and 0 after the second.
    // REGDB_E_CLASSNOTREG in between shows that the call got past the initialisation check.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED),
              S_OK);  // a new start may pick another model
    CoUninitialize();
}

TEST(ClassObjects, ProgIdsAndClassIdentifiers) {
    RegistryScope scope;
    setDefault(u"Some.Thing\\CLSID", kClassText);
    setDefault(u"Broken.Thing\\CLSID", u"not a guid");
    // Differs from the name registered above, so the reverse lookup must read this ProgID key and
    // not search for a name whose CLSID matches.
    setDefault(u"CLSID\\" + std::u16string(kClassText) + u"\\ProgID", u"Some.Thing.1");

    CLSID found = GUID_NULL;
    // Registry key names ignore case, so the lower-case name finds Some.Thing. No COM
    // initialisation is needed for these lookups.
    EXPECT_EQ(CLSIDFromProgID(u"some.thing", &found), S_OK);
    EXPECT_TRUE(IsEqualCLSID(found, kClass));
    struct Case {
        const char16_t* progId;
        HRESULT expected;
    };
    for (const Case& c : {Case{u"Broken.Thing", CO_E_CLASSSTRING},
                          Case{u"No.Such.Thing", CO_E_CLASSSTRING}, Case{u"", CO_E_CLASSSTRING}}) {
        // Preset to a real identifier so that GUID_NULL afterwards shows the failure path reset
        // it.
        found = kClass;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &found), c.expected);
        EXPECT_TRUE(IsEqualCLSID(found, GUID_NULL));
    }
    EXPECT_EQ(CLSIDFromProgID(nullptr, &found), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromProgID(u"Some.Thing", nullptr), E_INVALIDARG);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Some.Thing.1");
    // The string comes from the COM task allocator and the caller must free it. progId dangles
    // until the next call, which has to overwrite it with null even though it fails.
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(GUID_NULL, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
    EXPECT_EQ(ProgIDFromCLSID(kClass, nullptr), E_INVALIDARG);
}
