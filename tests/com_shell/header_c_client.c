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

/* The C forms of IOrvalexXml2, IOrvalexXmlNodeList and IEnumVARIANT: the
   node object is asked for IOrvalexXml2, an inherited member is called
   through its vtable, a selection is read item by item (Item, ItemName,
   ItemBytes) and through its enumerator, and a value, a single node and a
   syntax error are evaluated. Returns 0 and "xtag=... count=... names=...
   value=... attrbytes=... elementbytes=... enumerated=... elements=...
   number=... single=... syntax=... left=...", or the failing step's number. */
int headerCXPathClientRun(char* report, size_t size) {
    CLSID clsid;
    IOrvalexXml* root = NULL;
    IOrvalexXml2* second = NULL;
    IOrvalexXmlNodeList* list = NULL;
    if (CLSIDFromProgID(OLESTR("OrvalexXml.OrvalexXml"), &clsid) != S_OK) return 1;
    if (CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IOrvalexXml, (void**)&root) !=
        S_OK)
        return 2;
    LONG loaded = 0;
    BSTR text = SysAllocString(
        OLESTR("<shop><item sku=\"a1\">pen</item><item sku=\"b2\">ink</item></shop>"));
    HRESULT hr = IOrvalexXml_LoadXml(root, text, &loaded);
    SysFreeString(text);
    if (hr != S_OK || !loaded) return 3;
    if (IOrvalexXml_QueryInterface(root, &IID_IOrvalexXml2, (void**)&second) != S_OK) return 4;

    char tag[32] = "", names[64] = "", value[32] = "", single[32] = "";
    BSTR b = NULL;
    IOrvalexXml2_get_Tag(second, &b);
    takeAscii(b, tag, sizeof tag);

    BSTR expression = SysAllocString(OLESTR("//item/@sku | //item"));
    hr = IOrvalexXml2_SelectNodes(second, expression, &list);
    SysFreeString(expression);
    if (hr != S_OK || !list) return 5;
    LONG count = 0;
    IOrvalexXmlNodeList_get_Count(list, &count);
    for (LONG i = 0; i < count; ++i) {
        char name[16] = "";
        b = NULL;
        if (IOrvalexXmlNodeList_ItemName(list, i, &b) != S_OK) return 6;
        takeAscii(b, name, sizeof name);
        if (i > 0) strncat(names, ",", sizeof names - strlen(names) - 1);
        strncat(names, name, sizeof names - strlen(names) - 1);
    }
    VARIANT item;
    VariantInit(&item);
    if (IOrvalexXmlNodeList_Item(list, 1, &item) != S_OK || V_VT(&item) != VT_BSTR) return 7;
    takeAscii(V_BSTR(&item), value, sizeof value);

    /* ItemBytes: a byte array; an attribute as name="value", an element as written. */
    char attrBytes[32] = "";
    int elementBytes = 0;
    for (LONG i = 2; i <= 3; ++i) {
        VARIANT bytes;
        VariantInit(&bytes);
        void* data = NULL;
        if (IOrvalexXmlNodeList_ItemBytes(list, i, &bytes) != S_OK ||
            V_VT(&bytes) != (VT_ARRAY | VT_UI1) || SafeArrayAccessData(V_ARRAY(&bytes), &data))
            return 8;
        const ULONG n = V_ARRAY(&bytes)->rgsabound[0].cElements;
        if (i == 3 && n < sizeof attrBytes) {
            memcpy(attrBytes, data, n);
            attrBytes[n] = 0;
        }
        static const char kItem[] = "<item sku=\"b2\">ink</item>\n";
        if (i == 2) elementBytes = n == sizeof kItem - 1 && memcmp(data, kItem, n) == 0;
        SafeArrayUnaccessData(V_ARRAY(&bytes));
        VariantClear(&bytes);
    }

    /* _NewEnum, as For Each uses it. */
    IUnknown* unknown = NULL;
    IEnumVARIANT* items = NULL;
    ULONG fetched = 0;
    int elements = 0;
    if (IOrvalexXmlNodeList_get__NewEnum(list, &unknown) != S_OK || !unknown) return 9;
    if (IUnknown_QueryInterface(unknown, &IID_IEnumVARIANT, (void**)&items) != S_OK) return 10;
    IUnknown_Release(unknown);
    VARIANT batch[8];
    if (FAILED(IEnumVARIANT_Next(items, 8, batch, &fetched))) return 11;
    for (ULONG i = 0; i < fetched; ++i) {
        elements += V_VT(&batch[i]) == VT_DISPATCH;
        VariantClear(&batch[i]);
    }
    IEnumVARIANT_Release(items);
    IOrvalexXmlNodeList_Release(list);

    VARIANT number;
    VariantInit(&number);
    expression = SysAllocString(OLESTR("count(//item) * 2"));
    hr = IOrvalexXml2_EvaluateXPath(second, expression, &number);
    SysFreeString(expression);
    if (hr != S_OK || V_VT(&number) != VT_R8) return 12;

    VARIANT found;
    VariantInit(&found);
    expression = SysAllocString(OLESTR("//item[2]"));
    hr = IOrvalexXml2_SelectSingleNode(second, expression, &found);
    SysFreeString(expression);
    if (hr != S_OK || V_VT(&found) != VT_DISPATCH) return 13;
    IOrvalexXml* node = NULL;
    if (IDispatch_QueryInterface(V_DISPATCH(&found), &IID_IOrvalexXml, (void**)&node) != S_OK)
        return 14;
    b = NULL;
    IOrvalexXml_get_Content(node, &b);
    takeAscii(b, single, sizeof single);
    IOrvalexXml_Release(node);
    VariantClear(&found);

    expression = SysAllocString(OLESTR("//item["));
    list = NULL;
    const HRESULT syntax = IOrvalexXml2_SelectNodes(second, expression, &list);
    SysFreeString(expression);
    if (list) IOrvalexXmlNodeList_Release(list);

    IOrvalexXml2_Release(second);
    const ULONG left = IOrvalexXml_Release(root);
    snprintf(report, size,
             "xtag=%s count=%d names=%s value=%s attrbytes=%s elementbytes=%d enumerated=%u "
             "elements=%d number=%g single=%s syntax=%08X left=%u",
             tag, (int)count, names, value, attrBytes, elementBytes, (unsigned)fetched, elements,
             V_R8(&number), single, (unsigned)syntax, (unsigned)left);
    return 0;
}
