// Small helpers for tests that call the node object: owned COM strings,
// reading a BSTR out-parameter, the object's log, and the calling thread's
// error information.
#pragma once

#include <oleauto.h>
#include <windows.h>

#include <string>

#include "com/c_orvalex_xml.h"
#include "text/string_buffer.h"

// An owned COM string made from UTF-8 text (null when made from nullptr).
class Bstr {
  public:
    explicit Bstr(const char* utf8) : m_b(utf8 ? StringBuffer(utf8).toBstr() : nullptr) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_b); }
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

// The UTF-8 text of a COM string, freeing it.
inline std::string take(BSTR b) {
    std::string s = b ? StringBuffer(b).getString() : std::string("<null>");
    SysFreeString(b);
    return s;
}

// The node object's log as ErrorLogText and as ErrorLogXml give it.
inline std::string logText(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_ErrorLogText(&b);
    return take(b);
}
inline std::string logXml(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_ErrorLogXml(&b);
    return take(b);
}

// A node object released at scope end.
class NodeRef {
  public:
    NodeRef() : m_p(COrvalexXml::create()) {}
    explicit NodeRef(IOrvalexXml* p) : m_p(p) {}
    NodeRef(const NodeRef&) = delete;
    NodeRef& operator=(const NodeRef&) = delete;
    ~NodeRef() { reset(); }
    IOrvalexXml* operator->() const { return m_p; }
    IOrvalexXml* get() const { return m_p; }
    void reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    COrvalexXml* impl() const { return COrvalexXml::AsNodeObject(m_p); }

  private:
    IOrvalexXml* m_p;
};

struct ErrorInfoText {
    bool present = false;
    std::string description, source;
    GUID guid{};
};

// Takes the calling thread's current error information.
inline ErrorInfoText takeErrorInfo() {
    ErrorInfoText out;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return out;
    out.present = true;
    BSTR b = nullptr;
    info->GetDescription(&b);
    out.description = take(b);
    b = nullptr;
    info->GetSource(&b);
    out.source = take(b);
    info->GetGUID(&out.guid);
    info->Release();
    return out;
}

inline std::string tagOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Tag(&b);
    return take(b);
}

inline LONG treeIdOf(IOrvalexXml* node) {
    LONG id = 0;
    node->get_TreeId(&id);
    return id;
}
