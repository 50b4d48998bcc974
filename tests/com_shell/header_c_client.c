/* A client written in C against the component's own headers: OrvalexXml.h
   and the platform's, in their C form (lpVtbl and the call macros). It
   creates the node object by ProgID, calls members of IOrvalexXml, reaches
   IDispatch, the error object and the event connection point through
   QueryInterface, and reports what it saw. */
#include <OrvalexXml.h>
#include <olectl.h>
#include <stdio.h>
#include <string.h>

/* The low bytes of an ASCII BSTR, freeing it. */
static void takeAscii(BSTR b, char* out, size_t size) {
    size_t n = b ? SysStringLen(b) : 0, i = 0;
    for (; i < n && i + 1 < size; ++i) out[i] = (char)b[i];
    out[i] = 0;
    SysFreeString(b);
}

/* Runs the client (the calling thread has initialised COM and the class is
   registered): 0 and "children=... tag=... dispid=... invoked=... failed=...
   described=... events=... xml=...", or the failing step's number. */
int headerCClientRun(char* report, size_t size) {
    CLSID clsid;
    IOrvalexXml* root = NULL;
    IOrvalexXml* child = NULL;
    IDispatch* dispatch = NULL;
    IConnectionPointContainer* container = NULL;
    IConnectionPoint* point = NULL;
    IErrorInfo* info = NULL;
    if (CLSIDFromProgID(OLESTR("OrvalexXml.OrvalexXml"), &clsid) != S_OK) return 1;
    if (CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IOrvalexXml, (void**)&root) !=
        S_OK)
        return 2;

    LONG loaded = 0, children = 0;
    BSTR text = SysAllocString(OLESTR("<root><a>1</a><b x=\"y\">2</b></root>"));
    HRESULT hr = IOrvalexXml_LoadXml(root, text, &loaded);
    SysFreeString(text);
    if (hr != S_OK || !loaded) return 3;
    IOrvalexXml_get_NumChildren(root, &children);
    if (IOrvalexXml_GetChild(root, 1, &child) != S_OK || !child) return 4;
    char tag[32] = "", xml[256] = "";
    BSTR b = NULL;
    IOrvalexXml_get_Tag(child, &b);
    takeAscii(b, tag, sizeof tag);
    BSTR content = SysAllocString(OLESTR("from C"));
    IOrvalexXml_put_Content(child, content);
    SysFreeString(content);
    IOrvalexXml_Release(child);
    b = NULL;
    IOrvalexXml_GetXml(root, &b);
    takeAscii(b, xml, sizeof xml);

    /* Late binding: NumChildren by name, then read through Invoke. */
    DISPID dispid = 0;
    LONG invoked = -1;
    if (IOrvalexXml_QueryInterface(root, &IID_IDispatch, (void**)&dispatch) != S_OK) return 5;
    LPOLESTR names[1] = {(LPOLESTR)OLESTR("NumChildren")};
    if (IDispatch_GetIDsOfNames(dispatch, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid) !=
        S_OK)
        return 6;
    DISPPARAMS none = {NULL, NULL, 0, 0};
    VARIANT result;
    VariantInit(&result);
    if (IDispatch_Invoke(dispatch, dispid, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                         &none, &result, NULL, NULL) != S_OK)
        return 7;
    if (V_VT(&result) == VT_I4) invoked = V_I4(&result);
    VariantClear(&result);
    IDispatch_Release(dispatch);

    /* A failed call leaves its error object for the thread. */
    BSTR name = NULL;
    const HRESULT failed = IOrvalexXml_GetAttributeName(root, 5, &name);
    int described = 0;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = NULL;
        IErrorInfo_GetDescription(info, &description);
        described = description && SysStringLen(description) > 0;
        SysFreeString(description);
        IErrorInfo_Release(info);
    }

    /* The event interface's connection point. */
    int events = 0;
    if (IOrvalexXml_QueryInterface(root, &IID_IConnectionPointContainer, (void**)&container) ==
        S_OK) {
        if (IConnectionPointContainer_FindConnectionPoint(container, &DIID__IOrvalexXmlEvents,
                                                          &point) == S_OK) {
            IID iid;
            events = IConnectionPoint_GetConnectionInterface(point, &iid) == S_OK &&
                     IsEqualIID(&iid, &DIID__IOrvalexXmlEvents);
            IConnectionPoint_Release(point);
        }
        IConnectionPointContainer_Release(container);
    }
    const ULONG left = IOrvalexXml_Release(root);

    snprintf(report, size,
             "children=%d tag=%s dispid=%d invoked=%d failed=%08X described=%d events=%d "
             "left=%u xml=%s",
             (int)children, tag, (int)dispid, (int)invoked, (unsigned)failed, described, events,
             (unsigned)left, xml);
    return 0;
}
