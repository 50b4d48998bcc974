// The C++ client of the README: creates a node object by ProgID, loads a
// document, finds an element and prints it.
#include <OrvalexXml.h>

#include <cstdio>

int main() {
    CoInitialize(nullptr);
    CLSID clsid;
    IOrvalexXml *root = nullptr, *book = nullptr;
    if (FAILED(CLSIDFromProgID(OLESTR("OrvalexXml.OrvalexXml"), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                                reinterpret_cast<void**>(&root))))
        return 1;
    LONG loaded = 0;
    BSTR xml = SysAllocString(OLESTR("<shelf><book id=\"7\">Dune</book></shelf>"));
    BSTR tag = SysAllocString(OLESTR("book"));
    root->LoadXml(xml, &loaded);
    root->SearchForTag(nullptr, tag, &book);
    BSTR found = nullptr;
    book->GetXml(&found);
    char text[256];
    WideCharToMultiByte(CP_UTF8, 0, found, -1, text, sizeof text, nullptr, nullptr);
    std::printf("%s", text);
    SysFreeString(found), SysFreeString(tag), SysFreeString(xml);
    book->Release(), root->Release();
    CoUninitialize();
}
