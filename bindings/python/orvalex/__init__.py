"""orvalex: the OrvalexXml component from Python.

    >>> import orvalex
    >>> doc = orvalex.loads(b"<r><a k='1'>x</a></r>")
    >>> doc.children[0].content, doc.children[0].attrs["k"]
    ('x', '1')

Node objects are handles on nodes of a tree the component holds (see
``help(orvalex.Node)``); ``orvalex.Dispatch(progid)`` drives the component by
name through IDispatch, as a Windows script does. Failures raise ComError.
The component is created by its ProgID when it is registered, and through
the component library beside this package (or the one it was built with)
otherwise.
"""

import glob as _glob
import os as _os

from ._errors import ComError
from . import _native
from ._native import ByRef, Dispatch, DispatchObject, Node, load, loads
from ._collections import Attributes, Children

__all__ = ["ComError", "Node", "load", "loads", "Dispatch", "DispatchObject", "ByRef"]

_HERE = _os.path.dirname(_os.path.abspath(__file__))


def _component_library():
    """The component library to fall back on: the one installed beside the
    package, else the installed one it was built for, else the one of the
    build tree it was built in, else the name for the system's loader."""
    beside = sorted(_glob.glob(_os.path.join(_HERE, "liborvalexxml.so*")))
    if beside:
        return beside[0]
    try:
        from ._installed_paths import LIBRARY  # installed without the libraries beside it
        return LIBRARY
    except ImportError:
        pass
    try:
        from ._build_paths import LIBRARY
    except ImportError:
        return "liborvalexxml.so.3"
    return _os.path.normpath(_os.path.join(_HERE, LIBRARY))


_native._set_library(_component_library())


def _children(self):
    """The children, a sequence of nodes (len, indexing, slicing, iteration)."""
    return Children(self)


def _attrs(self):
    """The attributes, a mutable mapping of str to str in document order."""
    return Attributes(self)


def _set_attrs(self, mapping):
    self._attr_clear()
    for name, value in dict(mapping).items():
        self._attr_set(name, value)


def _find(self, tag=None, content=None, attr=None, value=None):
    """Yields the nodes of this node's subtree (this node first, then level by
    level) whose tag is ``tag``, whose content matches the pattern ``content``
    and which have an attribute ``attr`` whose value matches ``value``; the
    arguments left as None are not tested. Patterns are case-sensitive, and
    ``*`` stands for any run of characters. Each step is the component's
    search resumed after the previous result. The arguments are checked at
    the call."""
    search = self._find(tag, content, attr, value)
    return (node for node in search)


Node.children = property(_children)
Node.attrs = property(_attrs, _set_attrs)
Node.find = _find
