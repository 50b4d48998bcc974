// orvalex.hpp: a modern C++17 face for the OrvalexXml component, header only.
//
// Everything goes through IOrvalexXml exactly as any client calls it; nothing
// internal to the component is used. What it adds:
//
//   - orvalex::Node, a handle that owns one reference on a node object (copy =
//     AddRef, move = steal, destructor = Release). Node::create() makes a node
//     object by its ProgID and, when the component is not registered, through
//     the DllGetClassObject of the component library itself (ORVALEX_LIBRARY,
//     default "liborvalexxml.so.3", its soname, for the loader to find; or the
//     path given to create()).
//   - orvalex::bstr and orvalex::com_ptr<T>: RAII owners for the rest of the
//     interface; bstr converts to and from UTF-8 std::string and std::u16string.
//   - natural calls: tag(), content(), attrs(), attr(name), children() (a
//     random-access range), parent(), root(), find()/find_if() (input ranges
//     over the breadth-first search), walk() (every node, moving one object in
//     place), sort(), append(), remove(), extract(), set_bytes()/get_bytes(),
//     bytes() (the serializer's exact bytes), xml(), save(), parse_bytes()
//     (documents from bytes as they are), post(), the log as
//     log_text()/log_xml(), progress events through on_progress().
//
// Strings are UTF-8. A string argument that is not valid UTF-8, or that holds
// a NUL character (the component would cut the string there), is refused
// with orvalex::error (E_INVALIDARG) before the component is called. Results
// are converted from UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
// Text in the tree is the document's own bytes: for a document in an 8-bit
// code page use bytes(), which writes through SaveXml and never through a
// COM string, so every byte comes back as the serializer wrote it.
//
// Errors: a failing member throws orvalex::error, derived from
// std::runtime_error, carrying the HRESULT, the description and the source of
// the error information the component published for the call (what() is the
// description). Members that the component reports as success but whose
// failure shows only in a flag or a missing result (LoadXmlFile, the flag of
// ConvertToEncoding, HttpPost without a reply) throw E_FAIL whose description
// is the log entries that call added. Callers who do not use exceptions call
// orvalex::attempt(f), which returns orvalex::result<T> (it catches
// orvalex::error only), or the nothrow overloads of load(), parse(), save().
// Indexes out of range throw std::out_of_range.
//
// Threads: a node object belongs to the thread that created it, and every
// node object of one tree to that same thread (the component uses no locks).
// The thread that calls Node::create() needs COM initialised: create() does
// it for the thread when nobody has (and undoes it when the thread ends);
// orvalex::apartment does it explicitly. With ORVALEX_CHECK_THREAD set (by
// default in builds without NDEBUG) every call checks that it runs on the
// thread that made the handle and throws orvalex::error (RPC_E_WRONG_THREAD)
// otherwise. An empty handle (moved from, or never set) throws
// orvalex::error (E_POINTER) in every build.
#pragma once

// clang-format off
#include <windows.h>  // first: the Windows headers below need its types
#include <oleauto.h>
// clang-format on
#ifdef _WIN32
#include <objbase.h>
#include <ocidl.h>
#else
#include <fcntl.h>
#include <objbase.h>
#include <ocidl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#ifndef _WIN32
#include <mutex>
#include <thread>
#endif
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "OrvalexXml.h"

#ifndef ORVALEX_CHECK_THREAD
#ifdef NDEBUG
#define ORVALEX_CHECK_THREAD 0
#else
#define ORVALEX_CHECK_THREAD 1
#endif
#endif

#ifndef ORVALEX_LIBRARY
#ifdef _WIN32
#define ORVALEX_LIBRARY "OrvalexXml.dll"
#else
#define ORVALEX_LIBRARY "liborvalexxml.so.3"
#endif
#endif

namespace orvalex {

// The ProgIDs of the two creatable classes.
inline constexpr const char* progid_node = "OrvalexXml.OrvalexXml";
inline constexpr const char* progid_factory = "OrvalexXml.XmlFactory";

namespace detail {
// The identifiers of OrvalexXml_i.c, repeated here so that the header needs
// no object file of its own.
inline constexpr IID iid_node = {
    0x471cb294, 0xca3b, 0x4d13, {0x87, 0x9f, 0xc9, 0xd1, 0xd9, 0x05, 0xa9, 0xb8}};
inline constexpr IID iid_events = {
    0x4bdb57de, 0xb1a5, 0x4a5a, {0xa9, 0x56, 0xb4, 0x79, 0x78, 0x60, 0x57, 0xa8}};
inline constexpr CLSID clsid_node = {
    0x5c7b8860, 0x236f, 0x4bea, {0xb3, 0xd9, 0x85, 0x91, 0x89, 0xf4, 0xa6, 0x6e}};
inline constexpr CLSID clsid_factory = {
    0xc26dd353, 0x0ede, 0x4214, {0xbc, 0x69, 0xc5, 0x8f, 0x3a, 0xab, 0x6d, 0x6c}};
inline constexpr IID iid_unknown = {
    0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID iid_dispatch = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID iid_class_factory = {
    0x00000001, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID iid_cp_container = {
    0xb196b284, 0xbab4, 0x101a, {0xb6, 0x9c, 0x00, 0xaa, 0x00, 0x34, 0x1d, 0x07}};

inline bool same_iid(const IID& a, const IID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr HRESULT wrong_thread = static_cast<HRESULT>(0x8001010EL);  // RPC_E_WRONG_THREAD
constexpr HRESULT class_not_registered = static_cast<HRESULT>(0x80040154L);
constexpr HRESULT class_string = static_cast<HRESULT>(0x800401F3L);
constexpr HRESULT not_initialized = static_cast<HRESULT>(0x800401F0L);
}  // namespace detail

// ---------------------------------------------------------------------------
// Errors

// A failed call: the HRESULT, the description and the source of the error
// information published for it. what() is the description.
class error : public std::runtime_error {
  public:
    error(HRESULT hr, std::string description, std::string source)
        : error(hr, std::move(description), std::move(source), std::string()) {}
    // what_text stands in for what() when the description is empty.
    error(HRESULT hr, std::string description, std::string source, const std::string& what_text)
        : std::runtime_error(!description.empty() ? description
                             : !what_text.empty() ? what_text
                                                  : default_text(hr)),
          m_hr(hr),
          m_description(std::move(description)),
          m_source(std::move(source)) {}
    HRESULT hresult() const noexcept { return m_hr; }
    const std::string& description() const noexcept { return m_description; }
    const std::string& source() const noexcept { return m_source; }

  private:
    static std::string default_text(HRESULT hr) {
        char text[48];
        std::snprintf(text, sizeof text, "call failed with HRESULT 0x%08X",
                      static_cast<unsigned>(hr));
        return text;
    }
    HRESULT m_hr;
    std::string m_description;
    std::string m_source;
};

// What an error carries, for result<T>.
struct error_info {
    HRESULT hresult = S_OK;
    std::string description;
    std::string source;
};

// Either a value or the error_info of the failure.
template <class T>
class result {
  public:
    result(T value) : m_value(std::move(value)) {}
    result(error_info e) : m_error(std::move(e)) {}
    bool ok() const noexcept { return m_value.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    // The value; throws the error when there is none.
    T& value() & {
        if (!m_value) throw orvalex::error(m_error.hresult, m_error.description, m_error.source);
        return *m_value;
    }
    T&& value() && { return std::move(value()); }
    const error_info& error() const noexcept { return m_error; }

  private:
    std::optional<T> m_value;
    error_info m_error;
};

template <>
class result<void> {
  public:
    result() = default;
    result(error_info e) : m_failed(true), m_error(std::move(e)) {}
    bool ok() const noexcept { return !m_failed; }
    explicit operator bool() const noexcept { return ok(); }
    void value() const {
        if (m_failed) throw orvalex::error(m_error.hresult, m_error.description, m_error.source);
    }
    const error_info& error() const noexcept { return m_error; }

  private:
    bool m_failed = false;
    error_info m_error;
};

// Runs f and gives its result, or the error_info of the orvalex::error it threw.
template <class F>
auto attempt(F&& f) -> result<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    try {
        if constexpr (std::is_void_v<R>) {
            f();
            return result<void>();
        } else {
            return result<R>(f());
        }
    } catch (const error& e) {
        return error_info{e.hresult(), e.description(), e.source()};
    }
}

struct nothrow_t {
    explicit nothrow_t() = default;
};
inline constexpr nothrow_t nothrow{};

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16

namespace detail {

[[noreturn]] inline void refuse(const char* what) {
    throw error(E_INVALIDARG, what, "orvalex");
}

// Strict UTF-8 to UTF-16: overlong forms, surrogates, values above U+10FFFF,
// truncated sequences and NUL characters are refused.
inline std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            if (c == 0) refuse("NUL character in a string argument");
            out.push_back(static_cast<char16_t>(c));
            ++p;
            continue;
        }
        int extra;
        unsigned min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, c &= 0x07;
        } else {
            refuse("invalid UTF-8 in a string argument");
        }
        if (end - p <= extra) refuse("invalid UTF-8 in a string argument");
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) refuse("invalid UTF-8 in a string argument");
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            refuse("invalid UTF-8 in a string argument");
        p += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string utf16_to_utf8(const char16_t* s, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// bstr: owns one BSTR (null is the empty string, as COM reads it).

class bstr {
  public:
    bstr() noexcept = default;
    // From UTF-8 (refused when not valid UTF-8 or holding a NUL).
    explicit bstr(std::string_view utf8) : bstr(std::u16string_view(detail::utf8_to_utf16(utf8))) {}
    explicit bstr(const char* utf8) : bstr(std::string_view(utf8 ? utf8 : "")) {}
    explicit bstr(const std::string& utf8) : bstr(std::string_view(utf8)) {}
    // From UTF-16, as it is.
    explicit bstr(std::u16string_view s) {
        if (s.size() > std::numeric_limits<UINT>::max() / 4)
            throw std::length_error("string too long");
        m_p = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()),
                                static_cast<UINT>(s.size()));
        if (!m_p) throw std::bad_alloc();
    }
    // Takes ownership of a BSTR (for example one that a member returned).
    static bstr attach(BSTR p) noexcept {
        bstr b;
        b.m_p = p;
        return b;
    }
    bstr(const bstr& o) : bstr(o.u16view()) {}
    bstr(bstr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    bstr& operator=(bstr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~bstr() { SysFreeString(m_p); }

    BSTR get() const noexcept { return m_p; }
    // For an out-parameter: frees the current string first.
    BSTR* out() noexcept {
        reset();
        return &m_p;
    }
    BSTR detach() noexcept { return std::exchange(m_p, nullptr); }
    void reset() noexcept { SysFreeString(std::exchange(m_p, nullptr)); }
    std::size_t size() const noexcept { return m_p ? SysStringLen(m_p) : 0; }
    bool empty() const noexcept { return size() == 0; }
    std::u16string_view u16view() const noexcept {
        return {m_p ? reinterpret_cast<const char16_t*>(m_p) : u"", size()};
    }
    std::u16string u16() const { return std::u16string(u16view()); }
    std::string str() const { return detail::utf16_to_utf8(u16view().data(), size()); }

  private:
    BSTR m_p = nullptr;
};

// ---------------------------------------------------------------------------
// com_ptr<T>: owns one reference on an interface.

template <class T>
class com_ptr {
  public:
    com_ptr() noexcept = default;
    com_ptr(std::nullptr_t) noexcept {}
    // Takes over a reference the caller owns (a result of a member).
    static com_ptr attach(T* p) noexcept {
        com_ptr c;
        c.m_p = p;
        return c;
    }
    // Adds a reference of its own.
    static com_ptr copy(T* p) noexcept {
        if (p) p->AddRef();
        return attach(p);
    }
    com_ptr(const com_ptr& o) noexcept : m_p(o.m_p) {
        if (m_p) m_p->AddRef();
    }
    com_ptr(com_ptr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    com_ptr& operator=(com_ptr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~com_ptr() { reset(); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    T** out() noexcept {
        reset();
        return &m_p;
    }
    void** out_void() noexcept { return reinterpret_cast<void**>(out()); }
    T* detach() noexcept { return std::exchange(m_p, nullptr); }
    void reset() noexcept {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    // QueryInterface for U; null when the object does not answer it.
    template <class U>
    com_ptr<U> as(const IID& iid) const noexcept {
        com_ptr<U> u;
        if (m_p) m_p->QueryInterface(iid, u.out_void());
        return u;
    }

  private:
    T* m_p = nullptr;
};

// ---------------------------------------------------------------------------
// COM initialisation of a thread.

class apartment {
  public:
    apartment() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {
        if (FAILED(m_hr))
            throw error(m_hr, "COM could not be initialised on this thread", "orvalex");
    }
    ~apartment() { CoUninitialize(); }
    apartment(const apartment&) = delete;
    apartment& operator=(const apartment&) = delete;

  private:
    HRESULT m_hr;
};

namespace detail {

// The error information the component published for a failed call.
inline error last_error(HRESULT hr) {
    std::string description, source;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        bstr d, s;
        info->GetDescription(d.out());
        info->GetSource(s.out());
        info->Release();
        description = d.str();
        source = s.str();
    }
    return error(hr, std::move(description), std::move(source));
}

inline void check(HRESULT hr) {
    if (FAILED(hr)) throw last_error(hr);
}

// Initialises COM on a thread that has not done so itself, for the life of
// the thread.
inline void ensure_com() {
    struct holder {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ~holder() {
            if (SUCCEEDED(hr)) CoUninitialize();
        }
    };
    thread_local holder h;
    (void)h;
}

// The class factory of the component library at `path`, loaded once per
// process and kept loaded (objects made from it may live until exit).
// A process-wide lock (MinGW's win32 thread model has no std::mutex).
struct process_lock {
#ifdef _WIN32
    process_lock() {
        AcquireSRWLockExclusive(&lock());
    }
    ~process_lock() {
        ReleaseSRWLockExclusive(&lock());
    }
    static SRWLOCK& lock() {
        static SRWLOCK l = SRWLOCK_INIT;
        return l;
    }
#else
    process_lock() {
        lock().lock();
    }
    ~process_lock() {
        lock().unlock();
    }
    static std::mutex& lock() {
        static std::mutex l;
        return l;
    }
#endif
    process_lock(const process_lock&) = delete;
    process_lock& operator=(const process_lock&) = delete;
};

inline com_ptr<IClassFactory> library_factory(const std::string& path,
                                              const CLSID& clsid = clsid_node) {
    static std::vector<std::pair<std::string, HMODULE>> loaded;
    HMODULE module = nullptr;
    {
        process_lock guard;
        for (auto& entry : loaded)
            if (entry.first == path) module = entry.second;
        if (!module) {
            module = LoadLibraryA(path.c_str());
            if (!module)
                throw error(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                            "the component library " + path + " could not be loaded", "orvalex");
            loaded.emplace_back(path, module);
        }
    }
    using get_class_object = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto entry = reinterpret_cast<get_class_object>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
    if (!entry)
        throw error(CO_E_ERRORINDLL, "the component library " + path + " has no DllGetClassObject",
                    "orvalex");
    com_ptr<IClassFactory> factory;
    check(entry(clsid, iid_class_factory, factory.out_void()));
    return factory;
}

// The stamp of the thread that made a handle. It is kept in every build, so
// that code built with and without the check can share handles.
struct thread_stamp {
#ifdef _WIN32
    using id = DWORD;
    static id current() {
        return GetCurrentThreadId();
    }
#else
    using id = std::thread::id;
    static id current() {
        return std::this_thread::get_id();
    }
#endif
    id owner = current();
    void check() const {
#if ORVALEX_CHECK_THREAD
        if (owner != current())
            throw error(wrong_thread, "object used on a thread other than the one that created it",
                        "orvalex");
#endif
    }
};

// Bytes of a byte-array VARIANT (or none for VT_EMPTY/VT_NULL).
inline std::vector<std::uint8_t> variant_bytes(const VARIANT& v) {
    std::vector<std::uint8_t> out;
    if (v.vt == (VT_ARRAY | VT_UI1) && v.parray) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(v.parray, 1, &lo);
        SafeArrayGetUBound(v.parray, 1, &hi);
        void* data = nullptr;
        if (hi >= lo && SafeArrayAccessData(v.parray, &data) == S_OK) {
            out.assign(static_cast<const std::uint8_t*>(data),
                       static_cast<const std::uint8_t*>(data) + (hi - lo + 1));
            SafeArrayUnaccessData(v.parray);
        }
    }
    return out;
}

// A VARIANT owned for the length of a call.
struct variant {
    VARIANT v;
    variant() { VariantInit(&v); }
    ~variant() { VariantClear(&v); }
    variant(variant&& o) noexcept : v(o.v) { VariantInit(&o.v); }
    variant(const variant&) = delete;
    variant& operator=(const variant&) = delete;
};

inline void make_byte_array(variant& out, const void* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<LONG>::max()))
        throw std::length_error("byte array too large");
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    if (!array) throw std::bad_alloc();
    void* target = nullptr;
    SafeArrayAccessData(array, &target);
    if (size) std::memcpy(target, data, size);
    SafeArrayUnaccessData(array);
    out.v.vt = VT_ARRAY | VT_UI1;
    out.v.parray = array;
}

// A LONG index from a size_t, or nothing when it does not fit.
inline bool to_long(std::size_t i, LONG& out) {
    if (i > static_cast<std::size_t>(std::numeric_limits<LONG>::max())) return false;
    out = static_cast<LONG>(i);
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Node

class Node;
class attr_range;
class child_range;
class search_range;

// How sort() orders the children.
struct sort_key {
    enum kind_t { tag, content, attribute } kind = tag;
    std::string attr_name;
    static sort_key by_tag() { return {tag, {}}; }
    static sort_key by_content() { return {content, {}}; }
    static sort_key by_attr(std::string name) { return {attribute, std::move(name)}; }
};

// How set_bytes() stores and get_bytes() reads binary content.
struct binary_options {
    bool zip = false;                     // deflate the bytes first
    std::optional<std::string> password;  // encrypt them (AES) with this password
};

// Keeps a progress handler connected; disconnects on destruction.
class connection {
  public:
    connection() = default;
    connection(com_ptr<IConnectionPoint> point, DWORD cookie)
        : m_point(std::move(point)), m_cookie(cookie) {}
    connection(connection&& o) noexcept : m_point(std::move(o.m_point)), m_cookie(o.m_cookie) {}
    connection& operator=(connection&& o) noexcept {
        if (this != &o) {
            disconnect();
            m_point = std::move(o.m_point);
            m_cookie = o.m_cookie;
        }
        return *this;
    }
    ~connection() { disconnect(); }
    void disconnect() noexcept {
        if (m_point) m_point->Unadvise(m_cookie);
        m_point.reset();
    }
    bool connected() const noexcept { return bool(m_point); }

  private:
    com_ptr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

// A handle on one node object: owns one reference.
class Node {
  public:
    // An empty handle; every member but the assignments throws on it.
    Node() noexcept = default;
    // Takes over a reference that the caller owns; a null pointer is refused.
    static Node attach(IOrvalexXml* p) {
        if (!p) throw error(E_POINTER, "null interface pointer", "orvalex");
        Node n;
        n.m_p = p;
        return n;
    }
    // Adds a reference of its own to p; a null pointer is refused.
    static Node wrap(IOrvalexXml* p) {
        if (!p) throw error(E_POINTER, "null interface pointer", "orvalex");
        p->AddRef();
        return attach(p);
    }
    Node(const Node& o) noexcept : m_p(o.m_p), m_stamp(o.m_stamp) {
        if (m_p) m_p->AddRef();
    }
    Node(Node&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)), m_stamp(o.m_stamp) {}
    Node& operator=(const Node& o) noexcept {
        Node copy(o);
        swap(copy);
        return *this;
    }
    Node& operator=(Node&& o) noexcept {
        Node moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Node() {
        if (m_p) m_p->Release();
    }
    void swap(Node& o) noexcept {
        std::swap(m_p, o.m_p);
        std::swap(m_stamp, o.m_stamp);
    }

    // A new node object on a fresh one-node tree tagged "unnamed": by ProgID,
    // or through the component library when the class is not registered.
    static Node create() { return create_from(ORVALEX_LIBRARY, true); }
    // The same, with the library to fall back on named by the caller.
    static Node create(const std::string& library) { return create_from(library, true); }
    // Straight from the component library, whatever is registered.
    static Node create_from_library(const std::string& library) {
        return create_from(library, false);
    }

    explicit operator bool() const noexcept { return m_p != nullptr; }
    // True on the thread that made the handle (where it may be used).
    bool on_owner_thread() const noexcept {
        return m_stamp.owner == detail::thread_stamp::current();
    }
    // Gives up the reference without releasing it (no checks): the caller owns it now.
    IOrvalexXml* detach() noexcept { return std::exchange(m_p, nullptr); }
    // The interface, for the members the header does not cover (no reference added).
    IOrvalexXml* get() const { return raw(); }
    // The interface with a reference for the caller.
    com_ptr<IOrvalexXml> com() const { return com_ptr<IOrvalexXml>::copy(raw()); }

    // Tag, content and CDATA flag.
    std::string tag() const { return get_string(&IOrvalexXml::get_Tag); }
    void set_tag(std::string_view tag) { put_string(&IOrvalexXml::put_Tag, tag); }
    std::string content() const { return get_string(&IOrvalexXml::get_Content); }
    void set_content(std::string_view content) { put_string(&IOrvalexXml::put_Content, content); }
    void append_content(std::string_view text) { put_string(&IOrvalexXml::AppendToContent, text); }
    bool cdata() const { return get_long(&IOrvalexXml::get_Cdata) != 0; }
    void set_cdata(bool on) { detail::check(raw()->put_Cdata(on ? 1 : 0)); }

    // Attributes: a range of (name, value) pairs in document order.
    inline attr_range attrs() const;  // (the ranges check the handle at once)
    // The value of the first attribute of that name, or nothing.
    std::optional<std::string> attr(std::string_view name) const {
        bstr n(name);
        bstr value;
        detail::check(raw()->GetAttrValue(n.get(), value.out()));
        if (!value.empty()) return value.str();
        // "" is also what a missing attribute gives: look for the name.
        const std::u16string_view wanted = n.u16view();
        const LONG count = get_long(&IOrvalexXml::get_NumAttributes);
        for (LONG i = 0; i < count; ++i) {
            bstr each;
            detail::check(raw()->GetAttributeName(i, each.out()));
            if (each.u16view() == trimmed(wanted)) return std::string();
        }
        return std::nullopt;
    }
    // Sets the attribute: replaces every attribute of that name by one at the end.
    void set_attr(std::string_view name, std::string_view value) {
        bstr n(name), v(value);
        detail::check(raw()->UpdateAttribute(n.get(), v.get()));
    }
    // Appends an attribute, even when one of that name exists.
    void add_attr(std::string_view name, std::string_view value) {
        bstr n(name), v(value);
        detail::check(raw()->AddAttribute(n.get(), v.get()));
    }
    void remove_attr(std::string_view name) { put_string(&IOrvalexXml::RemoveAttribute, name); }
    void clear_attrs() { detail::check(raw()->RemoveAllAttributes()); }

    // Children: a random-access range of nodes.
    inline child_range children() const;
    // The child at index i; std::out_of_range when there is none.
    Node child(std::size_t i) const {
        LONG index;
        if (!detail::to_long(i, index) || index >= get_long(&IOrvalexXml::get_NumChildren))
            throw std::out_of_range("no child at index " + std::to_string(i));
        return node_result([&](IOrvalexXml** out) { return raw()->GetChild(index, out); });
    }
    std::size_t child_count() const {
        return static_cast<std::size_t>(get_long(&IOrvalexXml::get_NumChildren));
    }
    // The first child with that tag, or nothing.
    std::optional<Node> child(std::string_view tag) const {
        bstr t(tag);
        return optional_result(
            [&](IOrvalexXml** out) { return raw()->GetChildWithTag(t.get(), out); });
    }

    // The parent, or nothing for a root.
    std::optional<Node> parent() const {
        return optional_result([&](IOrvalexXml** out) { return raw()->GetParent(out); });
    }
    Node root() const {
        return node_result([&](IOrvalexXml** out) { return raw()->GetRoot(out); });
    }
    std::optional<Node> next_sibling() const {
        return optional_result([&](IOrvalexXml** out) { return raw()->NextSibling(out); });
    }
    std::optional<Node> previous_sibling() const {
        return optional_result([&](IOrvalexXml** out) { return raw()->PreviousSibling(out); });
    }
    // The serial number of the tree: equal for two handles exactly when they hold nodes of one
    // tree.
    long tree_id() const { return get_long(&IOrvalexXml::get_TreeId); }

    // Calls visit(at, depth) for this node (depth 0) and every node below it,
    // in document order. `at` is a cursor of the walk's own that moves from
    // node to node in place (no node object per element): read what you need
    // from it; a copy of it moves with it. Do not change the tree's shape
    // during the walk.
    template <class F>
    void walk(F&& visit) const {
        IOrvalexXml* p = raw();
        // A by-tag search from here finds this very node first: a second
        // object on it, which the walk can move.
        bstr t;
        detail::check(p->get_Tag(t.out()));
        const Node cursor =
            node_result([&](IOrvalexXml** out) { return p->SearchForTag(nullptr, t.get(), out); });
        IOrvalexXml* c = cursor.m_p;
        int depth = 0;
        for (;;) {
            visit(cursor, depth);
            LONG found = 0;
            detail::check(c->FirstChild2(&found));
            if (found) {
                ++depth;
                continue;
            }
            for (;;) {
                if (depth == 0) return;
                detail::check(c->NextSibling2(&found));
                if (found) break;
                detail::check(c->GetParent2(&found));
                --depth;
            }
        }
    }

    // Breadth-first search of this node's subtree (the node itself first).
    inline search_range find(std::string_view tag) const;
    // By tag and content pattern (no tag: any tag), and/or by attribute and
    // value pattern; patterns are "*" wildcards, case-sensitive.
    inline search_range find_if(std::optional<std::string_view> tag,
                                std::optional<std::string_view> content_pattern,
                                std::optional<std::string_view> attr = std::nullopt,
                                std::optional<std::string_view> value_pattern = std::nullopt) const;

    // Sorts the children.
    void sort(const sort_key& key = sort_key::by_tag(), bool ascending = true) {
        const LONG up = ascending ? 1 : 0;
        switch (key.kind) {
            case sort_key::tag:
                detail::check(raw()->SortByTag(up));
                break;
            case sort_key::content:
                detail::check(raw()->SortByContent(up));
                break;
            case sort_key::attribute: {
                bstr name(key.attr_name);
                detail::check(raw()->SortByAttribute(name.get(), up));
                break;
            }
        }
    }

    // A new last child (spaces in the tag become "_").
    Node append(std::string_view tag, std::string_view content = {}) {
        bstr t(tag), c(content);
        return node_result(
            [&](IOrvalexXml** out) { return raw()->NewChild(t.get(), c.get(), out); });
    }
    // Moves another node (and its subtree) to be the last child of this one.
    void adopt(const Node& other) { detail::check(raw()->AddChildTree(other.raw())); }
    // Detaches this node from its parent; the handle stays on it, now the root of its own tree.
    void remove() { detail::check(raw()->RemoveFromTree()); }
    // Detaches this node and gives a handle on the tree it now roots.
    Node extract() {
        remove();
        return *this;
    }
    // Detaches the child at index i into a tree of its own.
    Node extract_child(std::size_t i) {
        LONG index;
        if (!detail::to_long(i, index) || index >= get_long(&IOrvalexXml::get_NumChildren))
            throw std::out_of_range("no child at index " + std::to_string(i));
        return node_result(
            [&](IOrvalexXml** out) { return raw()->ExtractChildByIndex(index, out); });
    }

    // Binary content: base64 text, optionally deflated first and AES-encrypted.
    void set_bytes(const void* data, std::size_t size, const binary_options& options = {}) {
        detail::variant v;
        detail::make_byte_array(v, data, size);
        bstr password(options.password.value_or(std::string()));
        detail::check(raw()->SetBinaryContent(options.zip ? 1 : 0, options.password ? 1 : 0,
                                              password.get(), v.v));
    }
    // Any contiguous range of bytes (std::vector<uint8_t>, std::string, std::array, a span).
    template <class Bytes, class = decltype(std::data(std::declval<const Bytes&>()))>
    void set_bytes(const Bytes& bytes, const binary_options& options = {}) {
        static_assert(sizeof(*std::data(bytes)) == 1, "set_bytes takes a range of bytes");
        set_bytes(std::data(bytes), std::size(bytes), options);
    }
    std::vector<std::uint8_t> get_bytes(const binary_options& options = {}) const {
        detail::variant v;
        bstr password(options.password.value_or(std::string()));
        detail::check(raw()->GetBinaryContent(options.zip ? 1 : 0, options.password ? 1 : 0,
                                              password.get(), &v.v));
        return detail::variant_bytes(v.v);
    }

    // The serializer's exact bytes for this node's subtree (through SaveXml).
    inline std::vector<std::uint8_t> bytes() const;
    // The same as UTF-8 text (through GetXml and the COM string).
    std::string xml() const { return get_string(&IOrvalexXml::GetXml); }
    void save(const std::string& path) const { put_string(&IOrvalexXml::SaveXml, path); }
    result<void> save(const std::string& path, nothrow_t) const {
        return attempt([&] { save(path); });
    }
    // Converts the whole document to another charset (and declares it).
    void convert(std::string_view charset) {
        bstr name(charset);
        LONG ok = 0;
        const std::size_t mark = log_mark();
        detail::check(raw()->ConvertToEncoding(name.get(), &ok));
        if (!ok) throw log_error(mark, "ConvertToEncoding failed");
    }
    std::string encoding() const { return get_string(&IOrvalexXml::get_Encoding); }
    // The name of the form field that post() sends the document in ("xml").
    std::string http_param_name() const { return get_string(&IOrvalexXml::get_HttpParamName); }
    void set_http_param_name(std::string_view name) {
        put_string(&IOrvalexXml::put_HttpParamName, name);
    }
    // Posts the document as a form field and parses the reply into a new tree.
    Node post(std::string_view url) const {
        bstr u(url);
        const std::size_t mark = log_mark();
        std::optional<Node> reply =
            optional_result([&](IOrvalexXml** out) { return raw()->HttpPost(u.get(), out); });
        // A post that fails, or a reply that is not XML, is reported as success without a reply.
        if (!reply) throw log_error(mark, "HttpPost gave no reply");
        return std::move(*reply);
    }

    // The activity log.
    std::string log_text() const { return get_string(&IOrvalexXml::get_ErrorLogText); }
    std::string log_xml() const { return get_string(&IOrvalexXml::get_ErrorLogXml); }
    void clear_log() { detail::check(raw()->ErrorLogClear()); }

    // Calls handler(percent) for each ParsePercentDone while this object loads;
    // the handler stays connected while the returned connection lives.
    inline connection on_progress(std::function<void(int)> handler);

    // Loading into this object (the previous tree is released when nothing else holds it).
    void load_text(std::string_view text) {
        bstr t(text);
        LONG ok = 0;
        const HRESULT hr = raw()->LoadXml(t.get(), &ok);
        if (FAILED(hr)) {
            // The parser itself logs nothing: the published description may be empty.
            error e = detail::last_error(hr);
            throw error(hr, e.description(), e.source(),
                        "LoadXml failed: the text is not XML the parser accepts");
        }
    }
    void load_file(const std::string& path) {
        bstr p(path);
        LONG ok = 0;
        const std::size_t mark = log_mark();
        detail::check(raw()->LoadXmlFile(p.get(), &ok));
        if (!ok) throw log_error(mark, "LoadXmlFile failed");
    }

    // Loads the document from bytes in memory as they are (any encoding: the
    // parser reads them as it reads a file, so 8-bit documents keep their bytes).
    inline void load_bytes(const void* data, std::size_t size);

  private:
    static Node create_from(const std::string& library, bool by_progid) {
        detail::ensure_com();
        com_ptr<IOrvalexXml> p;
        HRESULT hr = detail::class_not_registered;
        if (by_progid) {
            CLSID clsid;
            bstr progid(progid_node);
            hr = CLSIDFromProgID(progid.get(), &clsid);
            if (SUCCEEDED(hr))
                hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, detail::iid_node,
                                      p.out_void());
        }
        // Not registered, or registered at a library that is gone: use the library itself.
        if (hr == detail::class_not_registered || hr == detail::class_string ||
            hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
            com_ptr<IClassFactory> factory = detail::library_factory(library);
            hr = factory->CreateInstance(nullptr, detail::iid_node, p.out_void());
        }
        detail::check(hr);
        return attach(p.detach());
    }

    IOrvalexXml* raw() const {
        if (!m_p) throw error(E_POINTER, "empty handle (moved from or never set)", "orvalex");
        m_stamp.check();
        return m_p;
    }

    template <class M>
    std::string get_string(M member) const {
        IOrvalexXml* p = raw();
        bstr b;
        detail::check((p->*member)(b.out()));
        return b.str();
    }
    template <class M>
    void put_string(M member, std::string_view value) const {
        IOrvalexXml* p = raw();
        bstr b(value);
        detail::check((p->*member)(b.get()));
    }
    template <class M>
    LONG get_long(M member) const {
        IOrvalexXml* p = raw();
        LONG v = 0;
        detail::check((p->*member)(&v));
        return v;
    }
    template <class F>
    std::optional<Node> optional_result(F call) const {
        IOrvalexXml* out = nullptr;
        detail::check(call(&out));
        if (!out) return std::nullopt;
        return attach(out);
    }
    template <class F>
    Node node_result(F call) const {
        std::optional<Node> n = optional_result(call);
        if (!n)
            throw error(E_OUTOFMEMORY, "the node object could not be created",
                        "OrvalexXml.OrvalexXml");
        return std::move(*n);
    }
    // An error for a member that reports failure through a flag: the log's text.
    // For members that report failure through a flag or a missing result: the
    // error is E_FAIL with the log entries the call added (the whole log when
    // the call trimmed it), from a mark taken before the call.
    std::size_t log_mark() const {
        bstr b;
        detail::check(raw()->get_ErrorLogText(b.out()));
        return b.size();
    }
    error log_error(std::size_t mark, const char* what) const {
        bstr b;
        detail::check(raw()->get_ErrorLogText(b.out()));
        std::u16string_view text = b.u16view();
        if (text.size() >= mark) text.remove_prefix(mark);
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
            text.remove_suffix(1);
        return error(E_FAIL, detail::utf16_to_utf8(text.data(), text.size()), progid_node, what);
    }
    static std::u16string_view trimmed(std::u16string_view s) {
        auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
        return s;
    }

    friend class attr_range;
    friend class child_range;
    friend class search_range;

    IOrvalexXml* m_p = nullptr;
    detail::thread_stamp m_stamp;
};

// ---------------------------------------------------------------------------
// Ranges

// A node's attributes, (name, value) pairs in document order.
class attr_range {
  public:
    using value_type = std::pair<std::string, std::string>;
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = attr_range::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = value_type;
        iterator(const attr_range* r, LONG i) : m_r(r), m_i(i) {}
        value_type operator*() const { return (*m_r)[static_cast<std::size_t>(m_i)]; }
        iterator& operator++() {
            ++m_i;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const iterator& o) const { return m_i != o.m_i; }

      private:
        const attr_range* m_r;
        LONG m_i;
    };
    explicit attr_range(Node n)
        : m_node(std::move(n)), m_size(m_node.get_long(&IOrvalexXml::get_NumAttributes)) {}
    std::size_t size() const { return static_cast<std::size_t>(m_size); }
    bool empty() const { return m_size == 0; }
    value_type operator[](std::size_t i) const {
        LONG index;
        if (!detail::to_long(i, index) || index >= m_size)
            throw std::out_of_range("no attribute at index " + std::to_string(i));
        IOrvalexXml* p = m_node.raw();
        bstr name, value;
        detail::check(p->GetAttributeName(index, name.out()));
        detail::check(p->GetAttributeValue(index, value.out()));
        return {name.str(), value.str()};
    }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, m_size); }

  private:
    Node m_node;
    LONG m_size;
};

// A node's children: size(), operator[] (checked), range-for.
class child_range {
  public:
    class iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Node;
        iterator() = default;
        iterator(const child_range* r, std::ptrdiff_t i) : m_r(r), m_i(i) {}
        // Iterating skips the count check of operator[]: the iterator's
        // index comes from the range. A child removed meanwhile makes
        // GetChild fail, which throws.
        Node operator*() const { return m_r->unchecked(m_i); }
        Node operator[](difference_type d) const { return *(*this + d); }
        iterator& operator++() { return ++m_i, *this; }
        iterator& operator--() { return --m_i, *this; }
        iterator operator++(int) { return iterator(m_r, m_i++); }
        iterator operator--(int) { return iterator(m_r, m_i--); }
        iterator& operator+=(difference_type d) { return m_i += d, *this; }
        iterator& operator-=(difference_type d) { return m_i -= d, *this; }
        friend iterator operator+(iterator a, difference_type d) { return a += d; }
        friend iterator operator+(difference_type d, iterator a) { return a += d; }
        friend iterator operator-(iterator a, difference_type d) { return a -= d; }
        friend difference_type operator-(const iterator& a, const iterator& b) {
            return a.m_i - b.m_i;
        }
        bool operator==(const iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const iterator& o) const { return m_i != o.m_i; }
        bool operator<(const iterator& o) const { return m_i < o.m_i; }
        bool operator>(const iterator& o) const { return m_i > o.m_i; }
        bool operator<=(const iterator& o) const { return m_i <= o.m_i; }
        bool operator>=(const iterator& o) const { return m_i >= o.m_i; }

      private:
        const child_range* m_r = nullptr;
        std::ptrdiff_t m_i = 0;
    };
    explicit child_range(Node n) : m_node(std::move(n)) {}
    // Counted at each call: the tree may change while the range lives.
    std::size_t size() const { return m_node.child_count(); }
    bool empty() const { return size() == 0; }
    Node operator[](std::size_t i) const { return m_node.child(i); }
    Node at(std::size_t i) const { return m_node.child(i); }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, static_cast<std::ptrdiff_t>(size())); }

  private:
    Node unchecked(std::ptrdiff_t i) const {
        IOrvalexXml* p = m_node.raw();
        return m_node.node_result(
            [&](IOrvalexXml** out) { return p->GetChild(static_cast<LONG>(i), out); });
    }
    Node m_node;
};

// The results of a breadth-first search, each call resuming after the previous result.
class search_range {
  public:
    enum kind_t { by_tag, by_content, by_any_content, by_attribute };
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = const Node*;
        using reference = const Node&;
        iterator() = default;
        explicit iterator(const search_range* r) : m_r(r) { advance(); }
        const Node& operator*() const { return *m_current; }
        const Node* operator->() const { return &*m_current; }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        bool operator==(const iterator& o) const { return !m_current && !o.m_current; }
        bool operator!=(const iterator& o) const { return !(*this == o); }

      private:
        void advance() {
            do {
                std::optional<Node> next = m_r->next(m_current ? m_current->raw() : nullptr);
                m_current = std::move(next);
            } while (m_current && !m_r->accepts(*m_current));
        }
        const search_range* m_r = nullptr;
        std::optional<Node> m_current;
    };
    search_range(Node from, kind_t kind, std::optional<std::string_view> tag,
                 std::optional<std::string_view> pattern, std::optional<std::string_view> attr,
                 std::optional<std::string_view> value,
                 std::optional<std::string_view> content_filter)
        : m_from(std::move(from)),
          m_kind(kind),
          m_tag(tag ? bstr(*tag) : bstr()),
          m_pattern(pattern ? bstr(*pattern) : bstr()),
          m_attr(attr ? bstr(*attr) : bstr()),
          m_value(value ? bstr(*value) : bstr()) {
        if (content_filter) m_filter = std::string(*content_filter);
        if (!tag && kind != by_any_content) m_tag = bstr(u"");
    }
    iterator begin() const { return iterator(this); }
    iterator end() const { return iterator(); }

  private:
    std::optional<Node> next(IOrvalexXml* after) const {
        IOrvalexXml* p = m_from.raw();
        return m_from.optional_result([&](IOrvalexXml** out) {
            switch (m_kind) {
                case by_tag:
                    return p->SearchForTag(after, m_tag.get(), out);
                case by_content:
                    return p->SearchForContent(after, m_tag.get(), m_pattern.get(), out);
                case by_any_content:
                    return p->SearchAllForContent(after, m_pattern.get(), out);
                case by_attribute:
                default:
                    return p->SearchForAttribute(after, m_tag.get(), m_attr.get(), m_value.get(),
                                                 out);
            }
        });
    }
    bool accepts(const Node& n) const { return !m_filter || wildcard(n.content(), *m_filter); }
    // "*" for any run of characters, everything else for itself, the whole text.
    static bool wildcard(std::string_view text, std::string_view pattern) {
        std::size_t t = 0, p = 0, star = std::string_view::npos, mark = 0;
        while (t < text.size()) {
            if (p < pattern.size() && pattern[p] == '*') {
                star = p++;
                mark = t;
            } else if (p < pattern.size() && pattern[p] == text[t]) {
                ++p, ++t;
            } else if (star != std::string_view::npos) {
                p = star + 1;
                t = ++mark;
            } else {
                return false;
            }
        }
        while (p < pattern.size() && pattern[p] == '*') ++p;
        return p == pattern.size();
    }

    Node m_from;
    kind_t m_kind;
    bstr m_tag, m_pattern, m_attr, m_value;
    std::optional<std::string> m_filter;
};

inline attr_range Node::attrs() const {
    return attr_range(*this);
}
inline child_range Node::children() const {
    raw();
    return child_range(*this);
}
inline search_range Node::find(std::string_view tag) const {
    raw();
    return search_range(*this, search_range::by_tag, tag, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt);
}
inline search_range Node::find_if(std::optional<std::string_view> tag,
                                  std::optional<std::string_view> content_pattern,
                                  std::optional<std::string_view> attr,
                                  std::optional<std::string_view> value_pattern) const {
    raw();
    if (attr && !tag) throw error(E_INVALIDARG, "an attribute search needs a tag", "orvalex");
    if (!attr && value_pattern)
        throw error(E_INVALIDARG, "a value pattern needs an attribute name", "orvalex");
    if (attr)  // by attribute; a content pattern as well filters the results
        return search_range(*this, search_range::by_attribute, tag, std::nullopt, attr,
                            value_pattern ? value_pattern : std::optional<std::string_view>("*"),
                            content_pattern);
    if (!tag)
        return search_range(*this, search_range::by_any_content, tag, content_pattern, {}, {}, {});
    if (!content_pattern)
        return search_range(*this, search_range::by_tag, tag, std::nullopt, {}, {}, {});
    return search_range(*this, search_range::by_content, tag, content_pattern, {}, {}, {});
}

// ---------------------------------------------------------------------------
// bytes(): SaveXml into memory.

inline std::vector<std::uint8_t> Node::bytes() const {
    IOrvalexXml* p = raw();
    std::vector<std::uint8_t> out;
#ifdef _WIN32
    wchar_t dir[MAX_PATH + 1], file[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, dir) || !GetTempFileNameW(dir, L"oxm", 0, file))
        throw error(E_FAIL, "no temporary file for the serialized bytes", "orvalex");
    struct remover {
        const wchar_t* f;
        ~remover() { DeleteFileW(f); }
    } cleanup{file};
    std::u16string name(reinterpret_cast<const char16_t*>(file));
    bstr path{std::u16string_view(name)};
    detail::check(p->SaveXml(path.get()));
    FILE* f = _wfopen(file, L"rb");
    if (!f) throw error(E_FAIL, "the serialized bytes could not be read back", "orvalex");
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(f);
#else
    const int fd = memfd_create("orvalex-bytes", MFD_CLOEXEC);
    if (fd < 0) throw error(E_FAIL, "no memory file for the serialized bytes", "orvalex");
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } cleanup{fd};
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    bstr name(path);
    detail::check(p->SaveXml(name.get()));
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw error(E_FAIL, "the serialized bytes could not be read back", "orvalex");
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n <= 0) throw error(E_FAIL, "the serialized bytes could not be read back", "orvalex");
        done += static_cast<std::size_t>(n);
    }
#endif
    return out;
}

inline void Node::load_bytes(const void* data, std::size_t size) {
    raw();
#ifdef _WIN32
    wchar_t dir[MAX_PATH + 1], file[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, dir) || !GetTempFileNameW(dir, L"oxm", 0, file))
        throw error(E_FAIL, "no temporary file for the document's bytes", "orvalex");
    struct remover {
        const wchar_t* f;
        ~remover() { DeleteFileW(f); }
    } cleanup{file};
    FILE* f = _wfopen(file, L"wb");
    const bool written = f && std::fwrite(data, 1, size, f) == size;
    if (f) std::fclose(f);
    if (!written) throw error(E_FAIL, "the document's bytes could not be written", "orvalex");
    load_file(bstr(std::u16string_view(reinterpret_cast<const char16_t*>(file))).str());
#else
    const int fd = memfd_create("orvalex-document", MFD_CLOEXEC);
    if (fd < 0) throw error(E_FAIL, "no memory file for the document's bytes", "orvalex");
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } cleanup{fd};
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
        if (n <= 0) throw error(E_FAIL, "the document's bytes could not be written", "orvalex");
        done += static_cast<std::size_t>(n);
    }
    load_file("/proc/self/fd/" + std::to_string(fd));
#endif
}

// ---------------------------------------------------------------------------
// Progress events: a sink of _IOrvalexXmlEvents that calls a std::function.

namespace detail {
class progress_sink final : public IDispatch {
  public:
    explicit progress_sink(std::function<void(int)> f) : m_f(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!same_iid(riid, iid_unknown) && !same_iid(riid, iid_dispatch) &&
            !same_iid(riid, iid_events))
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        if (id != 1 || !params || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
        const VARIANT& a = params->rgvarg[0];
        const int percent = a.vt == VT_I4 ? static_cast<int>(a.lVal) : a.vt == VT_I2 ? a.iVal : -1;
        // An exception must not cross the component: the handler's is dropped.
        try {
            m_f(percent);
        } catch (...) {
            return E_FAIL;
        }
        return S_OK;
    }

  private:
    ~progress_sink() = default;
    std::function<void(int)> m_f;
    ULONG m_refs = 1;
};
}  // namespace detail

inline connection Node::on_progress(std::function<void(int)> handler) {
    IOrvalexXml* p = raw();
    com_ptr<IConnectionPointContainer> container;
    detail::check(p->QueryInterface(detail::iid_cp_container, container.out_void()));
    com_ptr<IConnectionPoint> point;
    detail::check(container->FindConnectionPoint(detail::iid_events, point.out()));
    com_ptr<IDispatch> sink =
        com_ptr<IDispatch>::attach(new detail::progress_sink(std::move(handler)));
    DWORD cookie = 0;
    detail::check(point->Advise(sink.get(), &cookie));
    return connection(std::move(point), cookie);
}

// ---------------------------------------------------------------------------
// Free functions

// A new node object holding the document parsed from the file at path.
inline Node load(const std::string& path) {
    Node n = Node::create();
    n.load_file(path);
    return n;
}
inline result<Node> load(const std::string& path, nothrow_t) {
    return attempt([&] { return load(path); });
}
// A new node object holding the document parsed from UTF-8 text.
inline Node parse(std::string_view text) {
    Node n = Node::create();
    n.load_text(text);
    return n;
}
inline result<Node> parse(std::string_view text, nothrow_t) {
    return attempt([&] { return parse(text); });
}

// A new node object holding the document parsed from bytes as they are.
inline Node parse_bytes(const void* data, std::size_t size) {
    Node n = Node::create();
    n.load_bytes(data, size);
    return n;
}

inline void swap(Node& a, Node& b) noexcept {
    a.swap(b);
}

}  // namespace orvalex
