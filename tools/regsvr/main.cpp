// regsvr: registers or unregisters an in-process COM server library, in the
// spirit of regsvr32: "regsvr LIBRARY" calls its DllRegisterServer,
// "regsvr -u LIBRARY" its DllUnregisterServer; -s prints nothing on success.
//
// Exit codes: 0 success, 1 bad usage, 3 the library cannot be loaded, 4 it
// lacks the entry point, 5 the entry point failed (its HRESULT is printed).
// The registry written is the platform's (ORVALEX_REGISTRY chooses the file).
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

void usage() {
    std::fprintf(stderr,
                 "usage: regsvr [-u] [-s] LIBRARY\n"
                 "  registers the COM server LIBRARY (with -u: unregisters it)\n");
}

// A path that names an existing file, made absolute: the library loaded (and
// registered) is the file the user named, even without a slash in the name.
std::string resolve(const char* given) {
    char resolved[4096];
    return realpath(given, resolved) ? std::string(resolved) : std::string(given);
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-s") == 0 || std::strcmp(argv[i], "/s") == 0) {
            silent = true;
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
    const std::string path = resolve(library);
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";

    CoInitialize(nullptr);
    int status = 0;
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        std::fprintf(stderr, "regsvr: cannot load %s\n", path.c_str());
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
