// RegisterTypeLib and UnRegisterTypeLib: the TypeLib and Interface keys under
// HKEY_CLASSES_ROOT that describe a type library and its interfaces.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>
#include <winreg.h>

#include <string>
#include <vector>

namespace {

// The standard proxy/stub of Automation interfaces (marshalled through their type information).
const char16_t kAutomationProxyStub[] = u"{00020424-0000-0000-C000-000000000046}";

// The braced form of a GUID takes 38 characters plus a terminator, so 40 leaves room and the
// call's result needs no check.
std::u16string guidText(REFGUID g) {
    OLECHAR text[40];
    StringFromGUID2(g, text, 40);
    return text;
}

// Digits come out lowest first, so they are inserted at the front. The do-while runs at least
// once, which makes 0 give "0" and not an empty key name.
std::u16string decimal(unsigned value) {
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    return out;
}

// Lower case without prefix or padding: 0x409 gives "409" and 0 gives "0". Registration and
// removal both build the locale key with it, so a change here must suit keys already written.
std::u16string hex(unsigned value) {
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string out;
    do {
        out.insert(out.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return out;
}

std::u16string versionText(WORD major, WORD minor) {
    return decimal(major) + u"." + decimal(minor);
}

// Creates HKEY_CLASSES_ROOT\path and sets one string value ("" = default).
bool setString(const std::u16string& path, const char16_t* name, const std::u16string& value) {
    HKEY key = nullptr;
    // RegCreateKeyExW opens an existing key or creates it together with missing parents, so
    // callers can pass a deep path without building it level by level.
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ data is sized in bytes and includes the terminator: "abc" is stored as (3 + 1) * 2 =
    // 8 bytes.
    const LONG status =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Reads a string value relative to an open parent key. A missing key or value, another value type,
// or text that does not fit the 512-character buffer gives false and leaves out unchanged.
bool readString(HKEY parent, const std::u16string& path, const char16_t* name,
                std::u16string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char16_t buffer[512];
    DWORD size = sizeof buffer, type = 0;
    const LONG status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || size < 2) return false;
    // Converts bytes to characters and drops the terminator that setString stores: 8 bytes give 3
    // characters. The size check above keeps this subtraction from wrapping below zero.
    out.assign(buffer, size / 2 - 1);
    return true;
}

std::u16string textOf(BSTR b) {
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

bool hasSubkeys(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char16_t name[256];
    DWORD size = 256;
    // Any result but "no more items" counts as a subkey, so an unexpected enumeration error makes
    // the callers keep the key instead of deleting it.
    const bool any = RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                     ERROR_NO_MORE_ITEMS;
    RegCloseKey(key);
    return any;
}

// Compares parsed values, not text, so a libid written with other letter case still matches. Text
// that is not a GUID is simply no match.
bool sameGuid(const std::u16string& text, REFGUID g) {
    GUID parsed;
    return CLSIDFromString(text.c_str(), &parsed) == S_OK && IsEqualGUID(parsed, g);
}

// The directory part of a path ("" when it has none).
std::u16string directoryOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace

extern "C" {

// Writes the library's own keys first, then one Interface key for each type that Automation can
// marshal. The first failed write clears ok, which ends the loop and becomes
// TYPE_E_REGISTRYACCESS.
HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir) {
    if (!ptlib || !szFullPath) return E_INVALIDARG;
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr) || !attr) return FAILED(hr) ? hr : E_FAIL;
    // The attributes are copied so that the library's structure can be handed back at once, before
    // the steps below that may return or fail.
    const TLIBATTR lib = *attr;
    ptlib->ReleaseTLibAttr(attr);

    BSTR name = nullptr, doc = nullptr;
    // Index -1 asks for the documentation of the library itself and not of one of its types.
    ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    const std::u16string libName = textOf(name), libDoc = textOf(doc);
    SysFreeString(name);
    SysFreeString(doc);

    const std::u16string libid = guidText(lib.guid);
    const std::u16string version = versionText(lib.wMajorVerNum, lib.wMinorVerNum);
    const std::u16string base = u"TypeLib\\" + libid + u"\\" + version;
    const char16_t* platform = lib.syskind == SYS_WIN64 ? u"win64" : u"win32";
    const std::u16string path = szFullPath;
    // The description falls back to the library name, and the help directory to the folder of the
    // file. For version 1.0, locale 0 and win64 the path lands in TypeLib\{libid}\1.0\0\win64.
    bool ok = setString(base, nullptr, libDoc.empty() ? libName : libDoc) &&
              setString(base + u"\\FLAGS", nullptr, decimal(lib.wLibFlags)) &&
              setString(base + u"\\HELPDIR", nullptr, szHelpDir ? szHelpDir : directoryOf(path)) &&
              setString(base + u"\\" + hex(lib.lcid) + u"\\" + platform, nullptr, path);

    const UINT count = ptlib->GetTypeInfoCount();
    for (UINT i = 0; ok && i < count; ++i) {
        ITypeInfo* info = nullptr;
        // A type that cannot be loaded is skipped and does not fail the registration.
        if (FAILED(ptlib->GetTypeInfo(i, &info)) || !info) continue;
        TYPEATTR* type = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&type)) && type) {
            // Dispinterfaces qualify by kind, plain interfaces only when flagged as Automation
            // compatible or dual. Other interfaces are left alone, because the proxy written below
            // works from Automation type information.
            const bool automation =
                type->typekind == TKIND_DISPATCH ||
                (type->typekind == TKIND_INTERFACE &&
                 (type->wTypeFlags & (TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDUAL)));
            if (automation) {
                BSTR typeName = nullptr;
                info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
                const std::u16string key = u"Interface\\" + guidText(type->guid);
                ok = setString(key, nullptr, textOf(typeName)) &&
                     setString(key + u"\\ProxyStubClsid", nullptr, kAutomationProxyStub) &&
                     setString(key + u"\\ProxyStubClsid32", nullptr, kAutomationProxyStub) &&
                     setString(key + u"\\TypeLib", nullptr, libid) &&
                     setString(key + u"\\TypeLib", u"Version", version);
                SysFreeString(typeName);
            }
            info->ReleaseTypeAttr(type);
        }
        info->Release();
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

// Checks that the registration exists, removes the matching interfaces, then deletes upwards from
// platform to locale, version and library, dropping a parent once nothing else needs it.
HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                          SYSKIND syskind) {
    const std::u16string libid = guidText(libID);
    const std::u16string version = versionText(wVerMajor, wVerMinor);
    const std::u16string base = u"TypeLib\\" + libid + u"\\" + version;
    const std::u16string localeKey = base + u"\\" + hex(lcid);
    const std::u16string platformKey = localeKey + (syskind == SYS_WIN64 ? u"\\win64" : u"\\win32");
    // Probing first means that an unknown version, locale or platform is refused before anything
    // has been deleted.
    HKEY probe = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, platformKey.c_str(), 0, KEY_READ, &probe) !=
        ERROR_SUCCESS) {
        return TYPE_E_REGISTRYACCESS;
    }
    RegCloseKey(probe);

    // The interfaces whose TypeLib key names this library and version.
    std::vector<std::u16string> interfaces;
    // Names are collected first and deleted after the loop, since removing subkeys during an
    // enumeration by index would shift the remaining ones and skip some.
    HKEY all = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Interface", 0, KEY_READ, &all) == ERROR_SUCCESS) {
        char16_t name[256];
        for (DWORD i = 0;; ++i) {
            // RegEnumKeyExW replaces size with the length of the name it found, so the full
            // capacity must be set again on each pass.
            DWORD size = 256;
            if (RegEnumKeyExW(all, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            std::u16string owner, ownerVersion;
            const std::u16string key = std::u16string(name) + u"\\TypeLib";
            if (readString(all, key, nullptr, owner) &&
                readString(all, key, u"Version", ownerVersion) && sameGuid(owner, libID) &&
                ownerVersion == version) {
                interfaces.push_back(u"Interface\\" + std::u16string(name));
            }
        }
        RegCloseKey(all);
    }
    bool ok = true;
    for (const std::u16string& key : interfaces) {
        // The deletion stands left of && so that it still runs after an earlier failure; with ok
        // first, one failure would leave the remaining interfaces in place.
        ok = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS && ok;
    }
    ok = RegDeleteTreeW(HKEY_CLASSES_ROOT, platformKey.c_str()) == ERROR_SUCCESS && ok;
    // The locale key survives while the other platform is still registered beneath it. This
    // cleanup does not affect the returned result.
    if (!hasSubkeys(localeKey)) RegDeleteTreeW(HKEY_CLASSES_ROOT, localeKey.c_str());
    // The version key goes with its last locale; FLAGS and HELPDIR are not locales.
    bool otherLocales = false;
    HKEY versionKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &versionKey) == ERROR_SUCCESS) {
        char16_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = 256;
            if (RegEnumKeyExW(versionKey, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            const std::u16string n = name;
            if (n != u"FLAGS" && n != u"HELPDIR") otherLocales = true;
        }
        RegCloseKey(versionKey);
    }
    if (!otherLocales) RegDeleteTreeW(HKEY_CLASSES_ROOT, base.c_str());
    const std::u16string libKey = u"TypeLib\\" + libid;
    // Another registered version is a subkey here and keeps the library key alive.
    if (!hasSubkeys(libKey)) RegDeleteTreeW(HKEY_CLASSES_ROOT, libKey.c_str());
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // extern "C"
