// Helpers for the tests of the Windows back ends: whether the process runs
// under Wine (whose platform lacks a few functions the component calls), a
// COM apartment for the test's thread, and a fresh temporary directory.
#pragma once

#include <windows.h>

#include <string>

inline bool runningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Initialises COM on the calling thread for the object's lifetime.
class ComApartment {
  public:
    ComApartment() : m_initialized(SUCCEEDED(CoInitialize(nullptr))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (m_initialized) CoUninitialize();
    }

  private:
    bool m_initialized;
};

// A directory of its own under the temporary directory, removed (with the
// files the test wrote in it) when the object goes.
class Win32TempDir {
  public:
    Win32TempDir() {
        char base[MAX_PATH + 1];
        DWORD n = GetTempPathA(sizeof base, base);
        for (unsigned i = 0; n > 0 && n < sizeof base && i < 100 && m_path.empty(); ++i) {
            std::string candidate = std::string(base) + "oxwin-" +
                                    std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(GetTickCount() + i);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) m_path = candidate;
        }
    }
    Win32TempDir(const Win32TempDir&) = delete;
    Win32TempDir& operator=(const Win32TempDir&) = delete;
    ~Win32TempDir() {
        if (m_path.empty()) return;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                std::string full = m_path + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveDirectoryA(full.c_str());
                } else {
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_path.c_str());
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "\\" + name; }

  private:
    std::string m_path;
};
