// The smallest Windows client: create the node object, load a document, print
// a child's content. Built by the Windows test stage with MinGW-w64 and run
// under Wine.
// clang-format off
#include <windows.h>        // first: on Windows OrvalexXml.h builds on it
#include <OrvalexXml.h>
#include <OrvalexXml_i.c>   // the identifiers, in one file of the program
// clang-format on
#include <cstdio>

int main() {
    CoInitialize(nullptr);
    IOrvalexXml* doc = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_OrvalexXml, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                                   reinterpret_cast<void**>(&doc)))) {
        BSTR xml = SysAllocString(L"<greeting><to>world</to></greeting>");
        LONG ok = 0;
        doc->LoadXml(xml, &ok);
        IOrvalexXml* to = nullptr;
        BSTR content = nullptr;
        if (SUCCEEDED(doc->GetChild(0, &to)) && SUCCEEDED(to->get_Content(&content)))
            wprintf(L"hello, %ls\n", content);
        SysFreeString(content);
        SysFreeString(xml);
        if (to) to->Release();
        doc->Release();
    }
    CoUninitialize();
}
