// Late binding: orvalex.Dispatch(progid) gives an object whose attributes are
// resolved by name through IDispatch::GetIDsOfNames (any letter case) and
// called with IDispatch::Invoke, as a script host drives the component.
// Whether a name is a property or a method comes from the object's type
// information; Python values become VARIANTs and results come back as
// Python values.
#include <map>
#include <unordered_map>

#include "binding.h"

namespace binding {
namespace {

// Reported as the error source for failures this wrapper detects or words itself; when Invoke
// fills in exception information, the component's own source string is used instead.
constexpr const char* kSource = "orvalex";

// What the type information says of one member.
struct MemberKind {
    bool getter = false;    // a property read without arguments
    bool setter = false;    // a property put
    bool function = false;  // a method
};
using KindTable = std::unordered_map<DISPID, MemberKind>;

// The member kinds of an object's type, read once per type.
std::shared_ptr<const KindTable> kindsOf(IDispatch* d) {
    // Keyed by the 16 raw bytes of the type's GUID, so wrappers of the same type share one table.
    // The shared_ptr lets each DispatchObject hold the table without copying it.
    static std::map<std::string, std::shared_ptr<const KindTable>> cache;
    auto table = std::make_shared<KindTable>();
    UINT count = 0;
    orvalex::com_ptr<ITypeInfo> info;
    if (d->GetTypeInfoCount(&count) != S_OK || count == 0 ||
        d->GetTypeInfo(0, 0, info.out()) != S_OK || !info)
        return table;
    TYPEATTR* attr = nullptr;
    if (info->GetTypeAttr(&attr) != S_OK || !attr) return table;
    // The GUID and the function count are copied out here because attr must not be read after
    // ReleaseTypeAttr.
    const std::string key(reinterpret_cast<const char*>(&attr->guid), sizeof attr->guid);
    const WORD funcs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    for (UINT i = 0; i < funcs; ++i) {
        FUNCDESC* f = nullptr;
        if (info->GetFuncDesc(i, &f) != S_OK || !f) continue;
        // A property's get and put have separate descriptions under one memid, so operator[]
        // merges their flags into a single entry.
        MemberKind& k = (*table)[f->memid];
        // Counts the arguments a caller has to pass, leaving out the return value. A property get
        // described with just its retval parameter gives 0 and counts as a getter; one that also
        // takes an index gives 1 and counts as a function, since reading it needs a call.
        int inputs = 0;
        for (SHORT p = 0; p < f->cParams; ++p)
            if (!(f->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) ++inputs;
        if (f->invkind == INVOKE_PROPERTYGET && inputs == 0) k.getter = true;
        if (f->invkind == INVOKE_PROPERTYPUT || f->invkind == INVOKE_PROPERTYPUTREF)
            k.setter = true;
        if (f->invkind == INVOKE_FUNC || (f->invkind == INVOKE_PROPERTYGET && inputs > 0))
            k.function = true;
        info->ReleaseFuncDesc(f);
    }
    cache[key] = table;
    return table;
}

// orvalex.ByRef(value): an argument passed by reference; the call returns
// (result, value after the call, ...).
struct ByRef {
    py::object value;
};

class DispatchObject;
py::object fromVariant(const VARIANT& v);

using Variant = orvalex::detail::variant;

class DispatchObject {
  public:
    // The table is read through m_d and not d, which has been moved from by then. This relies on
    // m_d being declared before m_kinds, because members are initialised in declaration order. The
    // pointer must not be null, as kindsOf calls through it at once.
    DispatchObject(orvalex::com_ptr<IDispatch> d, std::string name)
        : m_d(std::move(d)), m_name(std::move(name)), m_kinds(kindsOf(m_d.get())) {}
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;
    // Python may drop the last reference on a thread other than the owner, so the Release is
    // handed to releaseOnOwner. The pointer is detached first and captured raw: the callback can
    // then run after this object is gone, and the reference is released just once.
    ~DispatchObject() {
        if (!m_d) return;
        IDispatch* p = m_d.detach();
        releaseOnOwner(m_stamp.owner, [p] { p->Release(); });
    }

    // Gate for calls on the COM object: idOf, invoke, iterate and close come through here, so each
    // first runs the releases left for this thread and then checks for a closed object and for the
    // wrong thread. The returned pointer is borrowed and stays owned by m_d.
    IDispatch* get() {
        runDeferredReleases();
        if (!m_d) throw py::value_error("operation on a closed dispatch object");
        if (m_stamp.owner != orvalex::detail::thread_stamp::current())
            raiseComError(orvalex::detail::wrong_thread,
                          "object used on a thread other than the one that created it", kSource);
        return m_d.get();
    }
    const std::string& name() const { return m_name; }

    // An unknown name becomes AttributeError, which is what Python's hasattr and getattr with a
    // default expect; other failures become ComError.
    DISPID idOf(const std::string& member) {
        orvalex::bstr n(member);
        OLECHAR* names[1] = {n.get()};
        DISPID id = DISPID_UNKNOWN;
        const HRESULT hr = get()->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
        if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
            throw py::attribute_error("'" + m_name + "' object has no attribute '" + member + "'");
        if (FAILED(hr)) raiseComError(hr, "GetIDsOfNames failed for '" + member + "'", kSource);
        return id;
    }
    // For an id that is not in the table, getattr hands back a BoundMember. Calling that with no
    // arguments can still read a property, because BoundMember::call passes the property-get flag
    // along with the method flag.
    MemberKind kindOf(DISPID id) const {
        auto it = m_kinds->find(id);
        if (it != m_kinds->end()) return it->second;
        MemberKind unknown;  // no type information: a callable that also reads
        unknown.function = true;
        return unknown;
    }

    py::object invoke(DISPID id, const std::string& member, WORD flags, py::args args);

    py::object getattr(const std::string& member);
    py::object iterate();
    // The new value travels as the one argument of a property put; invoke names it
    // DISPID_PROPERTYPUT. An object value also goes as a plain put, not as a put by reference.
    void setattr(const std::string& member, py::object value) {
        const DISPID id = idOf(member);
        py::tuple args = py::make_tuple(value);
        invoke(id, member, DISPATCH_PROPERTYPUT, args);
    }
    // Closing twice is harmless. The call to get() is made for its thread check: on the wrong
    // thread it raises before the reference is dropped, and the object stays open.
    void close() {
        if (!m_d) return;
        get();
        m_d.reset();
    }

  private:
    orvalex::com_ptr<IDispatch> m_d;
    std::string m_name;
    std::shared_ptr<const KindTable> m_kinds;
    orvalex::detail::thread_stamp m_stamp;
};

// A member bound to its object: calling it invokes the member as a method.
struct BoundMember {
    // Holding the Python object keeps the wrapper alive while the member is stored somewhere. The
    // closed and thread checks are made at call time, so a member saved before _close raises
    // ValueError when called afterwards.
    py::object owner;  // the DispatchObject
    DISPID id;
    std::string name;
    py::object call(py::args args) {
        // As script hosts call: a method, or a property read with arguments.
        return owner.cast<DispatchObject&>().invoke(id, name,
                                                    DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }
};

IDispatch* dispatchOf(py::handle value);

// A Python value as a VARIANT (owning what it points to).
void toVariant(py::handle value, VARIANT& out) {
    VariantInit(&out);
    PyObject* o = value.ptr();
    if (o == Py_None) {
        out.vt = VT_EMPTY;
    } else if (PyBool_Check(o)) {
        out.vt = VT_BOOL;
        out.boolVal = o == Py_True ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (PyLong_Check(o)) {
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(o, &overflow);
        // Python ints have no size limit, so the value is checked twice: overflow reports what
        // does not fit in a long long, and the comparisons catch the rest. 2147483647 passes and
        // 2147483648 raises ValueError rather than being cut short.
        if (overflow || n < INT32_MIN || n > INT32_MAX)
            throw py::value_error("int out of the range of a COM long (32 bits): " +
                                  py::repr(value).cast<std::string>());
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(n);
    } else if (PyFloat_Check(o)) {
        out.vt = VT_R8;
        out.dblVal = PyFloat_AsDouble(o);
    } else if (PyUnicode_Check(o)) {
        orvalex::bstr b(utf8(value, "argument"));
        out.vt = VT_BSTR;
        // detach passes ownership of the string to the VARIANT, whose clearing frees it; otherwise
        // b would free it at the end of this block.
        out.bstrVal = b.detach();
    } else if (PyBytes_Check(o) || PyByteArray_Check(o) || PyMemoryView_Check(o)) {
        py::buffer_info info = py::reinterpret_borrow<py::buffer>(value).request();
        const size_t size = static_cast<size_t>(info.size * info.itemsize);
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
        if (!array) throw std::bad_alloc();
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        // An empty buffer may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (size) std::memcpy(data, info.ptr, size);
        SafeArrayUnaccessData(array);
        out.vt = VT_ARRAY | VT_UI1;
        out.parray = array;
    } else if (IDispatch* d = dispatchOf(value)) {
        // dispatchOf returns a borrowed pointer, while clearing the VARIANT calls Release, so the
        // VARIANT needs a reference of its own.
        d->AddRef();
        out.vt = VT_DISPATCH;
        out.pdispVal = d;
    } else {
        throw py::type_error(std::string("cannot pass a ") + Py_TYPE(o)->tp_name +
                             " to a COM member");
    }
}

// Leaves the VARIANT as it was; the caller still owns and clears it. Strings and bytes are copied
// into Python objects, and an interface result takes a reference of its own through
// QueryInterface.
py::object fromVariant(const VARIANT& in) {
    const VARIANT* v = &in;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    switch (v->vt) {
        case VT_EMPTY:
        case VT_NULL:
            return py::none();
        case VT_BOOL:
            return py::bool_(v->boolVal != VARIANT_FALSE);
        case VT_I1:
            return py::int_(static_cast<int>(v->cVal));
        case VT_UI1:
            return py::int_(static_cast<int>(v->bVal));
        case VT_I2:
            return py::int_(v->iVal);
        case VT_UI2:
            return py::int_(v->uiVal);
        case VT_I4:
        case VT_INT:
            return py::int_(v->lVal);
        case VT_UI4:
        case VT_UINT:
            return py::int_(v->ulVal);
        case VT_I8:
            return py::int_(v->llVal);
        case VT_UI8:
            return py::int_(v->ullVal);
        case VT_R4:
            return py::float_(v->fltVal);
        case VT_R8:
            return py::float_(v->dblVal);
        case VT_ERROR:
            // Shown unsigned, so that 0x80020004 reads as 2147614724 and not as a negative number.
            return py::int_(static_cast<std::uint32_t>(v->scode));
        // A null BSTR is a valid empty string in COM. The length comes from SysStringLen, not from
        // a terminator, so embedded null characters are kept.
        case VT_BSTR:
            return py::str(orvalex::detail::utf16_to_utf8(
                reinterpret_cast<const char16_t*>(v->bstrVal ? v->bstrVal : u""),
                v->bstrVal ? SysStringLen(v->bstrVal) : 0));
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // punkVal and pdispVal share storage in the VARIANT, and IDispatch derives from
            // IUnknown, so one path serves both types. A null pointer becomes None.
            if (!v->punkVal) return py::none();
            orvalex::com_ptr<IDispatch> d;
            v->punkVal->QueryInterface(orvalex::detail::iid_dispatch, d.out_void());
            if (!d) throw py::type_error("a COM result without IDispatch");
            return py::cast(new DispatchObject(std::move(d), "OrvalexXml.OrvalexXml"),
                            py::return_value_policy::take_ownership);
        }
        case VT_ARRAY | VT_UI1: {
            const std::vector<std::uint8_t> bytes = orvalex::detail::variant_bytes(*v);
            return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        default:
            break;
    }
    if (v->vt & VT_BYREF) {
        // A reference to a plain value: read it through a by-value copy.
        Variant copy;
        // Clearing the flag leaves the type referred to: VT_BYREF | VT_BSTR gives VT_BSTR. The
        // copy then has no VT_BYREF, so the recursive call ends in the switch or in the TypeError
        // below.
        VARTYPE base = v->vt & ~VT_BYREF;
        if (VariantChangeType(&copy.v, const_cast<VARIANT*>(v), 0, base) == S_OK)
            return fromVariant(copy.v);
    }
    throw py::type_error("a COM result of a type this module does not read (VARTYPE " +
                         std::to_string(v->vt) + ")");
}

// argErr indexes the reversed argument array, so it is turned back into a position counted from 1
// on the left: with 3 arguments, index 0 is argument 3 and index 2 is argument 1. An index of argc
// or more, such as the initial -1, names no argument. An empty result means there is no wording
// for this code.
std::string describeFailure(HRESULT hr, UINT argErr, size_t argc) {
    const std::string arg =
        argErr < argc ? " (argument " + std::to_string(argc - argErr) + ")" : "";
    switch (hr) {
        case DISP_E_BADPARAMCOUNT:
            return "wrong number of arguments";
        case DISP_E_TYPEMISMATCH:
            return "type mismatch" + arg;
        case DISP_E_PARAMNOTOPTIONAL:
            return "a required argument is missing";
        case DISP_E_MEMBERNOTFOUND:
            return "member not found (not a property, or read-only)";
        case DISP_E_OVERFLOW:
            return "value out of range" + arg;
        case DISP_E_BADVARTYPE:
            return "argument of a type COM does not know" + arg;
        default:
            return std::string();
    }
}

// Converts the arguments, calls the member, then turns a failure into ComError or the result into
// a Python value. The values and refs vectors own the converted arguments and free them on every
// way out, including exceptions.
py::object DispatchObject::invoke(DISPID id, const std::string& member, WORD flags, py::args args) {
    IDispatch* d = get();
    const size_t argc = args.size();
    // Arguments go right to left; ByRef ones point at a VARIANT of their own.
    std::vector<Variant> values(argc), refs(argc);
    std::vector<size_t> byRef;
    for (size_t i = 0; i < argc; ++i) {
        // For f(a, b, c) the slots are values[2] = a, values[1] = b and values[0] = c. refs keeps
        // the Python order instead, so the values after the call can be read back from left to
        // right.
        Variant& slot = values[argc - 1 - i];
        py::handle a = args[i];
        if (py::isinstance<ByRef>(a)) {
            toVariant(a.cast<ByRef&>().value, refs[i].v);
            slot.v.vt = VT_BYREF | VT_VARIANT;
            // The address stays valid through the call because refs got its full size at
            // construction and never grows.
            slot.v.pvarVal = &refs[i].v;
            byRef.push_back(i);
        } else {
            toVariant(a, slot.v);
        }
    }
    // Invoke wants a plain array of VARIANTs. These are bitwise copies that share strings, arrays
    // and interfaces with values, so they must not be cleared themselves, or the contents would be
    // freed twice.
    std::vector<VARIANT> raw(argc);
    for (size_t i = 0; i < argc; ++i) raw[i] = values[i].v;
    DISPPARAMS params{raw.empty() ? nullptr : raw.data(), nullptr, static_cast<UINT>(argc), 0};
    // COM requires the new value of a property put to be a named argument with this id. params
    // keeps the address of put, so the variable has to live until Invoke returns.
    DISPID put = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO info{};
    // Starts out of range, so that a failure which sets no index is not blamed on an argument.
    UINT argErr = static_cast<UINT>(-1);
    HRESULT hr;
    {
        // Other Python threads may run while the component works. No Python object may be touched
        // in this block; the arguments are already VARIANTs, and the result is converted after the
        // lock is held again.
        py::gil_scoped_release unlocked;
        hr = d->Invoke(id, IID_NULL, 0x409, flags, &params,
                       (flags & DISPATCH_PROPERTYPUT) ? nullptr : &result.v, &info, &argErr);
    }
    // The by-reference slots are the caller's VARIANTs: keep them out of the by-value cleanup.
    for (size_t i : byRef) VariantInit(&values[argc - 1 - i].v);
    if (hr == DISP_E_EXCEPTION) {
        // A component may put off filling in the strings until they are wanted, so this must run
        // before they are read.
        if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
        // The caller of Invoke has to free the three strings. Attaching them, the unused help file
        // included, frees them when raiseComError throws.
        orvalex::bstr description = orvalex::bstr::attach(info.bstrDescription);
        orvalex::bstr source = orvalex::bstr::attach(info.bstrSource);
        orvalex::bstr help = orvalex::bstr::attach(info.bstrHelpFile);
        const HRESULT code = info.scode ? info.scode : E_FAIL;
        raiseComError(code, description.str(), source.str(),
                      description.empty() ? member + " failed" : std::string());
    }
    if (FAILED(hr)) {
        std::string text = describeFailure(hr, argErr, argc);
        raiseComError(hr, text.empty() ? "" : member + ": " + text, kSource,
                      text.empty() ? member + " failed with HRESULT " +
                                         std::to_string(static_cast<std::uint32_t>(hr))
                                   : "");
    }
    // A property put passes no result pointer, so result is still VT_EMPTY here and the value is
    // None.
    py::object value = fromVariant(result.v);
    if (byRef.empty()) return value;
    py::list out;
    out.append(value);
    // With f(1, ByRef(2), ByRef(3)) the tuple holds the result, then the second argument's value,
    // then the third's.
    for (size_t i : byRef) out.append(fromVariant(refs[i].v));
    return py::tuple(out);
}

// IEnumVARIANT, the enumerator _NewEnum hands out.
constexpr IID kIidEnumVariant = {
    0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A collection's items through _NewEnum (DISPID_NEWENUM), as For Each takes them.
py::object DispatchObject::iterate() {
    Variant enumerator;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    HRESULT hr =
        get()->Invoke(DISPID_NEWENUM, IID_NULL, 0x409, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                      &none, &enumerator.v, nullptr, nullptr);
    orvalex::com_ptr<IEnumVARIANT> items;
    if (SUCCEEDED(hr) && (enumerator.v.vt == VT_UNKNOWN || enumerator.v.vt == VT_DISPATCH) &&
        enumerator.v.punkVal)
        hr = enumerator.v.punkVal->QueryInterface(kIidEnumVariant, items.out_void());
    if (FAILED(hr) || !items) throw py::type_error("'" + m_name + "' object is not iterable");
    py::list out;
    for (;;) {
        Variant item;
        ULONG fetched = 0;
        hr = items->Next(1, &item.v, &fetched);
        orvalex::detail::check(hr);
        // The end is told by the number of items fetched; Next reports it with S_FALSE, which is a
        // success code.
        if (fetched == 0) break;
        out.append(fromVariant(item.v));
    }
    return out.attr("__iter__")();
}

py::object DispatchObject::getattr(const std::string& member) {
    // Python and its libraries probe objects for such names, and answering here spares a COM
    // lookup. _NewEnum has a single underscore and still goes through.
    if (member.size() > 1 && member[0] == '_' && member[1] == '_')  // Python's own protocol names
        throw py::attribute_error(member);
    const DISPID id = idOf(member);
    const MemberKind k = kindOf(id);
    if (k.getter) return invoke(id, member, DISPATCH_PROPERTYGET, py::args());
    // The reference policy makes pybind11 find the Python object that already wraps this one, so
    // the member holds a counted reference to it and no second owner of the C++ object arises.
    return py::cast(BoundMember{py::cast(this, py::return_value_policy::reference), id, member});
}

// The IDispatch of a node or dispatch object passed as an argument, else null.
IDispatch* dispatchOf(py::handle value) {
    if (py::isinstance<DispatchObject>(value)) return value.cast<DispatchObject&>().get();
    // A DispatchObject must be handled before this line, since looking up _interface on it would
    // ask the COM object for that name. The class check then keeps an unrelated type with an
    // _interface attribute from having its number used as a pointer.
    py::object interfaceOf = py::getattr(value, "_interface", py::none());
    if (!interfaceOf.is_none() &&
        py::isinstance(value, py::module_::import("orvalex._native").attr("Node")))
        return reinterpret_cast<IOrvalexXml*>(interfaceOf().cast<std::uintptr_t>());
    return nullptr;
}

// The class identifiers of the two ProgIDs, for creation without registration.
const CLSID* knownClass(const std::string& progid) {
    std::string lower;
    for (char c : progid)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "orvalexxml.orvalexxml") return &orvalex::detail::clsid_node;
    if (lower == "orvalexxml.xmlfactory") return &orvalex::detail::clsid_factory;
    return nullptr;
}

py::object dispatch(py::handle what) {
    runDeferredReleases();
    if (IDispatch* d = dispatchOf(what)) {
        return py::cast(
            new DispatchObject(orvalex::com_ptr<IDispatch>::copy(d), "OrvalexXml.OrvalexXml"),
            py::return_value_policy::take_ownership);
    }
    const std::string progid(utf8(what, "progid"));
    // Has to come before CLSIDFromProgID and CoCreateInstance, which need COM initialised on this
    // thread.
    orvalex::detail::ensure_com();
    orvalex::com_ptr<IDispatch> d;
    CLSID clsid;
    orvalex::bstr name(progid);
    HRESULT hr = CLSIDFromProgID(name.get(), &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, orvalex::detail::iid_dispatch,
                              d.out_void());
    // hr comes from the ProgID lookup or, if that succeeded, from the creation. The last case is a
    // registration whose library file cannot be found. Other failures get no fallback and reach
    // the check below unchanged, so a registered component that fails to start is not hidden.
    const bool unregistered = hr == orvalex::detail::class_not_registered ||
                              hr == orvalex::detail::class_string ||
                              hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    if (unregistered) {
        const CLSID* known = knownClass(progid);
        if (!known)
            raiseComError(hr, "no class is registered for the ProgID '" + progid + "'", kSource);
        orvalex::com_ptr<IClassFactory> factory =
            orvalex::detail::library_factory(libraryPath(), *known);
        hr = factory->CreateInstance(nullptr, orvalex::detail::iid_dispatch, d.out_void());
    }
    orvalex::detail::check(hr);
    return py::cast(new DispatchObject(std::move(d), progid),
                    py::return_value_policy::take_ownership);
}

}  // namespace

void bindDispatch(py::module_& m) {
    py::class_<ByRef>(m, "ByRef", R"doc(
An argument passed by reference to a late-bound member: the call then returns
a tuple of its result and the value of every ByRef argument after the call.
)doc")
        .def(py::init([](py::object v) { return ByRef{std::move(v)}; }), py::arg("value"))
        .def_readwrite("value", &ByRef::value);

    py::class_<BoundMember>(m, "_BoundMember")
        .def("__call__", &BoundMember::call)
        .def("__repr__", [](const BoundMember& b) { return "<late-bound member " + b.name + ">"; });

    // Python calls __getattr__ only after normal lookup fails, so _close is found without asking
    // COM. __setattr__ has no such order: every assignment on the object goes to the component,
    // and no Python attributes can be stored on it.
    py::class_<DispatchObject>(m, "DispatchObject", R"doc(
A COM object driven by name, as a script host drives it: attributes are found
with IDispatch::GetIDsOfNames in any letter case and called with Invoke.
Properties read and write as attributes; methods are called. Arguments: str,
bytes/bytearray (byte arrays), int, bool, float, None, nodes and other dispatch
objects, ByRef(value). A member that fails raises ComError with the
description and source of the component's exception information.
)doc")
        .def("__getattr__", &DispatchObject::getattr)
        .def("__iter__", &DispatchObject::iterate)
        .def("__setattr__", &DispatchObject::setattr)
        .def("_close", &DispatchObject::close)
        .def("__repr__",
             [](DispatchObject& d) { return "<orvalex.DispatchObject " + d.name() + ">"; });

    m.def("Dispatch", &dispatch, py::arg("progid"), R"doc(
Creates the COM object of a ProgID ("OrvalexXml.OrvalexXml" or
"OrvalexXml.XmlFactory") and returns it late-bound (DispatchObject); creation
uses the component library itself when the class is not registered. Given a
Node, gives the same object late-bound.
)doc");
}

}  // namespace binding
