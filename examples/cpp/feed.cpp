// Reads a news feed with the raw interface: loads the file, lists its items,
// finds the "howto" items, then stores the feed file itself as compressed
// binary content in a new document, saves that, loads it back and restores
// the bytes.
//
//   example_feed DATA_DIR      (DATA_DIR holds feed.xml; writes archive.xml in the current
//   directory)
#include <OrvalexXml.h>
#include <oleauto.h>

#include <OrvalexXml_i.c>  // the identifiers, compiled into this one file
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A BSTR from UTF-8 text, freed at scope end.
class Str {
  public:
    explicit Str(const std::string& utf8) {
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
        m_b = SysAllocStringLen(nullptr, n - 1);
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, m_b, n);
    }
    Str(const Str&) = delete;
    ~Str() { SysFreeString(m_b); }
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

// Takes a BSTR result: its UTF-8 text, the BSTR freed.
std::string take(BSTR b) {
    std::string s;
    if (b) {
        int n = WideCharToMultiByte(CP_UTF8, 0, b, SysStringLen(b), nullptr, 0, nullptr, nullptr);
        s.resize(n);
        WideCharToMultiByte(CP_UTF8, 0, b, SysStringLen(b), &s[0], n, nullptr, nullptr);
    }
    SysFreeString(b);
    return s;
}

std::string contentOf(IOrvalexXml* node) {
    BSTR b = nullptr;
    node->get_Content(&b);
    return take(b);
}

// The content of node's first child tagged `tag`, or "".
std::string field(IOrvalexXml* node, const char* tag) {
    IOrvalexXml* child = nullptr;
    node->GetChildWithTag(Str(tag), &child);
    if (!child) return "";
    std::string text = contentOf(child);
    child->Release();
    return text;
}

IOrvalexXml* create() {
    CLSID clsid;
    IOrvalexXml* node = nullptr;
    if (FAILED(CLSIDFromProgID(u"OrvalexXml.OrvalexXml", &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvalexXml,
                                reinterpret_cast<void**>(&node))))
        return nullptr;
    return node;
}

int run(const std::string& dataDir) {
    IOrvalexXml* feed = create();
    if (!feed) {
        std::fprintf(stderr, "the component is not registered (run regsvr on liborvalexxml.so)\n");
        return 1;
    }
    LONG loaded = 0;
    feed->LoadXmlFile(Str(dataDir + "/feed.xml"), &loaded);
    if (!loaded) {  // LoadXmlFile returns S_OK either way: the log says why
        BSTR log = nullptr;
        feed->get_ErrorLogText(&log);
        std::fprintf(stderr, "%s", take(log).c_str());
        feed->Release();
        return 1;
    }

    // The channel's title, then every item in document order.
    IOrvalexXml* channel = nullptr;
    feed->GetChildWithTag(Str("channel"), &channel);
    std::printf("%s\n", field(channel, "title").c_str());
    LONG count = 0;
    channel->NumChildrenHavingTag(Str("item"), &count);
    std::printf("%d items\n", static_cast<int>(count));

    // The breadth-first search, resumed after each hit, over the records'
    // category fields; FindNextRecord would do the same along the siblings.
    IOrvalexXml* hit = nullptr;
    feed->SearchForContent(nullptr, Str("category"), Str("how*"), &hit);
    while (hit) {
        IOrvalexXml* item = nullptr;
        hit->GetParent(&item);
        std::printf("howto: %s\n", field(item, "title").c_str());
        item->Release();
        IOrvalexXml* next = nullptr;
        feed->SearchForContent(hit, Str("category"), Str("how*"), &next);
        hit->Release();
        hit = next;
    }
    channel->Release();
    feed->Release();

    // Store the feed file's bytes, deflated, as the content of a node.
    std::ifstream in(dataDir + "/feed.xml", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    VARIANT data;
    VariantInit(&data);
    data.vt = VT_ARRAY | VT_UI1;
    data.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* p = nullptr;
    SafeArrayAccessData(data.parray, &p);
    std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(p));
    SafeArrayUnaccessData(data.parray);

    IOrvalexXml* archive = create();
    LONG ok = 0;
    archive->LoadXml(Str("<archive/>"), &ok);
    IOrvalexXml* file = nullptr;
    archive->NewChild(Str("file"), Str(""), &file);
    file->AddAttribute(Str("name"), Str("feed.xml"));
    HRESULT hr = file->SetBinaryContent(1, 0, nullptr, data);
    VariantClear(&data);
    file->Release();
    if (FAILED(hr) || FAILED(archive->SaveXml(Str("archive.xml")))) {
        std::fprintf(stderr, "storing failed\n");
        archive->Release();
        return 1;
    }
    archive->Release();
    std::printf("stored feed.xml (%zu bytes) in archive.xml\n", bytes.size());

    // Load the archive again and restore the bytes.
    IOrvalexXml* again = create();
    again->LoadXmlFile(Str("archive.xml"), &ok);
    IOrvalexXml* stored = nullptr;
    again->SearchForAttribute(nullptr, Str("file"), Str("name"), Str("feed.xml"), &stored);
    VARIANT back;
    VariantInit(&back);
    hr = stored ? stored->GetBinaryContent(1, 0, nullptr, &back) : E_FAIL;
    bool same = false;
    if (SUCCEEDED(hr) && back.vt == (VT_ARRAY | VT_UI1)) {
        SafeArrayAccessData(back.parray, &p);
        const auto* first = static_cast<const unsigned char*>(p);
        same =
            std::vector<unsigned char>(first, first + back.parray->rgsabound[0].cElements) == bytes;
        SafeArrayUnaccessData(back.parray);
    }
    VariantClear(&back);
    if (stored) stored->Release();
    again->Release();
    std::printf("read back: %s\n", same ? "identical" : "DIFFERENT");
    return same ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    CoInitialize(nullptr);
    int status = run(argc > 1 ? argv[1] : "examples/data");
    CoUninitialize();
    return status;
}
