// The Reg* functions over the registry store: key handles, path and name
// checks, and the A (UTF-8) and W (UTF-16) forms of names and string data.
#include <winnls.h>
#include <winreg.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "registry_store.h"

namespace {

using orvalex::platform::kMaxKeyDepth;
using orvalex::platform::RegistryStore;
using orvalex::platform::RegKey;
using orvalex::platform::RegValue;

// Counted in code points, not bytes; see validName.
constexpr size_t kMaxNameLength = 255;

// An opened key: its root and the names below it.
struct KeyHandle {
    int root;
    std::vector<std::string> path;
};

std::mutex g_lock;  // guards the store and the handle set
// Membership here is what makes an HKEY valid. The set is never destroyed, so it can still be used
// during static destruction.
std::set<KeyHandle*>& liveHandles() {
    static std::set<KeyHandle*>* handles = new std::set<KeyHandle*>();
    return *handles;
}

// A negative length means NUL-terminated text. Null, empty or unconvertible text gives an empty
// string, so callers cannot tell these cases apart.
std::string utf8Of(LPCWSTR text, int length = -1) {
    if (!text || length == 0) return std::string();
    // The first call only measures; the second fills a buffer of exactly that size.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], bytes, nullptr, nullptr);
    // With length -1 the conversion counts the terminator too: "abc" yields 4 bytes and the last
    // is dropped. With an explicit length there is none to drop.
    if (length < 0 && !out.empty()) out.pop_back();  // the converted NUL
    return out;
}

// Passes an explicit length, so no terminator is added to the result. Text that fails to convert
// gives an empty string.
std::u16string utf16Of(const std::string& text) {
    if (text.empty()) return std::u16string();
    const int n = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
    std::u16string out(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), n, &out[0], units);
    return out;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). "é" is C3 A9, and only
// C3 counts, giving 1.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Applied to each part of a key path, not to value names, which may be empty. Bytes of multi-byte
// characters are 0x80 or above, so they never match the control, DEL or backslash tests.
bool validName(const std::string& name) {
    if (name.empty() || codePoints(name) > kMaxNameLength) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\') return false;
    }
    return true;
}

// Splits a subkey path; a null or empty path is no names.
LONG splitPath(const char* sub, std::vector<std::string>& names) {
    names.clear();
    if (!sub || !*sub) return ERROR_SUCCESS;
    const std::string path = sub;
    size_t from = 0;
    while (true) {
        const size_t slash = path.find('\\', from);
        std::string name =
            path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // An empty part is refused, so a leading, trailing or doubled backslash makes the whole
        // path invalid. "A\B" gives two names, while "A\" fails on the empty name after the slash.
        if (!validName(name)) return ERROR_INVALID_PARAMETER;
        names.push_back(std::move(name));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return ERROR_SUCCESS;
}

// The root and path a handle stands for.
LONG locate(HKEY key, int* root, std::vector<std::string>* path, bool* predefined) {
    // Predefined roots are tested first because they are fixed values, not pointers to a
    // KeyHandle.
    const int index = RegistryStore::rootIndex(key);
    if (index >= 0) {
        *root = index;
        path->clear();
        *predefined = true;
        return ERROR_SUCCESS;
    }
    KeyHandle* handle = reinterpret_cast<KeyHandle*>(key);
    // The address must be in the live set before it is read; a closed handle stops here with
    // ERROR_INVALID_HANDLE.
    if (!key || !liveHandles().count(handle)) return ERROR_INVALID_HANDLE;
    *root = handle->root;
    *path = handle->path;
    *predefined = false;
    return ERROR_SUCCESS;
}

// Follows the first count names down and returns null as soon as one is missing. A count of 0
// returns the starting key itself, which is how a root resolves.
RegKey* walk(RegKey* from, const std::vector<std::string>& names, size_t count) {
    RegKey* key = from;
    for (size_t i = 0; i < count && key; ++i) key = key->child(names[i]);
    return key;
}

// The key a handle names after refreshing the store, plus an optional
// subkey path: ERROR_KEY_DELETED when the handle's own key is gone,
// ERROR_FILE_NOT_FOUND when the subkey is missing.
LONG resolve(HKEY hKey, const char* sub, RegKey** out, int* rootOut = nullptr,
             std::vector<std::string>* fullPath = nullptr) {
    RegistryStore& store = RegistryStore::instance();
    int root = 0;
    std::vector<std::string> base;
    bool predefined = false;
    LONG status = locate(hKey, &root, &base, &predefined);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    // The handle and path are checked before the refresh, so bad arguments fail without touching
    // the store.
    status = splitPath(sub, names);
    if (status != ERROR_SUCCESS) return status;
    status = store.refresh();
    if (status != ERROR_SUCCESS) return status;
    RegKey* key = walk(&store.root(root), base, base.size());
    if (!key) return ERROR_KEY_DELETED;
    key = walk(key, names, names.size());
    if (!key) return ERROR_FILE_NOT_FOUND;
    *out = key;
    // The outputs are written only on success, so a caller must not rely on them after an error.
    if (rootOut) *rootOut = root;
    if (fullPath) {
        *fullPath = base;
        fullPath->insert(fullPath->end(), names.begin(), names.end());
    }
    return ERROR_SUCCESS;
}

// As resolve, for reading: a key of HKEY_CLASSES_ROOT or HKEY_LOCAL_MACHINE
// that the user's registry lacks comes from the machine-wide registry, if
// that has it. A machine-wide file that cannot be read or parsed has nothing
// to add: it never turns the user's answer into an error.
LONG resolveForReading(HKEY hKey, const char* sub, RegKey** out, int* rootOut = nullptr,
                       std::vector<std::string>* fullPath = nullptr) {
    const LONG status = resolve(hKey, sub, out, rootOut, fullPath);
    // Only a missing key leads to the machine-wide registry; a bad handle, a bad path or a failed
    // refresh is returned as it is. The choice is made per key: if the user's registry has the
    // key, the machine-wide values and subkeys are not merged in.
    if (status != ERROR_FILE_NOT_FOUND && status != ERROR_KEY_DELETED) return status;
    int root = 0;
    std::vector<std::string> path;
    bool predefined = false;
    std::vector<std::string> names;
    // The root and path are worked out again because resolve does not hand them back when it
    // fails.
    if (locate(hKey, &root, &path, &predefined) != ERROR_SUCCESS ||
        splitPath(sub, names) != ERROR_SUCCESS)
        return status;
    if (root != RegistryStore::rootIndex(HKEY_CLASSES_ROOT) &&
        root != RegistryStore::rootIndex(HKEY_LOCAL_MACHINE))
        return status;
    RegistryStore& machine = RegistryStore::machine();
    // When both stores use the same file there is nothing more to find, so the first answer
    // stands.
    if (machine.path() == RegistryStore::instance().path() || machine.refresh() != ERROR_SUCCESS)
        return status;
    path.insert(path.end(), names.begin(), names.end());
    RegKey* key = walk(&machine.root(root), path, path.size());
    // Missing in both places: the status from the user's registry is returned, which keeps deleted
    // and not found distinct.
    if (!key) return status;
    *out = key;
    if (rootOut) *rootOut = root;
    if (fullPath) *fullPath = std::move(path);
    return ERROR_SUCCESS;
}

// The caller owns the handle and gives it back through RegCloseKey. Null means the allocation
// failed. Nothing records which registry the key came from, so later reads search the user's
// registry first again.
HKEY newHandle(int root, std::vector<std::string> path) {
    KeyHandle* handle = new (std::nothrow) KeyHandle{root, std::move(path)};
    if (!handle) return nullptr;
    liveHandles().insert(handle);
    return reinterpret_cast<HKEY>(handle);
}

// These types are converted between UTF-8 and UTF-16 and have their terminators normalised; data
// of other types is stored and returned byte for byte.
bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The stored form of string data given in UTF-8 (see RegValue).
std::string storedText(DWORD type, const std::string& given) {
    // A single string ends at its first NUL, so "abc\0xyz" is stored as "abc". With no NUL, find
    // returns npos and the whole text is kept.
    if (type != REG_MULTI_SZ) return given.substr(0, given.find('\0'));
    std::string out;
    size_t at = 0;
    // Each item is stored with its own NUL and without the final empty one: "a\0b\0\0" becomes
    // "a\0b\0". Input that lacks the last terminators, such as "a\0b", is stored the same way.
    while (at < given.size()) {
        size_t end = given.find('\0', at);
        if (end == std::string::npos) end = given.size();
        if (end == at) break;  // the empty item that ends the list
        out.append(given, at, end - at);
        out += '\0';
        at = end + 1;
    }
    return out;
}

// Stores a value from data in the A or W form.
LONG setValue(HKEY hKey, const std::string& name, DWORD type, const BYTE* data, DWORD cb,
              bool wide) {
    // Null data is accepted only with a size of 0.
    if (!data && cb) return ERROR_INVALID_PARAMETER;
    if (name.size() > 16383) return ERROR_INVALID_PARAMETER;
    RegValue value;
    value.name = name;
    value.type = type;
    if (isStringType(type) && wide) {
        // The size is in bytes, so an odd last byte is dropped.
        std::u16string units(cb / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            // Units are put together from little-endian byte pairs, which also avoids reading data
            // as char16_t at an unaligned address: 41 00 gives U+0041.
            units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        }
        std::string text;
        size_t at = 0;
        // Converts the runs between NULs one at a time and puts each NUL back, so storedText sees
        // the same item boundaries as in the A form.
        while (at < units.size()) {
            size_t end = units.find(u'\0', at);
            if (end == std::u16string::npos) end = units.size();
            text += utf8Of(units.data() + at, static_cast<int>(end - at));
            if (end < units.size()) text += '\0';
            at = end + 1;
        }
        value.data = storedText(type, text);
    } else if (isStringType(type)) {
        value.data = storedText(type, std::string(reinterpret_cast<const char*>(data), cb));
    } else {
        value.data.assign(reinterpret_cast<const char*>(data), cb);
    }
    RegistryStore& store = RegistryStore::instance();
    return store.modify([&](bool* changed) {
        RegKey* key = nullptr;
        // The key is resolved inside the callback, so the change is made to the tree as it stands
        // at that moment. Plain resolve is used, so a key found only in the machine-wide registry
        // is not written to.
        LONG status = resolve(hKey, nullptr, &key);
        if (status != ERROR_SUCCESS) return status;
        // An existing value gets the new type and data but keeps its stored name; a new one is
        // appended.
        if (RegValue* old = key->value(name)) {
            old->type = value.type;
            old->data = std::move(value.data);
        } else {
            key->values.push_back(std::move(value));
        }
        *changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG queryValue(HKEY hKey, const std::string& name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                LPDWORD cb, bool wide) {
    // Data without a size pointer is refused, since the room in the buffer would be unknown.
    if (reserved || (data && !cb)) return ERROR_INVALID_PARAMETER;
    RegKey* key = nullptr;
    LONG status = resolveForReading(hKey, nullptr, &key);
    if (status != ERROR_SUCCESS) return status;
    RegValue* value = key->value(name);
    // The key was found but the value was not; no second lookup is made in the machine-wide
    // registry.
    if (!value) return ERROR_FILE_NOT_FOUND;
    std::string bytes;
    if (isStringType(value->type)) {
        // The NUL terminator; an empty list still ends with two.
        std::string text = value->data;
        // Completes the stored form. REG_SZ "abc" becomes 4 bytes in the A form and 8 in the W
        // form; the list "a\0b\0" gains its closing NUL and becomes 5 or 10.
        text += '\0';
        if (value->type == REG_MULTI_SZ && value->data.empty()) text += '\0';
        if (wide) {
            std::u16string units;
            size_t at = 0;
            while (at < text.size()) {  // convert item by item, keeping the NULs
                // The text always ends with a NUL at this point, so find cannot return npos.
                size_t end = text.find('\0', at);
                units += utf16Of(text.substr(at, end - at));
                units += u'\0';
                at = end + 1;
            }
            for (char16_t u : units) {
                // Low byte first, the reverse of the decoding in setValue.
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
        } else {
            bytes = text;
        }
    } else {
        bytes = value->data;
    }
    // The type is written before the size check, so the caller has it even when the answer is
    // ERROR_MORE_DATA.
    if (type) *type = value->type;
    // Without a size pointer this is a query for the type or for existence only.
    if (!cb) return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    // A null data pointer skips this test, so a size query succeeds and just reports the bytes
    // needed. When the buffer is too small nothing is copied into it.
    if (data && *cb < needed) {
        *cb = needed;
        return ERROR_MORE_DATA;
    }
    if (data) std::copy(bytes.begin(), bytes.end(), data);
    *cb = needed;
    return ERROR_SUCCESS;
}

LONG createKey(HKEY hKey, const char* sub, DWORD reserved, PHKEY result, LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (reserved) return ERROR_INVALID_PARAMETER;
    int root = 0;
    std::vector<std::string> base;
    bool predefined = false;
    LONG status = locate(hKey, &root, &base, &predefined);
    if (status != ERROR_SUCCESS) return status;
    std::vector<std::string> names;
    status = splitPath(sub, names);
    if (status != ERROR_SUCCESS) return status;
    // The limit covers the handle's own depth plus the new names, so opening keys step by step
    // cannot get past it.
    if (base.size() + names.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    bool created = false;
    status = RegistryStore::instance().modify([&](bool* changed) {
        RegKey* key = walk(&RegistryStore::instance().root(root), base, base.size());
        if (!key) return static_cast<LONG>(ERROR_KEY_DELETED);
        // Creates each missing level on the way down. For "A\B\C" with only A present, B and C are
        // added and the call reports REG_CREATED_NEW_KEY; if all three exist, nothing is marked as
        // changed.
        for (const std::string& name : names) {
            RegKey* next = key->child(name);
            if (!next) {
                auto made = std::make_unique<RegKey>();
                made->name = name;
                // The raw pointer is taken before the unique_ptr is moved into the map; the move
                // leaves the RegKey at the same address.
                next = made.get();
                // Children are indexed by the folded name, while the RegKey keeps the spelling
                // given at creation, which enumKey returns.
                key->children[RegistryStore::fold(name)] = std::move(made);
                created = true;
                *changed = true;
            }
            key = next;
        }
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    if (status != ERROR_SUCCESS) return status;
    base.insert(base.end(), names.begin(), names.end());
    *result = newHandle(root, std::move(base));
    if (!*result) return ERROR_OUTOFMEMORY;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG openKey(HKEY hKey, const char* sub, DWORD options, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    (void)options;
    RegKey* key = nullptr;
    int root = 0;
    std::vector<std::string> path;
    // The key itself is not kept; it only proves that the path exists in one of the registries.
    // Missing keys are not created here.
    LONG status = resolveForReading(hKey, sub, &key, &root, &path);
    if (status != ERROR_SUCCESS) return status;
    *result = newHandle(root, std::move(path));
    return *result ? ERROR_SUCCESS : ERROR_OUTOFMEMORY;
}

LONG deleteValue(HKEY hKey, const std::string& name) {
    return RegistryStore::instance().modify([&](bool* changed) {
        RegKey* key = nullptr;
        LONG status = resolve(hKey, nullptr, &key);
        if (status != ERROR_SUCCESS) return status;
        // Names are compared in folded form, so the spelling may differ from the stored one as far
        // as fold allows.
        const std::string folded = RegistryStore::fold(name);
        for (size_t i = 0; i < key->values.size(); ++i) {
            if (RegistryStore::fold(key->values[i].name) == folded) {
                // Returning straight after the erase matters, because the loop index no longer
                // matches the shifted vector.
                key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(i));
                *changed = true;
                return static_cast<LONG>(ERROR_SUCCESS);
            }
        }
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

// Deletes the key at hKey\sub: whole trees when `tree`, else only a key
// without subkeys. With `tree` and no subkey, empties hKey instead.
LONG deleteKey(HKEY hKey, const char* sub, bool tree) {
    return RegistryStore::instance().modify([&](bool* changed) {
        RegKey* key = nullptr;
        int root = 0;
        std::vector<std::string> path;
        LONG status = resolve(hKey, sub, &key, &root, &path);
        if (status != ERROR_SUCCESS) return status;
        // Tested before the root check below, so a predefined root can be emptied although it
        // cannot be removed.
        if (tree && (!sub || !*sub)) {
            key->children.clear();
            key->values.clear();
            *changed = true;
            return static_cast<LONG>(ERROR_SUCCESS);
        }
        if (path.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);  // a root
        // Without tree, a key that still has subkeys is refused; values alone do not prevent
        // deletion.
        if (!tree && !key->children.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
        // The path is not empty here, so size() - 1 cannot wrap. The parent exists because resolve
        // has just walked through it.
        RegKey* parent = walk(&RegistryStore::instance().root(root), path, path.size() - 1);
        // Detach first, then free: the subtree's depth is bounded by kMaxKeyDepth.
        parent->children.erase(RegistryStore::fold(path.back()));
        *changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

// The index is a position among the current children, so adding or deleting subkeys between calls
// can shift which key an index names.
LONG enumKey(HKEY hKey, DWORD index, std::string* name) {
    RegKey* key = nullptr;
    LONG status = resolveForReading(hKey, nullptr, &key);
    if (status != ERROR_SUCCESS) return status;
    if (index >= key->children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = key->children.begin();
    std::advance(it, index);
    *name = it->second->name;
    return ERROR_SUCCESS;
}

// On input *cch is the room including the NUL, on output the length without it: "Software" needs 9
// and returns 8. Units are bytes in the A form and UTF-16 units in the W form. On ERROR_MORE_DATA
// *cch is left unchanged.
template <class Char>
LONG finishEnum(const std::basic_string<Char>& name, Char* out, LPDWORD cch, LPDWORD reserved,
                Char* cls, LPDWORD cchClass, PFILETIME time) {
    if (!out || !cch || reserved) return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    // Class names and write times are not kept here, so they are reported as empty and zero.
    if (cls && cchClass && *cchClass) cls[0] = 0;
    if (cchClass) *cchClass = 0;
    if (time) *time = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// In both overloads a null name becomes the empty string, which stands for the key's unnamed
// value.
std::string nameOf(LPCWSTR name) {
    return utf8Of(name);
}
std::string nameOf(LPCSTR name) {
    return name ? std::string(name) : std::string();
}

}  // namespace

extern "C" {

// The class, options, access and security arguments are ignored. Like the other exported registry
// functions that reach the store, it takes g_lock once; the helpers never lock, since the mutex is
// not recursive.
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR, DWORD, REGSAM,
                        const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    std::lock_guard<std::mutex> hold(g_lock);
    return createKey(hKey, lpSubKey, Reserved, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR, DWORD, REGSAM,
                        const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    std::lock_guard<std::mutex> hold(g_lock);
    // A null subkey becomes "", which splitPath treats as no names, so the A and W forms agree.
    const std::string sub = nameOf(lpSubKey);
    return createKey(hKey, sub.c_str(), Reserved, phkResult, lpdwDisposition);
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM, PHKEY phkResult) {
    std::lock_guard<std::mutex> hold(g_lock);
    return openKey(hKey, lpSubKey, ulOptions, phkResult);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM, PHKEY phkResult) {
    std::lock_guard<std::mutex> hold(g_lock);
    const std::string sub = nameOf(lpSubKey);
    return openKey(hKey, sub.c_str(), ulOptions, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Predefined roots are not allocated, so closing one succeeds and does nothing.
    if (RegistryStore::rootIndex(hKey) >= 0) return ERROR_SUCCESS;
    KeyHandle* handle = reinterpret_cast<KeyHandle*>(hKey);
    // Erasing from the set doubles as the validity check, so only a handle that was still
    // registered reaches the delete.
    if (!hKey || !liveHandles().erase(handle)) return ERROR_INVALID_HANDLE;
    delete handle;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    if (Reserved) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_lock);
    return setValue(hKey, nameOf(lpValueName), dwType, lpData, cbData, false);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    if (Reserved) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_lock);
    return setValue(hKey, nameOf(lpValueName), dwType, lpData, cbData, true);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    std::lock_guard<std::mutex> hold(g_lock);
    return queryValue(hKey, nameOf(lpValueName), lpReserved, lpType, lpData, lpcbData, false);
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    std::lock_guard<std::mutex> hold(g_lock);
    return queryValue(hKey, nameOf(lpValueName), lpReserved, lpType, lpData, lpcbData, true);
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::lock_guard<std::mutex> hold(g_lock);
    return deleteValue(hKey, nameOf(lpValueName));
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    std::lock_guard<std::mutex> hold(g_lock);
    return deleteValue(hKey, nameOf(lpValueName));
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    // Null is refused, but an empty string is allowed and means the key that hKey itself names.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_lock);
    return deleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    // Must come before the conversion, which would turn null into an empty path and so into a
    // request to delete hKey's own key.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(g_lock);
    const std::string sub = nameOf(lpSubKey);
    return deleteKey(hKey, sub.c_str(), false);
}

// A null or empty subkey keeps the key itself and clears its values and subkeys.
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    std::lock_guard<std::mutex> hold(g_lock);
    return deleteKey(hKey, lpSubKey, true);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    std::lock_guard<std::mutex> hold(g_lock);
    const std::string sub = nameOf(lpSubKey);
    return deleteKey(hKey, sub.c_str(), true);
}

// The key is looked up before the buffer is checked, so an index past the end gives
// ERROR_NO_MORE_ITEMS whatever buffer was passed.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::string name;
    LONG status = enumKey(hKey, dwIndex, &name);
    if (status != ERROR_SUCCESS) return status;
    return finishEnum(name, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                      LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                      PFILETIME lpftLastWriteTime) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::string name;
    LONG status = enumKey(hKey, dwIndex, &name);
    if (status != ERROR_SUCCESS) return status;
    // The name is converted first, so the length check counts UTF-16 units, not UTF-8 bytes.
    return finishEnum(utf16Of(name), lpName, lpcchName, lpReserved, lpClass, lpcchClass,
                      lpftLastWriteTime);
}

DWORD OrvalexRegistryFilePath(BOOL machine, LPSTR lpBuffer, DWORD nSize) {
    const std::string path =
        machine ? orvalex::platform::systemRegistryPath() : orvalex::platform::registryPath();
    // A missing or short buffer returns the size needed with the NUL; success returns the length
    // without it. For a 20-byte path, nSize 20 returns 21 and nSize 21 returns 20, so a result
    // below nSize means the path was copied.
    if (!lpBuffer || nSize <= path.size()) return static_cast<DWORD>(path.size() + 1);
    path.copy(lpBuffer, path.size());
    // std::string::copy writes no terminator, so it is added here; the check above leaves room for
    // it.
    lpBuffer[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}

}  // extern "C"
