// The smallest client: create a node object by its ProgID, load a document,
// find an element and print its content.
#include <OrvalexXml.h>
#include <oleauto.h>

#include <OrvalexXml_i.c>  // the identifiers (IID_IOrvalexXml, ...), in one file of the program
#include <cstdio>

int main() {
    CoInitialize(nullptr);
    CLSID clsid;
    IOrvalexXml* doc = nullptr;
    if (FAILED(CLSIDFromProgID(u"OrvalexXml.OrvalexXml", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                                reinterpret_cast<void**>(&doc)))) {
        std::fprintf(stderr, "OrvalexXml is not registered\n");
        return 1;
    }
    BSTR xml = SysAllocString(u"<greeting><to>world</to></greeting>");
    BSTR tag = SysAllocString(u"to");
    LONG ok = 0;
    IOrvalexXml* to = nullptr;
    BSTR content = nullptr;
    if (doc->LoadXml(xml, &ok) == S_OK && doc->FindChild(tag, &to) == S_OK && to &&
        to->get_Content(&content) == S_OK) {
        char text[256] = {};
        WideCharToMultiByte(CP_UTF8, 0, content, -1, text, sizeof text, nullptr, nullptr);
        std::printf("hello, %s\n", text);
    }
    SysFreeString(content);
    SysFreeString(tag);
    SysFreeString(xml);
    if (to) to->Release();
    doc->Release();
    CoUninitialize();
    return ok ? 0 : 1;
}
