// regsvr: registers or unregisters an in-process COM server library, in the
// spirit of regsvr32: "regsvr LIBRARY" calls its DllRegisterServer,
// "regsvr -u LIBRARY" its DllUnregisterServer; -s prints nothing on success.
// The registry written is the user's (ORVALEX_REGISTRY chooses the file);
// with --system, the machine-wide one that every user reads after their own
// (root only; ORVALEX_SYSTEM_REGISTRY chooses the file, and whoever may
// write that file may use it).
//
// Exit codes: 0 success, 1 bad usage, 2 --system without the right to write
// the machine-wide registry, 3 the library cannot be loaded, 4 it lacks the
// entry point, 5 the entry point failed (its HRESULT is printed).
#include <objbase.h>
#include <olectl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <winreg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

void usage() {
    std::fprintf(stderr,
                 "usage: regsvr [-u] [-s] [--system] LIBRARY\n"
                 "  registers the COM server LIBRARY (with -u: unregisters it)\n"
                 "  -s        prints nothing on success\n"
                 "  --system  in the machine-wide registry, for every user (root only)\n");
}

// A path that names an existing file, made absolute: the library loaded (and
// registered) is the file the user named, even without a slash in the name.
std::string resolve(const char* given) {
    char resolved[4096];
    return realpath(given, resolved) ? std::string(resolved) : std::string(given);
}

std::string registryFilePath(BOOL machine) {
    std::string path(OrvalexRegistryFilePath(machine, nullptr, 0), '\0');
    path.resize(OrvalexRegistryFilePath(machine, &path[0], static_cast<DWORD>(path.size())));
    return path;
}
std::string machineRegistryPath() {
    return registryFilePath(TRUE);
}
std::string currentRegistryPath() {
    return registryFilePath(FALSE);
}

// Makes the machine-wide registry this process's registry, so that the
// library's registration goes there; false (after saying why) when the
// caller may not write it. Its folder is made when missing, and the file
// stays readable by every user whatever the caller's umask.
bool useMachineRegistry() {
    const std::string path = machineRegistryPath();
    const char* chosen = std::getenv("ORVALEX_SYSTEM_REGISTRY");
    if (geteuid() != 0 && !(chosen && *chosen)) {
        std::fprintf(stderr,
                     "regsvr: --system writes the machine-wide registry %s: run it as root\n",
                     path.c_str());
        return false;
    }
    umask(022);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "regsvr: cannot make the folder of %s: %s\n", path.c_str(),
                     ec.message().c_str());
        return false;
    }
    setenv("ORVALEX_REGISTRY", path.c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false, machine = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-s") == 0 || std::strcmp(argv[i], "/s") == 0) {
            silent = true;
        } else if (std::strcmp(argv[i], "--system") == 0) {
            machine = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            usage();
            return 0;
        } else if (!library && argv[i][0] != '-') {
            library = argv[i];
        } else {
            usage();
            return 1;
        }
    }
    if (!library) {
        usage();
        return 1;
    }
    if (machine && !useMachineRegistry()) return 2;
    const std::string path = resolve(library);
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";

    CoInitialize(nullptr);
    int status = 0;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        std::error_code ec;
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.c_str(),
                     std::filesystem::exists(path, ec) ? "it is not a library this system can load"
                                                       : "there is no such file");
        status = 3;
    } else {
        auto entry = reinterpret_cast<EntryPoint>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
        if (!entry) {
            std::fprintf(stderr, "regsvr: %s has no %s\n", path.c_str(), entryName);
            status = 4;
        } else {
            const HRESULT hr = entry();
            if (FAILED(hr)) {
                std::fprintf(stderr, "regsvr: %s in %s failed with 0x%08X\n", entryName,
                             path.c_str(), static_cast<unsigned>(hr));
                if (hr == REGDB_E_WRITEREGDB || hr == SELFREG_E_CLASS || hr == SELFREG_E_TYPELIB)
                    std::fprintf(stderr, "regsvr: the registry %s could not be read or written\n",
                                 currentRegistryPath().c_str());
                status = 5;
            } else if (!silent) {
                std::printf("%s in %s succeeded.\n", entryName, path.c_str());
            }
        }
        FreeLibrary(module);
    }
    CoUninitialize();
    return status;
}
