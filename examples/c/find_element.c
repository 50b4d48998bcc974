/* find_element: loads an XML document, finds the first element with a given
   tag anywhere in it, and prints that element.

       find_element FILE TAG

   A plain C client of the OrvalexXml component: it creates the node object
   by its ProgID and calls it through the C form of OrvalexXml.h, the call
   macros IOrvalexXml_Member(object, ...). The component must be registered,
   as the Debian package does for every user ("regsvr LIBRARY" registers it
   for yourself). Build it with the Makefile (pkg-config) or CMakeLists.txt
   (find_package) beside this file. */
#include <OrvalexXml.h>
#include <stdio.h>
#include <stdlib.h>

/* A BSTR holding UTF-8 text (the platform's strings are UTF-16). */
static BSTR bstrFromUtf8(const char* text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
    BSTR out = units > 0 ? SysAllocStringLen(NULL, (UINT)(units - 1)) : NULL;
    if (out) MultiByteToWideChar(CP_UTF8, 0, text, -1, out, units);
    return out;
}

/* Writes a BSTR to standard output as UTF-8. */
static void printBstr(BSTR text) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, (int)SysStringLen(text), NULL, 0, NULL, NULL);
    char* out = bytes > 0 ? malloc((size_t)bytes) : NULL;
    if (out) {
        WideCharToMultiByte(CP_UTF8, 0, text, (int)SysStringLen(text), out, bytes, NULL, NULL);
        fwrite(out, 1, (size_t)bytes, stdout);
        free(out);
    }
}

/* The node's activity log, which says why a call failed. */
static void printLog(IOrvalexXml* node) {
    BSTR log = NULL;
    if (SUCCEEDED(IOrvalexXml_get_ErrorLogText(node, &log)) && log) {
        printBstr(log);
        SysFreeString(log);
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: find_element FILE TAG\n");
        return 2;
    }
    CoInitialize(NULL);
    int status = 1;
    CLSID clsid;
    IOrvalexXml* root = NULL;
    HRESULT hr = CLSIDFromProgID(OLESTR("OrvalexXml.OrvalexXml"), &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IOrvalexXml, (void**)&root);
    if (FAILED(hr)) {
        /* CLSIDFromProgID gives CO_E_CLASSSTRING for a ProgID nobody
           registered, CoCreateInstance REGDB_E_CLASSNOTREG for a class. */
        const int unregistered = hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG;
        fprintf(stderr, "find_element: cannot create OrvalexXml.OrvalexXml (0x%08X)%s\n",
                (unsigned)hr,
                unregistered ? ": the component is not registered, see regsvr(1)" : "");
        CoUninitialize();
        return 1;
    }

    BSTR file = bstrFromUtf8(argv[1]);
    BSTR tag = bstrFromUtf8(argv[2]);
    LONG loaded = 0;
    IOrvalexXml* found = NULL;
    if (FAILED(IOrvalexXml_LoadXmlFile(root, file, &loaded)) || !loaded) {
        fprintf(stderr, "find_element: cannot load %s\n", argv[1]);
        printLog(root);
    } else if (SUCCEEDED(IOrvalexXml_SearchForTag(root, NULL, tag, &found)) && found) {
        BSTR xml = NULL;
        if (SUCCEEDED(IOrvalexXml_GetXml(found, &xml))) {
            printBstr(xml);
            SysFreeString(xml);
            status = 0;
        }
        IOrvalexXml_Release(found);
    } else {
        fprintf(stderr, "find_element: %s has no <%s> element\n", argv[1], argv[2]);
    }
    SysFreeString(file);
    SysFreeString(tag);
    IOrvalexXml_Release(root);
    CoUninitialize();
    return status;
}
