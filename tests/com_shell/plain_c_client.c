/* A client written in plain C, as one would be written against the binary
   layout of IOrvalexXml alone: it loads the library, asks its
   DllGetClassObject for the class factory, and calls every member through
   the vtable by slot number. It uses no header of the component or of the
   platform: the declarations below are the whole contract it relies on. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t HRESULT;
typedef uint16_t OLECHAR; /* UTF-16 code units */
typedef OLECHAR* BSTR;
typedef struct {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

/* The platform's services, by their Windows names. */
void* LoadLibraryA(const char* name);
intptr_t (*GetProcAddress(void* module, const char* name))(void);
int FreeLibrary(void* module);
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

/* The identifiers, as OrvalexXml_i.c and the platform define them. */
extern const GUID CLSID_OrvalexXml;
extern const GUID IID_IOrvalexXml;
extern const GUID IID_IClassFactory;

typedef HRESULT (*GetClassObjectFn)(const GUID* clsid, const GUID* iid, void** object);

/* Slots of IUnknown, IClassFactory and IOrvalexXml. */
enum {
    kRelease = 2,
    kCreateInstance = 3,
    kVersion = 7,
    kTag = 9,
    kPutContent = 12,
    kNumChildren = 13,
    kLoadXml = 18,
    kGetXml = 21,
    kGetAttrValue = 28,
    kGetChild = 33,
    kTreeId = 52
};

static void* slot(void* object, int index) {
    return (*(void***)object)[index];
}

static uint32_t release(void* object) {
    return ((uint32_t(*)(void*))slot(object, kRelease))(object);
}

static BSTR bstrOf(const char* ascii) {
    OLECHAR text[256];
    size_t i = 0;
    for (; ascii[i] && i < 255; ++i) text[i] = (OLECHAR)(unsigned char)ascii[i];
    text[i] = 0;
    return SysAllocString(text);
}

/* The low bytes of an ASCII BSTR, freeing it. */
static void takeAscii(BSTR b, char* out, size_t size) {
    size_t n = b ? SysStringLen(b) : 0, i = 0;
    for (; i < n && i + 1 < size; ++i) out[i] = (char)b[i];
    out[i] = 0;
    SysFreeString(b);
}

/* Runs the client against the library; 0 and a report of what it saw
   ("version=... children=... tag=... x=... sametree=... xml=..."), or the
   failing step's number. */
int plainCClientRun(const char* library, char* report, size_t size) {
    void* module = LoadLibraryA(library);
    if (!module) return 1;
    GetClassObjectFn getClassObject =
        (GetClassObjectFn)(void (*)(void))GetProcAddress(module, "DllGetClassObject");
    void* factory = NULL;
    void* root = NULL;
    void* child = NULL;
    int step = 0;
    if (!getClassObject || getClassObject(&CLSID_OrvalexXml, &IID_IClassFactory, &factory) != 0)
        step = 2;
    if (!step && ((HRESULT(*)(void*, void*, const GUID*, void**))slot(factory, kCreateInstance))(
                     factory, NULL, &IID_IOrvalexXml, &root) != 0)
        step = 3;

    char version[32] = "", tag[32] = "", x[32] = "", xml[512] = "";
    int32_t loaded = 0, children = -1, rootTree = 0, childTree = 1;
    if (!step) {
        BSTR text = bstrOf("<root><a>1</a><b x=\"y\">2</b></root>");
        HRESULT hr = ((HRESULT(*)(void*, BSTR, int32_t*))slot(root, kLoadXml))(root, text, &loaded);
        SysFreeString(text);
        if (hr != 0 || !loaded) step = 4;
    }
    if (!step) {
        BSTR b = NULL;
        ((HRESULT(*)(void*, BSTR*))slot(root, kVersion))(root, &b);
        takeAscii(b, version, sizeof version);
        ((HRESULT(*)(void*, int32_t*))slot(root, kNumChildren))(root, &children);
        if (((HRESULT(*)(void*, int32_t, void**))slot(root, kGetChild))(root, 1, &child) != 0 ||
            !child)
            step = 5;
    }
    if (!step) {
        BSTR b = NULL;
        ((HRESULT(*)(void*, BSTR*))slot(child, kTag))(child, &b);
        takeAscii(b, tag, sizeof tag);
        BSTR name = bstrOf("x");
        b = NULL;
        ((HRESULT(*)(void*, BSTR, BSTR*))slot(child, kGetAttrValue))(child, name, &b);
        SysFreeString(name);
        takeAscii(b, x, sizeof x);
        ((HRESULT(*)(void*, int32_t*))slot(root, kTreeId))(root, &rootTree);
        ((HRESULT(*)(void*, int32_t*))slot(child, kTreeId))(child, &childTree);
        BSTR content = bstrOf("changed");
        if (((HRESULT(*)(void*, BSTR))slot(child, kPutContent))(child, content) != 0) step = 6;
        SysFreeString(content);
    }
    if (!step) {
        BSTR b = NULL;
        if (((HRESULT(*)(void*, BSTR*))slot(root, kGetXml))(root, &b) != 0) step = 7;
        takeAscii(b, xml, sizeof xml);
    }
    if (!step) {
        snprintf(report, size, "version=%s children=%d tag=%s x=%s sametree=%d xml=%s", version,
                 (int)children, tag, x, rootTree == childTree, xml);
    }
    if (child) release(child);
    if (root) release(root);
    if (factory) release(factory);
    FreeLibrary(module);
    return step;
}
