// RegistryStore: the registry stand-in's keys and values in memory, loaded
// from and written through to its text file. Not part of the platform's
// public surface; the Reg* functions (registry.cpp) are its only callers and
// serialise every call with one process-wide lock.
//
// The file (UTF-8), one key per section, values below their key:
//   ; comment
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//   @="/usr/lib/liborvalexxml.so"
//   "ThreadingModel"="Apartment"
//   "Count"=dword:0000002a
//   "Blob"=hex(3):01,ff
//   "Path"=str(2):"%HOME%\x01"
// Strings escape \\, \", \n, \r, \t, \0 and other control bytes as \xHH.
#ifndef ORVALEX_PLATFORM_REGISTRY_STORE_H_
#define ORVALEX_PLATFORM_REGISTRY_STORE_H_

#include <sys/types.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation_internal.h"

namespace orvalex::platform {

struct RegValue {
    std::string name;  // "" is the default value
    DWORD type = REG_NONE;
    // REG_SZ and REG_EXPAND_SZ: the UTF-8 text without NUL; REG_MULTI_SZ: the
    // items each followed by a NUL; other types: the bytes as given.
    std::string data;
};

struct RegKey {
    std::string name;
    std::vector<RegValue> values;
    std::map<std::string, std::unique_ptr<RegKey>> children;  // by folded name

    RegKey* child(const std::string& name) const;
    RegValue* value(const std::string& name);
};

// The deepest key path the registry holds, as on Windows.
constexpr size_t kMaxKeyDepth = 512;
constexpr int kRootCount = 4;

class ORVALEX_PLATFORM_INTERNAL RegistryStore {
  public:
    // The process-wide store of the user's registry, which every change goes
    // to.
    static RegistryStore& instance();
    // The machine-wide registry, read after the user's (see <winreg.h>):
    // never written through this store.
    static RegistryStore& machine();

    // The path of the file the store holds.
    std::string path() const { return m_pathOf(); }

    // Brings the tree up to date with the file (rereading it when another
    // process or call changed it). ERROR_SUCCESS, or ERROR_BADDB for a file
    // that cannot be read or parsed.
    LONG refresh();
    RegKey& root(int index) { return *m_roots[index]; }

    // Runs change on the up-to-date tree under the file lock, then writes the
    // tree back. change returns an error code (nothing written unless it
    // returns ERROR_SUCCESS) and sets *changed when it modified the tree.
    template <class Change>
    LONG modify(Change change);

    // Lower-case ASCII form used to compare names.
    static std::string fold(const std::string& name);
    static int rootIndex(HKEY key);  // -1 for a non-predefined handle
    static const char* rootName(int index);

  private:
    explicit RegistryStore(std::string (*pathOf)());
    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        bool operator==(const FileIdentity& o) const;
    };
    LONG lockedBegin(int* lockFd);
    LONG writeBack();
    void forget();
    LONG load(const std::string& path, const FileIdentity& identity);

    std::string (*m_pathOf)();
    std::string m_path;  // of the tree held now
    bool m_loaded = false;
    FileIdentity m_identity;
    std::unique_ptr<RegKey> m_roots[kRootCount];
};

// The registry files' paths (see <winreg.h>): the user's and the machine's.
ORVALEX_PLATFORM_INTERNAL std::string registryPath();
ORVALEX_PLATFORM_INTERNAL std::string systemRegistryPath();
ORVALEX_PLATFORM_INTERNAL void releaseLock(int fd);

template <class Change>
LONG RegistryStore::modify(Change change) {
    int lockFd = -1;
    LONG status = lockedBegin(&lockFd);
    if (status == ERROR_SUCCESS) {
        bool changed = false;
        status = change(&changed);
        // A tree the file does not hold is dropped, to be reread.
        if (status == ERROR_SUCCESS && changed) status = writeBack();
        if (status != ERROR_SUCCESS && changed) forget();
    }
    if (lockFd >= 0) releaseLock(lockFd);
    return status;
}

}  // namespace orvalex::platform

#endif  // ORVALEX_PLATFORM_REGISTRY_STORE_H_
