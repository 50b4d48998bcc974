// orvalex.Node: a Python object that owns one orvalex::Node handle, and the
// module functions load() and loads(). The collections (children, attrs) and
// the generator find() are Python classes over the underscore methods here
// (orvalex/_collections.py, orvalex/__init__.py).
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include "binding.h"

namespace binding {
namespace {

// A handle as Python holds it: the node, the progress connections made on
// it, and the thread that made it. Closing (or the last Python reference
// going) releases the handle on its own thread.
class PyNode {
  public:
    explicit PyNode(orvalex::Node n) : m_node(std::move(n)) {}
    PyNode(const PyNode&) = delete;
    PyNode& operator=(const PyNode&) = delete;
    ~PyNode() { release(); }

    // The open handle; ValueError once closed, ComError on another thread.
    orvalex::Node& node() {
        // Nearly every method reaches the handle through here, which makes this the regular point
        // where a thread carries out the releases other threads queued for it. It comes before the
        // checks, so even a call on a closed node does that work.
        runDeferredReleases();
        // The closed test comes before the thread test, so a closed node gives ValueError on
        // whichever thread it is used.
        if (!m_node) throw py::value_error("operation on a closed orvalex.Node");
        if (!m_node.on_owner_thread())
            raiseComError(orvalex::detail::wrong_thread,
                          "object used on a thread other than the one that created it", "orvalex");
        return m_node;
    }
    bool closed() const { return !m_node; }

    void close() {
        // A second close() is a no-op rather than the ValueError node() would raise, so close()
        // inside a with block does not upset __exit__.
        if (!m_node) return;
        node();  // on its own thread only
        release();
    }
    // Lets go of the handle, on its own thread now or later (the last Python
    // reference may go on any thread).
    void release() {
        // A handle already let go has nothing left to release, so the destructor can call this
        // after close() without releasing twice.
        if (!m_node) return;
        if (m_node.on_owner_thread()) {
            // The connections were made on this node, so they go while the handle is still held.
            m_connections.clear();
            m_node = orvalex::Node();
            return;
        }
        auto owner = m_stamp.owner;
        // detach() leaves m_node empty and hands over the raw pointer with its reference. The
        // PyNode can then be destroyed on this thread without touching the component, and the
        // queued function makes the one Release() that is owed.
        IOrvalexXml* p = m_node.detach();
        // std::function needs a copyable target, so the connections travel behind a shared_ptr,
        // and copies of the function share one vector.
        auto connections =
            std::make_shared<std::vector<orvalex::connection>>(std::move(m_connections));
        m_connections.clear();
        releaseOnOwner(owner, [p, connections] {
            connections->clear();
            p->Release();
        });
    }
    void connect(orvalex::connection c) { m_connections.push_back(std::move(c)); }
    // This makes no thread or closed check of its own; the caller goes through node() first.
    void disconnectAll() { m_connections.clear(); }

  private:
    orvalex::Node m_node;
    // Kept beside the handle because release() needs the owner's identity for the queue after the
    // handle itself has been emptied.
    orvalex::detail::thread_stamp m_stamp;
    std::vector<orvalex::connection> m_connections;
};

using Holder = std::unique_ptr<PyNode>;

// --- XPath through IOrvalexXml2 --------------------------------------------------
// The identifiers of OrvalexXml.h's XPath interfaces, here as the header-only
// client header keeps its own (no identifier object file to link).
constexpr IID kIidXPath = {
    0xab5a5425, 0x8ffc, 0x44d2, {0x8c, 0xdc, 0x9e, 0x82, 0x1e, 0x3e, 0x17, 0xd7}};
constexpr IID kIidNodeList = {
    0x86defae2, 0x5b9e, 0x4da7, {0x95, 0x29, 0xf1, 0x81, 0xbc, 0x68, 0x22, 0xc1}};

// Declared ahead of its definition because fromXPathVariant turns element results into Node
// objects.
py::object wrap(orvalex::Node n);

// The node's IOrvalexXml2 (a reference for the caller).
orvalex::com_ptr<IOrvalexXml2> xpathOf(orvalex::Node& n) {
    orvalex::com_ptr<IOrvalexXml2> second;
    orvalex::detail::check(n.get()->QueryInterface(kIidXPath, second.out_void()));
    return second;
}

// A COM string as a Python str, straight from its UTF-16 (a lone surrogate
// reads as U+FFFD, as the client header's conversion to UTF-8 has it).
py::str strOf(BSTR text) {
    // A null BSTR counts as the empty string. The length comes from the BSTR itself, not from a
    // terminator, so embedded NULs are kept.
    const Py_ssize_t n = text ? static_cast<Py_ssize_t>(SysStringLen(text)) : 0;
    Py_ssize_t ascii = 0;
    while (ascii < n && text[ascii] < 0x80) ++ascii;
    PyObject* out = nullptr;
    // Pure ASCII, the usual case for tags, skips the decoder. "tag" has n = 3 and the scan reaches
    // 3, so its units are narrowed one by one; in "né" the scan stops at 1 of 2, and the whole
    // text, 4 bytes, goes through the decoder.
    if (ascii == n) {
        // A string made with maximum character 127 has one byte per character and may hold ASCII
        // only; the scan above has established that.
        out = PyUnicode_New(n, 127);
        if (out) {
            Py_UCS1* bytes = PyUnicode_1BYTE_DATA(out);
            for (Py_ssize_t i = 0; i < n; ++i) bytes[i] = static_cast<Py_UCS1>(text[i]);
        }
    } else {
        // Naming the byte order also stops the decoder from looking for a byte order mark, so a
        // leading U+FEFF stays in the text.
        int order = -1;  // little-endian, as OLECHAR is in memory here
        out = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text), n * 2, "replace", &order);
    }
    if (!out) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(out);
}

// A string property of the node, read through member.
template <class Member>
py::str stringOf(PyNode& n, Member member) {
    // Going through node() gives each property read the closed and thread checks before the raw
    // interface is called.
    IOrvalexXml* p = n.node().get();
    orvalex::bstr text;
    orvalex::detail::check((p->*member)(text.out()));
    return strOf(text.get());
}

// A node list item or an XPath value as Python has it: a Node for an element,
// str for an attribute value or a text, float, bool, or a list for a node-set.
py::object fromXPathVariant(VARIANT& v);

py::list listOf(IOrvalexXmlNodeList* list) {
    LONG count = 0;
    orvalex::detail::check(list->get_Count(&count));
    // The list starts with empty slots, which its destructor accepts, so an exception halfway
    // through the loop leaves nothing to undo.
    py::list out(static_cast<size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        orvalex::detail::variant item;
        orvalex::detail::check(list->Item(i, &item.v));
        // PyList_SET_ITEM steals the reference, hence release(): the slot becomes the owner of the
        // item.
        PyList_SET_ITEM(out.ptr(), i, fromXPathVariant(item.v).release().ptr());
    }
    return out;
}

// Works together with listOf: a node-set leads there, and each of its items comes back here. A
// variant type without a case, such as an empty variant for no result, becomes None.
py::object fromXPathVariant(VARIANT& v) {
    switch (v.vt) {
        case VT_R8:
            return py::float_(v.dblVal);
        case VT_BOOL:
            return py::bool_(v.boolVal != VARIANT_FALSE);
        case VT_BSTR:
            return strOf(v.bstrVal);
        // An object is asked first whether it is a node and only then whether it is a node list.
        // The reference that a successful first query adds is passed to attach, so it is not
        // released here.
        case VT_DISPATCH: {
            if (!v.pdispVal) return py::none();
            IOrvalexXml* node = nullptr;
            if (SUCCEEDED(v.pdispVal->QueryInterface(orvalex::detail::iid_node,
                                                     reinterpret_cast<void**>(&node))) &&
                node)
                return wrap(orvalex::Node::attach(node));
            orvalex::com_ptr<IOrvalexXmlNodeList> list;
            orvalex::detail::check(v.pdispVal->QueryInterface(kIidNodeList, list.out_void()));
            return listOf(list.get());
        }
        default:
            return py::none();
    }
}

// A bound class's type record, looked up once: pybind11 looks it up by name
// for every argument and result of the class otherwise, and a walk passes
// a node object in and out for every node.
template <class T>
const py::detail::type_info* typeRecord() {
    // The static keeps whatever the first call finds, including null for a class pybind11 does not
    // know yet. T must therefore be registered in bindNode before anything calls this for it.
    static const py::detail::type_info* const type = py::detail::get_type_info(typeid(T));
    return type;
}

// The object behind self, which must be an instance of T's Python class (or
// of a subclass of it).
template <class T>
T& selfOf(py::handle self) {
    const py::detail::type_info* type = typeRecord<T>();
    // The callers take self as a plain handle, which pybind11 passes on unchecked. The cast to a
    // pybind11 instance further down is valid only after this test.
    if (!PyObject_TypeCheck(self.ptr(), type->type))
        throw py::type_error(std::string("expected an orvalex object, not ") +
                             Py_TYPE(self.ptr())->tp_name);
    auto held = reinterpret_cast<py::detail::instance*>(self.ptr())->get_value_and_holder(type);
    T* object = held.value_ptr<T>();
    // The Python object can exist without its C++ part, for example after Node.__new__(Node) with
    // no __init__.
    if (!object) throw py::type_error("an orvalex object that was never initialised");
    return *object;
}

// Python takes ownership of the new PyNode, so its destructor runs when the last reference goes.
// Passing the cached type record saves the lookup by type, and with take_ownership no copy or move
// constructor is needed.
py::object wrap(orvalex::Node n) {
    return py::reinterpret_steal<py::object>(py::detail::type_caster_generic::cast(
        new PyNode(std::move(n)), py::return_value_policy::take_ownership, py::handle(),
        typeRecord<PyNode>(), nullptr, nullptr, nullptr));
}
// An absent node becomes None, which is how a root's parent reaches Python.
py::object wrap(std::optional<orvalex::Node> n) {
    return n ? wrap(std::move(*n)) : py::none();
}

orvalex::Node create() {
    // The path is read at each creation, so a call to _set_library affects the nodes made after
    // it.
    return orvalex::Node::create(libraryPath());
}

// Bytes of any object with the buffer protocol (bytes, bytearray, memoryview, array).
struct ByteView {
    const void* data = nullptr;
    size_t size = 0;
    // Holds the Python buffer open. data points into that buffer, so the view must outlive every
    // use of the pointer; while it is open, a bytearray refuses to change its size.
    py::buffer_info info;
};
ByteView bytesOf(py::handle value, const char* what) {
    if (PyUnicode_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be bytes-like, not str (encode it first)");
    if (!PyObject_CheckBuffer(value.ptr()))
        throw py::type_error(std::string(what) + " must be bytes-like, not " +
                             Py_TYPE(value.ptr())->tp_name);
    ByteView v;
    v.info = py::reinterpret_borrow<py::buffer>(value).request();
    if (v.info.ndim > 1 && !PyBuffer_IsContiguous(v.info.view(), 'C'))
        throw py::type_error(std::string(what) + " must be a contiguous buffer");
    v.data = v.info.ptr;
    // info.size counts items, not bytes: an array of three 4-byte items gives 3 * 4 = 12.
    v.size = static_cast<size_t>(v.info.size * v.info.itemsize);
    return v;
}

py::bytes toBytes(const std::vector<std::uint8_t>& v) {
    return py::bytes(reinterpret_cast<const char*>(v.data()), v.size());
}

// A password argument: None (no encryption) or str.
std::optional<std::string> passwordOf(py::handle password) {
    if (password.is_none()) return std::nullopt;
    return std::string(utf8(password, "password"));
}

std::optional<std::string_view> optionalText(py::handle value, const char* what) {
    // None means the criterion is absent, which is different from an empty str. The view returned
    // borrows from value, so the caller has to keep that object alive.
    if (value.is_none()) return std::nullopt;
    return utf8(value, what);
}

// A Python index: negative from the end; IndexError outside.
size_t indexOf(py::handle index, size_t size, const char* what) {
    // bool is a subclass of int in Python, so True would otherwise pass as index 1.
    if (!PyLong_Check(index.ptr()) || PyBool_Check(index.ptr()))
        throw py::type_error(std::string(what) + " indices must be integers, not " +
                             Py_TYPE(index.ptr())->tp_name);
    int overflow = 0;
    long long i = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // With size 5, -1 passes and becomes 5 - 1 = 4, and -5 becomes 0, while -6 and 5 are outside.
    // With size 0 no index passes. An int too large for long long sets overflow and gives the same
    // IndexError as other indices out of range.
    if (overflow || (i < 0 && static_cast<unsigned long long>(-i) > size) ||
        (i >= 0 && static_cast<unsigned long long>(i) >= size))
        throw py::index_error(std::string(what) + " index out of range");
    return static_cast<size_t>(i < 0 ? static_cast<long long>(size) + i : i);
}

// The by-reference search: each result resumes the next call.
class Search {
  public:
    Search(orvalex::Node from, py::object tag, py::object content, py::object attr,
           py::object value)
        : m_tag(std::move(tag)),
          m_content(std::move(content)),
          m_attr(std::move(attr)),
          m_value(std::move(value)) {
        // The strings are kept alive by the Python objects the views come from.
        auto tagView = optionalText(m_tag, "tag");
        auto contentView = optionalText(m_content, "content");
        auto attrView = optionalText(m_attr, "attr");
        auto valueView = optionalText(m_value, "value");
        // The criteria build on each other: value needs attr, and attr needs tag. Both tests run
        // before the search is set up, so a bad combination raises TypeError from the call itself
        // and not from the first step of the loop.
        if (!attrView && valueView) throw py::type_error("value needs attr");
        if (attrView && !tagView) throw py::type_error("an attribute search needs a tag");
        if (!tagView && !contentView)
            contentView = std::string_view("*");  // every node: any tag, any content
        // On the heap: the iterator points at its range, and pybind11 moves this object.
        m_state = std::make_shared<State>();
        // The range goes to its final place on the heap first, and the iterator is taken from it
        // there. An iterator taken from a local range would be left pointing at the old address
        // after the move.
        m_state->range.emplace(from.find_if(tagView, contentView, attrView, valueView));
        m_state->it.emplace(m_state->range->begin());
    }
    Search(Search&&) = default;
    ~Search() {
        // The range and the last result hold node objects of the owner's thread.
        if (m_state) releaseOnOwner(m_stamp.owner, [state = std::move(m_state)] {});
    }
    py::object next() {
        runDeferredReleases();
        if (*m_state->it == m_state->range->end()) throw py::stop_iteration();
        // The result is copied out before the step, because advancing replaces the iterator's
        // current node. The loop body in Python then runs with the iterator already moved past the
        // node it was given.
        orvalex::Node found = **m_state->it;
        ++*m_state->it;
        return wrap(std::move(found));
    }

  private:
    struct State {
        std::optional<orvalex::search_range> range;
        std::optional<orvalex::search_range::iterator> it;
    };
    // These references keep the str objects alive whose UTF-8 text the search criteria point into.
    py::object m_tag, m_content, m_attr, m_value;
    std::shared_ptr<State> m_state;
    orvalex::detail::thread_stamp m_stamp;
};

// A depth-first walk in document order, the start node first: each node is
// made once, as the first child of its parent or the next sibling of the one
// before it.
class Walk {
  public:
    explicit Walk(orvalex::Node start) {
        m_state = std::make_shared<State>();
        m_state->pending.push_back({std::move(start), true});
    }
    Walk(Walk&&) = default;
    ~Walk() {
        if (m_state) releaseOnOwner(m_stamp.owner, [state = std::move(m_state)] {});
    }
    // pending is a stack. For a tree a(b(d), c): a is popped and b pushed; b is popped and c, then
    // d, are pushed; d and c follow, so the result is a, b, d, c. The stack holds at most one node
    // per level, however many siblings there are.
    py::object next() {
        runDeferredReleases();
        auto& pending = m_state->pending;
        if (pending.empty()) throw py::stop_iteration();
        // The entry is moved out and popped before anything is pushed, since push_back may
        // reallocate the vector and leave a reference into it dangling.
        Entry e = std::move(pending.back());
        pending.pop_back();
        // The sibling is pushed before the first child, so the child ends up on top and the whole
        // subtree comes before the sibling. Both are looked up before the node is returned:
        // removing that node in the loop body does not lose its sibling, and a first child added
        // to a childless node there is not visited.
        if (!e.start) {
            if (std::optional<orvalex::Node> sibling = e.node.next_sibling())
                pending.push_back({std::move(*sibling), false});
        }
        IOrvalexXml* first = nullptr;
        orvalex::detail::check(e.node.get()->FirstChild(&first));
        // A null pointer means the node has no children, and the walk goes on with whatever is
        // still pending.
        if (first) pending.push_back({orvalex::Node::attach(first), false});
        return wrap(std::move(e.node));
    }

  private:
    struct Entry {
        orvalex::Node node;
        bool start;  // the walk's own start: its siblings are not part of it
    };
    struct State {
        std::vector<Entry> pending;
    };
    std::shared_ptr<State> m_state;
    orvalex::detail::thread_stamp m_stamp;
};

void loadFile(PyNode& n, py::object path) {
    // os.fspath accepts str and path objects; a bytes path comes back as bytes, and utf8() refuses
    // it. The text is copied because the str it belongs to may be a temporary that ends with this
    // statement. It also runs before node(), since __fspath__ is Python code and could close the
    // node.
    std::string p(utf8(py::module_::import("os").attr("fspath")(path), "path"));
    orvalex::Node& h = n.node();
    // Other Python threads can run during the load. From here to the end of the scope only C++
    // values are used, and a progress callback takes the GIL back for itself. On an exception the
    // GIL is held again before the error is translated.
    py::gil_scoped_release unlocked;
    h.load_file(p);
}

void loadText(PyNode& n, py::handle text) {
    orvalex::Node& h = n.node();
    if (PyUnicode_Check(text.ptr())) {
        // The view stays valid without the GIL because the caller's argument keeps the str alive
        // for the whole call.
        std::string_view t = utf8(text, "text");
        py::gil_scoped_release unlocked;
        h.load_text(t);
    } else if (PyObject_CheckBuffer(text.ptr())) {
        // Declared before the GIL is released, so it is destroyed after the GIL has been taken
        // back: giving up a Python buffer needs the GIL. The bytes go in undecoded, which leaves
        // their encoding to the parser.
        ByteView v = bytesOf(text, "text");
        py::gil_scoped_release unlocked;
        h.load_bytes(v.data, v.size);
    } else {
        throw py::type_error(std::string("loads() takes str or bytes, not ") +
                             Py_TYPE(text.ptr())->tp_name);
    }
}

}  // namespace

void bindNode(py::module_& m) {
    py::class_<Walk>(m, "_Walk")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", [](py::handle self) { return selfOf<Walk>(self).next(); });
    py::class_<Search>(m, "_Search")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Search::next);

    py::class_<PyNode, Holder> node(m, "Node", R"doc(
A handle on one node of an XML tree held by the component.

``Node()`` makes a new node object on a fresh one-node tree tagged
"unnamed". Navigation returns new handles on other nodes of the same tree;
the tree lives while any handle on it does. A node belongs to the thread
that created it: using it from another thread raises ComError. ``with``
releases the handle at the end of the block (as close() does); a closed
node raises ValueError.
)doc");
    // pybind11 takes ownership of the raw pointer through the unique_ptr holder. If create()
    // throws, no PyNode exists and the Python constructor raises.
    node.def(py::init([] { return new PyNode(create()); }))
        .def_property(
            "tag",
            [](py::handle self) { return stringOf(selfOf<PyNode>(self), &IOrvalexXml::get_Tag); },
            [](PyNode& n, py::handle v) { n.node().set_tag(utf8(v, "tag")); },
            "The element's tag (str). Setting it trims it, turns spaces into '_' and drops '<', "
            "'>', '/'.")
        .def_property(
            "content",
            [](py::handle self) {
                return stringOf(selfOf<PyNode>(self), &IOrvalexXml::get_Content);
            },
            [](PyNode& n, py::handle v) { n.node().set_content(utf8(v, "content")); },
            "The element's text (str). Setting it drops control characters other than tab, CR and "
            "LF.")
        .def_property(
            "cdata", [](PyNode& n) { return n.node().cdata(); },
            [](PyNode& n, py::handle v) {
                // A strict test instead of plain truthiness, because a str such as "false" would
                // count as true. Integers are accepted: 0 clears the flag, and any other value
                // sets it.
                if (!PyBool_Check(v.ptr()) && !PyLong_Check(v.ptr()))
                    throw py::type_error(std::string("cdata must be bool, not ") +
                                         Py_TYPE(v.ptr())->tp_name);
                n.node().set_cdata(PyObject_IsTrue(v.ptr()) == 1);
            },
            "True when the content is written as a CDATA section.")
        .def_property_readonly(
            "parent", [](PyNode& n) { return wrap(n.node().parent()); },
            "The parent node, or None for a root.")
        .def_property_readonly(
            "root", [](PyNode& n) { return wrap(n.node().root()); },
            "The root of this node's tree.")
        .def_property_readonly(
            "xml", [](PyNode& n) { return n.node().xml(); },
            "The XML text of this node's subtree (str). For the exact bytes use dumps().")
        .def_property_readonly(
            "encoding", [](PyNode& n) { return n.node().encoding(); },
            "The encoding the document's declaration names ('' when none).")
        .def_property_readonly(
            "log_text", [](PyNode& n) { return n.node().log_text(); },
            "The object's activity log as text.")
        .def_property_readonly(
            "log_xml", [](PyNode& n) { return n.node().log_xml(); },
            "The object's activity log as XML.")
        .def_property_readonly("closed", &PyNode::closed, "True once the handle is released.")
        .def(
            "dumps",
            [](PyNode& n) {
                orvalex::Node& h = n.node();
                // Filled without the GIL and turned into a Python object only after the inner
                // block, when the GIL is held again.
                std::vector<std::uint8_t> bytes;
                {
                    py::gil_scoped_release unlocked;
                    bytes = h.bytes();
                }
                return toBytes(bytes);
            },
            "The serializer's exact bytes for this node's subtree (bytes), as save() writes them.")
        .def(
            "save",
            [](PyNode& n, py::object path) {
                // The same order as in loadFile: the path is resolved while the GIL is held,
                // before the handle is taken, and it is copied so that it outlives the str it came
                // from.
                std::string p(utf8(py::module_::import("os").attr("fspath")(path), "path"));
                orvalex::Node& h = n.node();
                py::gil_scoped_release unlocked;
                h.save(p);
            },
            py::arg("path"), "Writes this node's subtree to the file, exactly as dumps() gives it.")
        .def(
            "new_child",
            [](PyNode& n, py::handle tag, py::handle content) {
                // The C++ append() creates a child from a tag and text; the Python append()
                // further down moves an existing node and maps to adopt().
                return wrap(n.node().append(utf8(tag, "tag"), utf8(content, "content")));
            },
            py::arg("tag"), py::arg("content") = "", "Appends a new last child and returns it.")
        .def(
            "remove", [](PyNode& n) { n.node().remove(); },
            "Detaches this node (and its subtree) from its parent; the handle stays on it.")
        .def(
            "extract", [](PyNode& n) { return wrap(n.node().extract()); },
            "Detaches this node from its parent and returns a new handle on it, now a root.")
        .def(
            "append", [](PyNode& n, PyNode& other) { n.node().adopt(other.node()); },
            py::arg("node"), "Moves another node and its subtree to be the last child of this one.")
        .def(
            "sort",
            [](PyNode& n, py::object by, bool reverse) {
                orvalex::sort_key key;
                // Accepted forms are "tag", "content" and a two-item tuple such as ("attr", "id").
                // A list of the same two items raises ValueError, while a tuple whose attribute
                // name is not a str raises TypeError from utf8().
                if (PyUnicode_Check(by.ptr()) && utf8(by, "by") == "tag") {
                    key = orvalex::sort_key::by_tag();
                } else if (PyUnicode_Check(by.ptr()) && utf8(by, "by") == "content") {
                    key = orvalex::sort_key::by_content();
                } else if (PyTuple_Check(by.ptr()) && py::len(by) == 2 &&
                           PyUnicode_Check(py::tuple(by)[0].ptr()) &&
                           utf8(py::tuple(by)[0], "by") == "attr") {
                    key = orvalex::sort_key::by_attr(
                        std::string(utf8(py::tuple(by)[1], "attribute name")));
                } else {
                    throw py::value_error("by must be 'tag', 'content' or ('attr', name)");
                }
                // The component's flag says ascending, the Python argument says descending, hence
                // the negation.
                n.node().sort(key, !reverse);
            },
            py::arg("by") = "tag", py::arg("reverse") = false,
            "Sorts the children by 'tag', 'content' or ('attr', name).")
        .def(
            "set_bytes",
            [](PyNode& n, py::handle data, bool zip, py::handle password) {
                // v stays in scope until set_bytes() returns, which keeps the caller's buffer open
                // while the component reads from it.
                ByteView v = bytesOf(data, "data");
                n.node().set_bytes(v.data, v.size, {zip, passwordOf(password)});
            },
            py::arg("data"), py::arg("zip") = false, py::arg("password") = py::none(),
            "Stores bytes as base64 content: deflated first with zip=True, AES-encrypted with a "
            "password.")
        .def(
            "get_bytes",
            [](PyNode& n, bool zip, py::handle password) {
                return toBytes(n.node().get_bytes({zip, passwordOf(password)}));
            },
            py::arg("zip") = false, py::arg("password") = py::none(),
            "The bytes set_bytes() stored, undoing the steps named (the same zip and password).")
        .def(
            "convert",
            [](PyNode& n, py::handle charset) {
                std::string name(utf8(charset, "charset"));
                orvalex::Node& h = n.node();
                py::gil_scoped_release unlocked;
                h.convert(name);
            },
            py::arg("charset"),
            "Converts the whole document's text to the charset and declares it.")
        .def(
            "post",
            [](PyNode& n, py::handle url, py::handle param) {
                std::string u(utf8(url, "url"));
                orvalex::Node& h = n.node();
                std::optional<std::string> field;
                if (!param.is_none()) field = std::string(utf8(param, "param"));
                // The field name belongs to the node, not to the single call, so the old one is
                // saved and put back whether post() returns or throws. Without param, the name is
                // left alone and the node's current one is used.
                std::string previous = h.http_param_name();
                if (field) h.set_http_param_name(*field);
                // Declared outside the try block, because the wrapping needs the GIL and so has to
                // wait until that block has ended.
                std::optional<orvalex::Node> reply;
                try {
                    py::gil_scoped_release unlocked;
                    reply = h.post(u);
                } catch (...) {
                    // The GIL is already held again here: leaving the try block destroyed the
                    // guard that had released it.
                    if (field) h.set_http_param_name(previous);
                    throw;
                }
                if (field) h.set_http_param_name(previous);
                return wrap(std::move(*reply));
            },
            py::arg("url"), py::arg("param") = py::none(),
            "Posts the document as the form field `param` (default 'xml') and returns the reply "
            "parsed.")
        .def(
            "on_progress",
            [](PyNode& n, py::object callback) {
                if (callback.is_none()) {
                    // Called only for its checks: a closed node or a wrong thread has to raise
                    // here too, because disconnectAll() does not look.
                    n.node();
                    n.disconnectAll();
                    return callback;
                }
                if (!PyCallable_Check(callback.ptr()))
                    throw py::type_error("on_progress needs a callable or None");
                // The callable is held with the GIL: the sink may go on any call.
                struct Held {
                    py::object f;
                    ~Held() {
                        py::gil_scoped_acquire locked;
                        // The reference is dropped inside the body, while the GIL is held. Left to
                        // the member's own destructor, it would go after locked had already been
                        // destroyed.
                        f = py::object();
                    }
                };
                // Copies of the sink share this one object, so copying it, perhaps without the
                // GIL, does not touch a Python reference count.
                auto held = std::make_shared<Held>();
                held->f = callback;
                // The connection is stored in the PyNode and lasts until None is passed or the
                // handle is released. Each call adds one more callback and does not replace the
                // earlier ones.
                n.connect(n.node().on_progress([held](int percent) {
                    // The load functions run the parser with the GIL released, so the callback has
                    // to take it before it touches Python.
                    py::gil_scoped_acquire locked;
                    try {
                        held->f(percent);
                    } catch (py::error_already_set& e) {
                        // A Python exception must not travel through the component's parser. It is
                        // reported as unraisable, and the load carries on.
                        e.discard_as_unraisable("orvalex progress callback");
                    }
                }));
                return callback;
            },
            py::arg("callback"),
            "Calls callback(percent) as the parser reports progress while this object loads; "
            "None disconnects every callback. Returns the callback, so it serves as a decorator.")
        .def(
            "select",
            [](PyNode& n, py::handle xpath) {
                // The argument is converted first, so an expression that is not a str raises
                // TypeError before the node is touched.
                orvalex::bstr expression(utf8(xpath, "xpath"));
                auto second = xpathOf(n.node());
                orvalex::com_ptr<IOrvalexXmlNodeList> list;
                orvalex::detail::check(second->SelectNodes(expression.get(), list.out()));
                return listOf(list.get());
            },
            py::arg("xpath"),
            "The nodes the XPath 1.0 expression selects from this node, in document order: a "
            "Node for an element, the value (str) for an attribute, the text for a text node.")
        .def(
            "select_one",
            [](PyNode& n, py::handle xpath) {
                orvalex::bstr expression(utf8(xpath, "xpath"));
                auto second = xpathOf(n.node());
                orvalex::detail::variant first;
                orvalex::detail::check(second->SelectSingleNode(expression.get(), &first.v));
                // When nothing matches, an empty variant or a null object both come out as None.
                return fromXPathVariant(first.v);
            },
            py::arg("xpath"), "The first node select() would give, or None.")
        .def(
            "eval",
            [](PyNode& n, py::handle xpath) {
                orvalex::bstr expression(utf8(xpath, "xpath"));
                auto second = xpathOf(n.node());
                orvalex::detail::variant value;
                orvalex::detail::check(second->EvaluateXPath(expression.get(), &value.v));
                return fromXPathVariant(value.v);
            },
            py::arg("xpath"),
            "The value of the XPath 1.0 expression: float, str, bool, or a list as select() "
            "gives for a node-set.")
        .def("load", &loadFile, py::arg("path"),
             "Loads the XML file at path into this object, in place of its tree.")
        .def("loads", &loadText, py::arg("text"),
             "Parses str, or bytes as they are, into this object, in place of its tree.")
        .def("close", &PyNode::close, "Releases the handle; the node is unusable afterwards.")
        .def("__enter__",
             [](py::object self) {
                 // Called for its checks, so that a with statement on a closed node fails on entry
                 // and not somewhere inside the block.
                 self.cast<PyNode&>().node();
                 return self;
             })
        .def("__exit__", [](PyNode& n, py::args) { n.close(); })
        .def("__repr__",
             [](PyNode& n) {
                 // Tested first because node() raises for a closed handle, and a closed node
                 // should still print.
                 if (n.closed()) return std::string("<orvalex.Node closed>");
                 // The tag passes through Python's repr, which adds quotes and escapes: a tag book
                 // gives <orvalex.Node 'book'>.
                 return "<orvalex.Node " + py::repr(py::str(n.node().tag())).cast<std::string>() +
                        ">";
             })
        // The underscore methods the Python collections are built on.
        .def(
            "iter", [](PyNode& n) { return Walk(n.node()); },
            "Iterates over this node and every node below it, in document order (depth first).")
        .def("_num_children", [](PyNode& n) { return n.node().child_count(); })
        .def("_child",
             [](PyNode& n, py::handle index) {
                 orvalex::Node& h = n.node();
                 return wrap(h.child(indexOf(index, h.child_count(), "child")));
             })
        .def("_child_list",
             [](PyNode& n) {
                 // All at once: a Python iterator that ends by a C++ exception
                 // would pay for an unwinding per node.
                 IOrvalexXml* p = n.node().get();
                 // The count is taken once and fixes the list's length; the loop then fills every
                 // slot by index, each slot taking over one reference.
                 const size_t count = n.node().child_count();
                 py::list out(count);
                 for (size_t i = 0; i < count; ++i) {
                     IOrvalexXml* child = nullptr;
                     orvalex::detail::check(p->GetChild(static_cast<LONG>(i), &child));
                     PyList_SET_ITEM(out.ptr(), i,
                                     wrap(orvalex::Node::attach(child)).release().ptr());
                 }
                 return out;
             })
        .def("_find", [](PyNode& n, py::object tag, py::object content, py::object attr,
                         py::object value) { return Search(n.node(), tag, content, attr, value); })
        .def("_num_attrs", [](PyNode& n) { return n.node().attrs().size(); })
        .def("_attr_at", [](PyNode& n, size_t i) { return n.node().attrs()[i]; })
        .def("_attr_get",
             [](PyNode& n, py::handle name) { return n.node().attr(utf8(name, "attribute name")); })
        .def("_attr_set",
             [](PyNode& n, py::handle name, py::handle value) {
                 orvalex::Node& h = n.node();
                 const std::string_view k = utf8(name, "attribute name");
                 const std::string_view v = utf8(value, "attribute value");
                 // The name is tested before anything is changed, so a refused name leaves the
                 // attributes as they were.
                 if (k.empty() || k.find_first_of(" \t\r\n") != std::string_view::npos)
                     throw py::value_error("attribute names cannot be empty or hold blanks");
                 if (!h.attr(k)) {
                     h.add_attr(k, v);
                     return;
                 }
                 // A mapping keeps a key where it is: rebuild the list in order
                 // (UpdateAttribute would move it to the end).
                 std::vector<std::pair<std::string, std::string>> all;
                 // The pairs are copied into strings of their own, because the next step clears
                 // the list they come from.
                 for (auto pair : h.attrs()) all.push_back(std::move(pair));
                 h.clear_attrs();
                 bool replaced = false;
                 for (auto& [name_, value_] : all) {
                     if (name_ == k) {
                         // If the name occurs more than once, the first occurrence takes the new
                         // value and the later ones are dropped. Setting a to 9 in a=1, b=2, a=3
                         // gives a=9, b=2.
                         if (replaced) continue;
                         replaced = true;
                         h.add_attr(name_, v);
                     } else {
                         h.add_attr(name_, value_);
                     }
                 }
             })
        .def("_attr_del",
             [](PyNode& n, py::handle name) {
                 orvalex::Node& h = n.node();
                 const std::string_view k = utf8(name, "attribute name");
                 // A missing name is reported as False and not as an exception, so the Python side
                 // can decide what that means.
                 if (!h.attr(k)) return false;
                 h.remove_attr(k);
                 return true;
             })
        .def("_attr_clear", [](PyNode& n) { n.node().clear_attrs(); })
        .def("_interface",
             [](PyNode& n) { return reinterpret_cast<std::uintptr_t>(n.node().get()); });

    m.def(
        "load",
        [](py::object path, py::object on_progress) {
            // The node is wrapped before the load, so if the load throws, the Python object goes
            // and takes the handle with it.
            py::object n = wrap(create());
            // Connected before parsing starts, or the callback would miss the load. Going through
            // the Python method reuses its test that the object is callable.
            if (!on_progress.is_none()) n.attr("on_progress")(on_progress);
            loadFile(n.cast<PyNode&>(), path);
            return n;
        },
        py::arg("path"), py::arg("on_progress") = py::none(),
        "Loads the XML file at path and returns its root node; on_progress(percent) follows the "
        "parse.");
    m.def(
        "loads",
        [](py::handle text, py::object on_progress) {
            py::object n = wrap(create());
            if (!on_progress.is_none()) n.attr("on_progress")(on_progress);
            // loadText chooses between text and raw bytes by the argument's type, so both kinds of
            // input share this entry point.
            loadText(n.cast<PyNode&>(), text);
            return n;
        },
        py::arg("text"), py::arg("on_progress") = py::none(),
        "Parses XML from str, or from bytes as they are (any encoding), and returns the root "
        "node.");
}

}  // namespace binding
