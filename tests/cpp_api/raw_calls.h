// What the raw interface answers, fetched with plain vtable calls and plain
// BSTR handling, to hold the header's results against.
#pragma once

#include <fcntl.h>
#include <oleauto.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "OrvalexXml.h"
#include "orvalex.hpp"

namespace raw {

inline std::string take(BSTR b) {
    std::string s = orvalex::detail::utf16_to_utf8(reinterpret_cast<const char16_t*>(b ? b : u""),
                                                   b ? SysStringLen(b) : 0);
    SysFreeString(b);
    return s;
}

inline BSTR make(const std::string& s) {
    std::u16string w = orvalex::detail::utf8_to_utf16(s);
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()),
                             static_cast<UINT>(w.size()));
}

// A BSTR argument freed at the end of the full expression.
struct Arg {
    BSTR b;
    explicit Arg(const std::string& s) : b(make(s)) {}
    ~Arg() { SysFreeString(b); }
    operator BSTR() const { return b; }
};

template <class M>
std::string str(IOrvalexXml* p, M member) {
    BSTR b = nullptr;
    (p->*member)(&b);
    return take(b);
}

template <class M>
LONG num(IOrvalexXml* p, M member) {
    LONG v = -1;
    (p->*member)(&v);
    return v;
}

// The description of the calling thread's error information (and clears it).
inline std::string lastDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return "<none>";
    BSTR d = nullptr;
    info->GetDescription(&d);
    info->Release();
    return take(d);
}

inline std::string readFile(const std::string& path) {
    std::string out;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fd);
    return out;
}

// One line per element in document order: depth, tag, content, attributes,
// all through raw calls.
inline void describe(IOrvalexXml* p, int depth, std::vector<std::string>& out) {
    std::string line = std::to_string(depth) + " <" + str(p, &IOrvalexXml::get_Tag) + "> [" +
                       str(p, &IOrvalexXml::get_Content) + "]";
    const LONG attrs = num(p, &IOrvalexXml::get_NumAttributes);
    for (LONG i = 0; i < attrs; ++i) {
        BSTR n = nullptr, v = nullptr;
        p->GetAttributeName(i, &n);
        p->GetAttributeValue(i, &v);
        line += " " + take(n) + "=" + take(v);
    }
    out.push_back(line);
    const LONG children = num(p, &IOrvalexXml::get_NumChildren);
    for (LONG i = 0; i < children; ++i) {
        IOrvalexXml* child = nullptr;
        p->GetChild(i, &child);
        describe(child, depth + 1, out);
        child->Release();
    }
}

}  // namespace raw
