// The extension orvalex._native: the node object (node.cpp), late binding
// (dispatch.cpp) and errors (errors.cpp). The package orvalex (__init__.py)
// adds the Python collections and tells it where the component library is.
#include "binding.h"

PYBIND11_MODULE(_native, m) {
    m.doc() = "The native part of the orvalex module: use the orvalex package.";
    binding::bindErrors(m);
    binding::bindNode(m);
    binding::bindDispatch(m);
}
