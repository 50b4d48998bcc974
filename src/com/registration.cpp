// Registering and unregistering the server's classes and type library.
#include "com/registration.h"

#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>
#include <winreg.h>

#include <memory>

#include "OrvalexXml.h"
#include "com/class_factory.h"
#include "com/member_table.h"
#include "com/registration_script.h"
#include "com/registration_scripts.h"
#include "com/type_info_library.h"

namespace {

constexpr REGSAM kOpenAccess = 0xF003F;    // all access
constexpr REGSAM kCreateAccess = 0x2001F;  // read and write

SYSKIND ourSysKind() {
    return sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
}

// The default string value of parent\path; false when missing or empty.
bool readDefault(HKEY parent, const char16_t* path, std::u16string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path, 0, kOpenAccess, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0, type = 0;
    LONG status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ && size >= sizeof(char16_t)) {
        std::u16string text(size / sizeof(char16_t), u'\0');
        status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                                  &size);
        text.resize(size / sizeof(char16_t));
        while (!text.empty() && text.back() == 0) text.pop_back();
        out = text;
    } else {
        out.clear();
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS && !out.empty();
}

bool typeLibraryRegistered() {
    OLECHAR libid[40];
    StringFromGUID2(LIBID_ORVALEXXMLLib, libid, 40);
    const std::u16string path = u"TypeLib\\" + std::u16string(libid) + u"\\1.0";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

template <class Run>
HRESULT forEachClassScript(Run run) {
    size_t count = 0;
    const ClassFactory::ObjectEntry* table = ClassFactory::objectTable(&count);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<RegistrationScript> script =
            RegistrationScript::parse(registrationScriptText(table[i].registryScript), nullptr);
        if (!script || FAILED(run(*script))) return SELFREG_E_CLASS;
    }
    return S_OK;
}

}  // namespace

HRESULT Registration::registerServer(const std::u16string& modulePath) {
    HRESULT hr =
        forEachClassScript([&](const RegistrationScript& s) { return s.registerKeys(modulePath); });
    if (SUCCEEDED(hr) &&
        FAILED(RegisterTypeLib(&TypeInfoLibrary::instance(), modulePath.c_str(), nullptr))) {
        hr = SELFREG_E_TYPELIB;
    }
    recordRegisteredDll();
    return hr;
}

HRESULT Registration::unregisterServer() {
    HRESULT hr = forEachClassScript([](const RegistrationScript& s) { return s.unregisterKeys(); });
    if (typeLibraryRegistered() &&
        FAILED(UnRegisterTypeLib(LIBID_ORVALEXXMLLib, member_table::kLibrary.majorVersion,
                                 member_table::kLibrary.minorVersion, member_table::kLibrary.lcid,
                                 ourSysKind()))) {
        if (SUCCEEDED(hr)) hr = SELFREG_E_TYPELIB;
    }
    return hr;
}

void Registration::recordRegisteredDll() {
    std::u16string clsid, path;
    if (!readDefault(HKEY_CLASSES_ROOT, u"OrvalexXml.OrvalexXml\\CLSID", clsid)) return;
    const std::u16string server = u"CLSID\\" + clsid + u"\\InprocServer32";
    if (!readDefault(HKEY_CLASSES_ROOT, server.c_str(), path)) return;
    HKEY company = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orvalex Software, Inc.", 0, kOpenAccess,
                      &company) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orvalex Software, Inc.", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, kCreateAccess, nullptr, &company,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    HKEY product = nullptr;
    if (RegCreateKeyExW(company, u"OrvalexXml.OrvalexXml", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        kCreateAccess, nullptr, &product, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(product, u"registered_dll", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(char16_t)));
        RegCloseKey(product);
    }
    RegCloseKey(company);
}
