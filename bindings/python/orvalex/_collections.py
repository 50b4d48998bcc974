"""The views a node gives of its children and attributes."""

from collections.abc import MutableMapping, Sequence


class Children(Sequence):
    """The children of a node: len(), indexing (negative from the end),
    slicing (a list of nodes), iteration. Read live from the tree."""

    __slots__ = ("_node",)

    def __init__(self, node):
        self._node = node

    def __len__(self):
        return self._node._num_children()

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [self._node._child(i) for i in range(*index.indices(len(self)))]
        return self._node._child(index)

    def __iter__(self):
        return iter(self._node._child_list())

    def __repr__(self):
        return "<orvalex children: %d>" % len(self)


class Attributes(MutableMapping):
    """The attributes of a node, a mutable mapping of str to str in document
    order. Setting an existing name keeps its place; a new name goes last."""

    __slots__ = ("_node",)

    def __init__(self, node):
        self._node = node

    def __getitem__(self, name):
        value = self._node._attr_get(name)
        if value is None:
            raise KeyError(name)
        return value

    def __setitem__(self, name, value):
        self._node._attr_set(name, value)

    def __delitem__(self, name):
        if not self._node._attr_del(name):
            raise KeyError(name)

    def __iter__(self):
        seen = set()
        for i in range(self._node._num_attrs()):
            name = self._node._attr_at(i)[0]
            if name not in seen:  # a document may repeat a name: the first one counts
                seen.add(name)
                yield name

    def __len__(self):
        return sum(1 for _ in self)

    def __contains__(self, name):
        return isinstance(name, str) and self._node._attr_get(name) is not None

    def clear(self):
        self._node._attr_clear()

    def __repr__(self):
        return "{%s}" % ", ".join("%r: %r" % item for item in self.items())
