#include "component.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#ifndef ORVALEX_OXML_COMPONENT
#error "ORVALEX_OXML_COMPONENT: the file name of the component library"
#endif

namespace {

// The path of a loaded module (null: the running program), or "" when the
// platform cannot say.
std::string modulePath(HMODULE module) {
    std::vector<char> buffer(1024);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD got = GetModuleFileNameA(module, buffer.data(), size);
        if (got == 0) return "";
        if (got < size) return std::string(buffer.data(), got);
        if (buffer.size() >= (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
}

// The path of the platform library this process runs with: the module that
// holds CoInitializeEx.
std::string platformLibraryPath() {
    HMODULE platform = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(&CoInitializeEx)), &platform))
        return "";
    return modulePath(platform);
}

std::string hresultText(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The loaded library and its OrvalexXml class factory, for the whole run.
// The library stays loaded until the process ends: node objects may live
// until the very end, and unloading gains a tool nothing.
class LoadedComponent {
  public:
    LoadedComponent() {
        m_path = componentLibraryPath();
        m_initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        std::error_code ec;
        if (!std::filesystem::exists(m_path, ec)) {
            fromRegistry();
            return;
        }
        m_module = LoadLibraryA(m_path.c_str());
        if (!m_module) {
            m_problem = "cannot load the component library " + m_path +
                        ": it is not a library this system can load";
            return;
        }
        auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllGetClassObject")));
        if (!getClassObject) {
            m_problem = "the component library " + m_path + " has no DllGetClassObject";
            return;
        }
        HRESULT hr = getClassObject(CLSID_OrvalexXml, IID_IClassFactory,
                                    reinterpret_cast<void**>(&m_factory));
        if (FAILED(hr) || !m_factory) {
            m_factory = nullptr;
            m_problem = "the component library " + m_path +
                        " gives no class factory for OrvalexXml (" + hresultText(hr) + ")";
        }
    }
    LoadedComponent(const LoadedComponent&) = delete;
    LoadedComponent& operator=(const LoadedComponent&) = delete;
    ~LoadedComponent() {
        if (m_factory) m_factory->Release();
        if (m_initialized) CoUninitialize();
    }

    IOrvalexXml* create() {
        if (!m_factory) {
            std::fprintf(stderr, "oxml: %s\n", m_problem.c_str());
            return nullptr;
        }
        IOrvalexXml* node = nullptr;
        HRESULT hr =
            m_factory->CreateInstance(nullptr, IID_IOrvalexXml, reinterpret_cast<void**>(&node));
        if (FAILED(hr) || !node) {
            std::fprintf(stderr, "oxml: cannot create a node object (%s)\n",
                         hresultText(hr).c_str());
            return nullptr;
        }
        return node;
    }

  private:
    // Without a library beside the platform's, the class factory of the
    // OrvalexXml class the registry names (the user's, else the machine's).
    void fromRegistry() {
        HRESULT hr = CoGetClassObject(CLSID_OrvalexXml, CLSCTX_INPROC_SERVER, nullptr,
                                      IID_IClassFactory, reinterpret_cast<void**>(&m_factory));
        if (SUCCEEDED(hr) && m_factory) {
            // Kept loaded to the end, as a library loaded directly is: one
            // more reference to the library that holds the factory's code.
            GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                               *reinterpret_cast<LPCSTR*>(m_factory), &m_module);
            return;
        }
        m_factory = nullptr;
        m_problem = "cannot load the component library " + m_path + ": there is no such file, and ";
        if (hr == REGDB_E_CLASSNOTREG) {
            m_problem +=
                "no OrvalexXml class is registered (REGDB_E_CLASSNOTREG): install it "
                "beside the platform library or register one with \"regsvr LIBRARY\"";
        } else {
            m_problem +=
                "the registered OrvalexXml class gives no class factory (" + hresultText(hr) + ")";
        }
    }

    std::string m_path, m_problem;
    HMODULE m_module = nullptr;
    IClassFactory* m_factory = nullptr;
    bool m_initialized = false;
};

}  // namespace

std::string componentLibraryPath() {
    std::filesystem::path platform(platformLibraryPath());
    return (platform.parent_path() / ORVALEX_OXML_COMPONENT).lexically_normal().string();
}

namespace {
LoadedComponent& loadedComponent() {
    // Made on first use (thread-safe), released at exit.
    static LoadedComponent component;
    return component;
}
}  // namespace

IOrvalexXml* newNodeObject() {
    return loadedComponent().create();
}
