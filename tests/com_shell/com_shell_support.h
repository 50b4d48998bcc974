// Helpers for tests that use the built library as real clients do: an
// isolated registry with the library registered by the regsvr tool, COM
// initialised on the thread, and small owners for interfaces, BSTRs and
// VARIANTs. ORVALEX_COM_LIBRARY and ORVALEX_REGSVR_PATH name the built
// library and tool (set by tools/regsvr/CMakeLists.txt).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <objbase.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <windows.h>
#include <winreg.h>

#include <string>
#include <vector>

#include "OrvalexXml.h"
#include "platform_com/registry_scope.h"

extern char** environ;

namespace com_shell {

inline std::string libraryPath() {
    char resolved[PATH_MAX];
    return realpath(ORVALEX_COM_LIBRARY, resolved) ? resolved : ORVALEX_COM_LIBRARY;
}

// Runs a program with the current environment (and so the test's registry);
// its exit status, or -1 when it did not exit normally.
inline int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline int regsvr(const std::vector<std::string>& args) {
    std::vector<std::string> all{ORVALEX_REGSVR_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all);
}

// An interface pointer released at scope end.
template <class T>
class Ref {
  public:
    Ref() = default;
    explicit Ref(T* p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    T** out() {
        reset();
        return &m_p;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    void reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

  private:
    T* m_p = nullptr;
};

// An owned BSTR from UTF-8 (ASCII in these tests) text.
class Text {
  public:
    explicit Text(const std::string& s)
        : m_b(SysAllocStringLen(std::u16string(s.begin(), s.end()).c_str(),
                                static_cast<UINT>(s.size()))) {}
    ~Text() { SysFreeString(m_b); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

// The ASCII text of a BSTR, freeing it.
inline std::string take(BSTR b) {
    std::string out;
    if (b) {
        for (UINT i = 0; i < SysStringLen(b); ++i) out += static_cast<char>(b[i]);
    }
    SysFreeString(b);
    return out;
}

inline std::string ascii(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// An isolated registry with the built library registered, and COM
// initialised on the test's thread.
class RegisteredServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(regsvr({"-s", libraryPath()}), 0);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }

    // A new node object made by ProgID, as a client does.
    IOrvalexXml* newNode() {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(u"OrvalexXml.OrvalexXml", &clsid), S_OK);
        IOrvalexXml* node = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                                   reinterpret_cast<void**>(&node)),
                  S_OK);
        return node;
    }

    RegistryScope m_registry;
};

}  // namespace com_shell
