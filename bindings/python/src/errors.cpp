// Errors: orvalex::error becomes orvalex.ComError (defined in Python, in
// orvalex/_errors.py), and references owned by other threads are released
// on their own thread.
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "binding.h"

namespace binding {

std::string& libraryPath() {
    static std::string path = ORVALEX_LIBRARY;
    return path;
}

[[noreturn]] void raiseComError(HRESULT hr, const std::string& description,
                                const std::string& source, const std::string& message) {
    py::object cls = py::module_::import("orvalex._errors").attr("ComError");
    // The HRESULT as Python users read it: 0x80004005, not a negative number.
    py::object error = message.empty() || message == description
                           ? cls(static_cast<std::uint32_t>(hr), description, source)
                           : cls(static_cast<std::uint32_t>(hr), description, source, message);
    // error_already_set takes over the pending Python error as it is constructed, so the error has
    // to be set before the throw.
    PyErr_SetObject(cls.ptr(), error.ptr());
    throw py::error_already_set();
}

// The view points into the UTF-8 form that the str object caches, so it holds only while that
// object lives. The length travels with it, so an embedded NUL does not cut the text short.
std::string_view utf8(py::handle value, const char* what) {
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be str, not " +
                             Py_TYPE(value.ptr())->tp_name);
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (!data) throw py::error_already_set();  // lone surrogates: UnicodeEncodeError
    return std::string_view(data, static_cast<size_t>(size));
}

namespace {
std::mutex deferredLock;
std::unordered_map<orvalex::detail::thread_stamp::id, std::vector<std::function<void()>>> deferred;
std::atomic<int> deferredCount{0};
}  // namespace

void runDeferredReleases() {
    // A stale zero here only puts the work off to a later call on this thread; the queue itself is
    // read under the lock.
    if (deferredCount.load(std::memory_order_relaxed) == 0) return;
    std::vector<std::function<void()>> mine;
    {
        std::lock_guard<std::mutex> guard(deferredLock);
        auto it = deferred.find(orvalex::detail::thread_stamp::current());
        if (it == deferred.end()) return;
        // The releases are taken out here and run once the lock is dropped: one of them may free a
        // Python callable, whose cleanup can come back to releaseOnOwner and ask for this
        // non-recursive mutex again.
        mine.swap(it->second);
        deferred.erase(it);
        deferredCount -= static_cast<int>(mine.size());
    }
    for (auto& release : mine) release();
}

// A release queued for another thread waits until that thread next reaches runDeferredReleases, as
// it does through PyNode::node() and the next() methods of the iterators.
void releaseOnOwner(orvalex::detail::thread_stamp::id owner, std::function<void()> release) {
    if (owner == orvalex::detail::thread_stamp::current()) {
        release();
        return;
    }
    std::lock_guard<std::mutex> guard(deferredLock);
    deferred[owner].push_back(std::move(release));
    ++deferredCount;
}

void bindErrors(py::module_& m) {
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const orvalex::error& e) {
            // The Python error thrown here leaves the translator as a new exception; pybind11
            // hands it on to the next translator, down to its built-in one, which restores it for
            // the interpreter.
            raiseComError(e.hresult(), e.description(), e.source(), e.what());
        }
    });
    m.def(
        "_set_library", [](const std::string& path) { libraryPath() = path; },
        "Sets the component library that creation falls back on when the class is not registered.");
    m.def(
        "_library", [] { return libraryPath(); }, "The component library creation falls back on.");
    m.def(
        "_can_unload_now",
        [] {
            HMODULE module = LoadLibraryA(libraryPath().c_str());
            if (!module) return false;
            using CanUnload = HRESULT(STDAPICALLTYPE*)();
            auto f = reinterpret_cast<CanUnload>(
                reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
            const bool can = f && f() == S_OK;
            // The module is given back only after the call, since f points into it.
            FreeLibrary(module);
            return can;
        },
        "True when the component library holds no live object (its DllCanUnloadNow).");
}

}  // namespace binding
