// Shared parts of the Python module: the component library it falls back on,
// errors turned into Python exceptions, strings taken from Python str only,
// and the release of COM references on the thread that owns them.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <string>
#include <string_view>

#include "orvalex.hpp"

namespace py = pybind11;

namespace binding {

// The component library that creation falls back on when the class is not
// registered (set by the package from the library beside it).
std::string& libraryPath();

// Raises orvalex.ComError(hresult, description, source); `message` is what
// str() shows when it is not the description (an empty description).
[[noreturn]] void raiseComError(HRESULT hr, const std::string& description,
                                const std::string& source,
                                const std::string& message = std::string());

// The UTF-8 text of a Python str; a TypeError names `what` for anything else.
std::string_view utf8(py::handle value, const char* what);

// Runs `release` now when this is the thread that owns the reference, and
// otherwise the next time the owning thread calls into the module (a COM
// object of this component must only be touched on the thread that made it).
// Runs what other threads left for this one first.
void releaseOnOwner(orvalex::detail::thread_stamp::id owner, std::function<void()> release);
void runDeferredReleases();

void bindErrors(py::module_& m);
void bindNode(py::module_& m);
void bindDispatch(py::module_& m);

}  // namespace binding
