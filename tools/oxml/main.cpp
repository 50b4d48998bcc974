// oxml: the command-line face of the component. For now it demonstrates a
// node object: tag, content and attributes, one failing call, the error
// information it publishes, and the object's log as text and as XML.
#include <oleauto.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "com/c_orvalex_xml.h"
#include "text/string_buffer.h"

namespace {
void print(const char* label, BSTR text) {
    StringBuffer utf8(text);
    std::printf("%s%s\n", label, utf8.getString());
    SysFreeString(text);
}

BSTR bstr(const char* utf8) { return StringBuffer(utf8).toBstr(); }

int runDemo() {
    COrvalexXml* node = COrvalexXml::create();
    if (!node) {
        std::fprintf(stderr, "oxml: cannot create a node object\n");
        return 1;
    }
    BSTR tag = bstr("  order item ");
    BSTR content = bstr("two books\x01 and a pen");
    BSTR name = bstr("id");
    BSTR value = bstr("A-17");
    node->put_Tag(tag);
    node->put_Content(content);
    node->AddAttribute(name, value);
    SysFreeString(tag);
    SysFreeString(content);
    SysFreeString(name);
    SysFreeString(value);

    BSTR out = nullptr;
    node->get_Tag(&out);
    print("Tag:          ", out);
    node->get_Content(&out);
    print("Content:      ", out);
    node->GetAttributeName(0, &out);
    print("Attribute 0:  ", out);

    HRESULT hr = node->GetAttributeName(5, &out);
    std::printf("GetAttributeName(5) returned 0x%08X\n", static_cast<unsigned>(hr));
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR text = nullptr;
        info->GetSource(&text);
        print("Error source: ", text);
        info->GetDescription(&text);
        print("Error description:\n", text);
        info->Release();
    }
    node->get_ErrorLogText(&out);
    print("Log as text:\n", out);
    node->get_ErrorLogXml(&out);
    print("Log as XML:\n", out);
    node->Release();
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1 || std::strcmp(argv[1], "demo") == 0) return runDemo();
    std::fprintf(stderr, "usage: oxml [demo]\n");
    return 2;
}
