// Registering and unregistering the server's classes and type library.
#include "com/registration.h"

#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>
#include <winreg.h>

#include <memory>
#include <optional>
#include <string>

#include "OrvalexXml.h"
#include "com/class_factory.h"
#include "com/member_table.h"
#include "com/module_type_library.h"
#include "com/registration_script.h"
#include "com/registration_scripts.h"

namespace {

using OleString = std::basic_string<OLECHAR>;

// readDefault asks for this much although it only reads, so a caller without write rights to a key
// is told that it has no value.
constexpr REGSAM kOpenAccess = 0xF003F;    // all access
constexpr REGSAM kCreateAccess = 0x2001F;  // read and write

// The type library is registered per platform, so unregistering must name the one this build runs
// as: 8-byte pointers give SYS_WIN64, 4-byte ones SYS_WIN32.
SYSKIND ourSysKind() {
    return sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
}

// The default string value of parent\path; false when missing or empty.
bool readDefault(HKEY parent, const OLECHAR* path, OleString& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path, 0, kOpenAccess, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0, type = 0;
    LONG status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
    // The first query only measures. The size is in bytes: "AB" stored with its terminator takes 6
    // bytes, which makes a text of 3 units that is trimmed to 2 below.
    if (status == ERROR_SUCCESS && type == REG_SZ && size >= sizeof(OLECHAR)) {
        OleString text(size / sizeof(OLECHAR), OLECHAR(0));
        status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                                  &size);
        // Stored strings may end in no terminator, one or several, so the text is cut to the size
        // read and then stripped of its trailing zeros.
        text.resize(size / sizeof(OLECHAR));
        while (!text.empty() && text.back() == 0) text.pop_back();
        out = text;
    } else {
        out.clear();
    }
    RegCloseKey(key);
    // A value of another type leaves the status at success, so the test for an empty text is what
    // turns it into false.
    return status == ERROR_SUCCESS && !out.empty();
}

bool typeLibraryRegistered() {
    // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
    OLECHAR libid[40];
    StringFromGUID2(LIBID_ORVALEXXMLLib, libid, 40);
    const OleString path = OLESTR("TypeLib\\") + OleString(libid) + OLESTR("\\1.0");
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Hands each class's parsed script to run, in table order, and stops at the first that is absent,
// malformed or fails. The three cases give the same SELFREG_E_CLASS; the detailed HRESULT of run
// is dropped.
template <class Run>
HRESULT forEachClassScript(Run run) {
    size_t count = 0;
    const ClassFactory::ObjectEntry* table = ClassFactory::objectTable(&count);
    for (size_t i = 0; i < count; ++i) {
        const std::optional<std::string> text = registrationScriptText(table[i].registryScript);
        std::unique_ptr<RegistrationScript> script =
            text ? RegistrationScript::parse(*text, nullptr) : nullptr;
        if (!script || FAILED(run(*script))) return SELFREG_E_CLASS;
    }
    return S_OK;
}

}  // namespace

HRESULT Registration::registerServer(const OleString& modulePath) {
    HRESULT hr =
        forEachClassScript([&](const RegistrationScript& s) { return s.registerKeys(modulePath); });
    if (SUCCEEDED(hr)) {
        // Starts as null so that the Release below is skipped when no library was obtained.
        ITypeLib* library = nullptr;
        // MinGW declares the path without const; it is only read.
        if (FAILED(moduleTypeLibrary(&library)) ||
            FAILED(RegisterTypeLib(library, const_cast<OLECHAR*>(modulePath.c_str()), nullptr))) {
            hr = SELFREG_E_TYPELIB;
        }
        if (library) library->Release();
    }
    // The path is read back from the registry, not taken from modulePath, so after a failed script
    // it can be that of an earlier registration.
    recordRegisteredDll();
    return hr;
}

HRESULT Registration::unregisterServer() {
    HRESULT hr = forEachClassScript([](const RegistrationScript& s) { return s.unregisterKeys(); });
    // Tried even when a class script failed, so that as much as possible is removed. The check
    // comes first because unregistering an absent library would count as a failure.
    if (typeLibraryRegistered() &&
        FAILED(UnRegisterTypeLib(LIBID_ORVALEXXMLLib, member_table::kLibrary.majorVersion,
                                 member_table::kLibrary.minorVersion, member_table::kLibrary.lcid,
                                 ourSysKind()))) {
        // An earlier SELFREG_E_CLASS is kept.
        if (SUCCEEDED(hr)) hr = SELFREG_E_TYPELIB;
    }
    return hr;
}

void Registration::recordRegisteredDll() {
    OleString clsid, path;
    if (!readDefault(HKEY_CLASSES_ROOT, OLESTR("OrvalexXml.OrvalexXml\\CLSID"), clsid)) return;
    const OleString server = OLESTR("CLSID\\") + clsid + OLESTR("\\InprocServer32");
    if (!readDefault(HKEY_CLASSES_ROOT, server.c_str(), path)) return;
    HKEY company = nullptr;
    // The create call runs only when the open fails; past this condition, company is open either
    // way and must be closed.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, OLESTR("Software\\Orvalex Software, Inc."), 0,
                      kOpenAccess, &company) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, OLESTR("Software\\Orvalex Software, Inc."), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, kCreateAccess, nullptr, &company,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    HKEY product = nullptr;
    if (RegCreateKeyExW(company, OLESTR("OrvalexXml.OrvalexXml"), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, kCreateAccess, nullptr, &product,
                        nullptr) == ERROR_SUCCESS) {
        // The size is in bytes and includes the terminator: a path of 10 characters is stored as
        // 22 bytes.
        RegSetValueExW(product, OLESTR("registered_dll"), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(OLECHAR)));
        RegCloseKey(product);
    }
    RegCloseKey(company);
}
