// LoadLibrary, GetProcAddress, GetModuleFileName and GetModuleHandleEx.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

namespace {

// Resolves the link to the running executable into an absolute path, or gives an empty string if
// that fails.
std::string programPath() {
    char resolved[PATH_MAX];
    return realpath("/proc/self/exe", resolved) ? resolved : "";
}

// Finds the module by the address of one of its functions and leaves its reference count alone, so
// callers must not free the handle.
HMODULE platformModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&LoadLibraryA), &module);
    return module;
}

}  // namespace

TEST(LibraryLoader, ModulesKnowTheirPaths) {
    char path[PATH_MAX];
    // A null module means the program itself. The returned length excludes the terminator.
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(std::string(path, n), programPath());

    HMODULE platform = platformModule();
    ASSERT_NE(platform, nullptr);
    n = GetModuleFileNameA(platform, path, sizeof path);
    const std::string platformPath(path, n);
    EXPECT_EQ(platformPath.front(), '/');
    EXPECT_NE(platformPath.find("liborvalexplatform"), std::string::npos);

    char16_t wide[PATH_MAX];
    // The wide form takes its size in characters, not bytes. The comparison widens byte by byte
    // and so expects an ASCII path.
    n = GetModuleFileNameW(platform, wide, PATH_MAX);
    EXPECT_EQ(std::u16string(wide, n), std::u16string(platformPath.begin(), platformPath.end()));

    // Too small a buffer: truncated, terminated, and the size returned.
    char small[5];
    SetLastError(0);
    // Five bytes hold four characters and the terminator. A result equal to the buffer size
    // signals truncation, since a path that fits returns a smaller length.
    EXPECT_EQ(GetModuleFileNameA(platform, small, sizeof small), 5u);
    EXPECT_EQ(std::string(small), platformPath.substr(0, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(LibraryLoader, LoadingFindsExportsAndReportsFailures) {
    char path[PATH_MAX];
    const DWORD n = GetModuleFileNameA(platformModule(), path, sizeof path);
    // Loading a library that is already present returns the same handle and adds a reference,
    // which FreeLibrary gives back below.
    HMODULE loaded = LoadLibraryA(std::string(path, n).c_str());
    ASSERT_EQ(loaded, platformModule());  // the library already in the process
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(loaded, "SysAllocString")),
              reinterpret_cast<void*>(&SysAllocString));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(loaded, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(loaded));

    // Resetting the error first ensures that the code checked next comes from this call and not
    // from the failed export lookup.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("/nonexistent/library.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/library.so"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    // Starts non-null to show that a failed lookup sets the handle to null.
    HMODULE none = reinterpret_cast<HMODULE>(1);
    EXPECT_FALSE(GetModuleHandleExA(0, "/nonexistent/library.so", &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(GetModuleHandleExA(0, nullptr, nullptr));
}
