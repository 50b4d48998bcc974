#include "component.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#ifndef ORVALEX_OXML_COMPONENT
#error "ORVALEX_OXML_COMPONENT: the component library's path relative to the oxml binary"
#endif

namespace {

// The running program's own path, or "" when the platform cannot say.
std::string programPath() {
    std::vector<char> buffer(1024);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD got = GetModuleFileNameA(nullptr, buffer.data(), size);
        if (got == 0) return "";
        if (got < size) return std::string(buffer.data(), got);
        if (buffer.size() >= (1u << 20)) return "";
        buffer.resize(buffer.size() * 2);
    }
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
            m_problem = "cannot load the component library " + m_path +
                        ": there is no such file (it ships with oxml)";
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

    bool setAnswerLimit(int64_t maxBytes) {
        if (!m_module) return false;
        using SetLimit = int64_t (*)(int64_t);
        auto set = reinterpret_cast<SetLimit>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "OrvalexHttpSetAnswerLimit")));
        if (!set) return false;
        set(maxBytes);
        return true;
    }

  private:
    std::string m_path, m_problem;
    HMODULE m_module = nullptr;
    IClassFactory* m_factory = nullptr;
    bool m_initialized = false;
};

}  // namespace

std::string componentLibraryPath() {
    std::filesystem::path program(programPath());
    return (program.parent_path() / ORVALEX_OXML_COMPONENT).lexically_normal().string();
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

bool setHttpAnswerLimit(int64_t maxBytes) {
    return loadedComponent().setAnswerLimit(maxBytes);
}
