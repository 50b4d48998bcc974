// hostile_documents: builds documents of hostile shapes at growing sizes and
// measures, for each, the time to load, write and release it and the peak
// memory of the process that did it (each case runs in a child process of
// its own, so peaks do not mix). A cost that grows linearly shows as a time
// per unit that stays flat as the size doubles.
//   hostile_documents [MAX_TEXT_MB [SHAPE [full]]]   (default 100; 1024 for the
//   1 GB text node; SHAPE: only the cases whose name contains it, e.g. "//",
//   or "" for all; full: the tree shapes up to ten million levels and
//   siblings and a hundred million attributes, which takes several gigabytes
//   of memory and minutes)
// Shapes: nesting depth, distinct tag names, attributes on one element (all
// through the node object's members, from COM strings), and one text node
// (through the parser and writer directly, as COM strings of a gigabyte
// would double the memory); entity expansion under the validating parser
// (billion laughs, one large entity used many times); deflate bombs given to
// GetBinaryContent (zeros) and DecompressSubtree (a document of tiny
// elements). A bomb's size is what it inflates to. XPath over trees of up
// to ten million elements (flat, and a chain nested as deep), through
// IOrvalexXml2: count(//*), //* and //x[last()], each answer checked; for
// these the middle column is the evaluation, not a write.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/c_orvalex_xml.h"
#include "text/content_coding.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Timings {
    double load = 0, write = 0, release = 0;
    bool ok = false;
    bool refused = false;  // ended in a clean failure (a bomb refused or over a limit)
};

// A node object holding input loaded through LoadXml (timed as t.load), or
// null when it did not load; input is freed.
COrvalexXml* loadedNode(BSTR input, Timings& t) {
    COrvalexXml* node = COrvalexXml::create();
    LONG success = 0;
    auto start = Clock::now();
    node->LoadXml(input, &success);
    t.load = secondsSince(start);
    SysFreeString(input);
    if (success == 1) return node;
    // Show why: a clean failure names its cause in the log.
    BSTR log = nullptr;
    if (node->get_ErrorLogText(&log) == S_OK && log) {
        StringBuffer text(log);
        std::fprintf(stderr, "  LoadXml failed:\n%s\n", text.getString());
        SysFreeString(log);
    }
    node->Release();
    return nullptr;
}

// Loads text through LoadXml, writes it back through GetXml, releases it.
Timings throughMembers(const std::string& text, const std::function<bool(IOrvalexXml*)>& check) {
    Timings t;
    COrvalexXml* node = loadedNode(StringBuffer(text.c_str()).toBstr(), t);
    if (!node) return t;
    if (!check(node)) {
        node->Release();
        return t;
    }
    BSTR output = nullptr;
    auto start = Clock::now();
    const HRESULT hr = node->GetXml(&output);
    t.write = secondsSince(start);
    SysFreeString(output);
    start = Clock::now();
    node->Release();
    t.release = secondsSince(start);
    t.ok = hr == S_OK && TreeNode::liveNodeCount() == 0;
    return t;
}

std::string nested(int64_t depth) {
    std::string s;
    s.reserve(static_cast<size_t>(depth) * 7);
    for (int64_t i = 0; i < depth; ++i) s += "<a>";
    for (int64_t i = 0; i < depth; ++i) s += "</a>";
    return s;
}

std::string distinctTags(int64_t count) {
    std::string s = "<r>";
    for (int64_t i = 0; i < count; ++i) s += "<t" + std::to_string(i) + "/>";
    return s + "</r>";
}

std::string siblings(int64_t count) {
    std::string s = "<r>";
    s.reserve(static_cast<size_t>(count) * 4 + 8);
    for (int64_t i = 0; i < count; ++i) s += "<x/>";
    return s + "</r>";
}

std::string manyAttributes(int64_t count) {
    std::string s = "<e";
    for (int64_t i = 0; i < count; ++i) s += " a" + std::to_string(i) + "=\"v\"";
    return s + "/>";
}

Timings textNode(int64_t bytes) {
    Timings t;
    std::string text = "<t>";
    text.append(static_cast<size_t>(bytes), 'x');
    text += "</t>";
    auto start = Clock::now();
    std::unique_ptr<TreeNode> root(
        parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr));
    t.load = secondsSince(start);
    if (!root || root->contentLength() != bytes) {
        return t;
    }
    std::string().swap(text);
    StringBuffer out;
    start = Clock::now();
    writeXml(root.get(), out);
    t.write = secondsSince(start);
    start = Clock::now();
    root.reset();
    t.release = secondsSince(start);
    t.ok = out.getSize() == bytes + 8;
    return t;
}

std::string billionLaughs(int levels) {
    std::string s =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ELEMENT lolz (#PCDATA)><!ENTITY l0 \"lol\">";
    for (int i = 1; i <= levels; ++i) {
        s += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
        s += "\">";
    }
    return s + "]><lolz>&l" + std::to_string(levels) + ";</lolz>";
}

// One entity of n bytes, used n times: n * n bytes once expanded.
std::string bigEntityUsedOften(int64_t n) {
    std::string s = "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY e \"" +
                    std::string(static_cast<size_t>(n), 'x') + "\">]><r>";
    for (int64_t i = 0; i < n; ++i) s += "&e;";
    return s + "</r>";
}

// A load through the validating parser: ok when it fails with a reason, or
// succeeds; the timings are those of the load.
Timings validatingLoad(const std::string& text) {
    Timings t;
    BSTR input = StringBuffer(text.c_str()).toBstr();
    COrvalexXml* node = COrvalexXml::create();
    node->put_ValidatingParser(1);
    LONG success = 0;
    auto start = Clock::now();
    const HRESULT hr = node->LoadXml(input, &success);
    t.load = secondsSince(start);
    SysFreeString(input);
    start = Clock::now();
    node->Release();
    t.release = secondsSince(start);
    t.ok = (hr == S_OK && success == 1) || (hr == E_FAIL && success == 0);
    t.refused = hr == E_FAIL;
    return t;
}

// The stored text of CompressNode for bytes: base64 lines of raw deflate.
std::string storedDeflate(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    StringBuffer text;
    ContentCoding().encodeBase64Lines(out.data(), static_cast<uint32_t>(out.size()), text);
    return text.getString();
}

// GetBinaryContent of deflated zeros: ok when it gives them all back, or
// (past the inflater's limit) fails with E_FAIL.
Timings binaryBomb(int64_t inflated) {
    Timings t;
    const std::string stored = storedDeflate(std::string(static_cast<size_t>(inflated), '\0'));
    COrvalexXml* node = COrvalexXml::create();
    BSTR content = StringBuffer(stored.c_str()).toBstr();
    node->put_Content(content);
    SysFreeString(content);
    VARIANT v;
    VariantInit(&v);
    auto start = Clock::now();
    const HRESULT hr = node->GetBinaryContent(1, 0, nullptr, &v);
    t.load = secondsSince(start);
    const bool whole =
        hr == S_OK && v.vt == (VT_ARRAY | VT_UI1) && v.parray->rgsabound[0].cElements == inflated;
    VariantClear(&v);
    node->Release();
    t.ok = whole || (hr == E_FAIL && inflated > (int64_t(1) << 30));
    t.refused = hr == E_FAIL;
    return t;
}

// DecompressSubtree of a deflated document of tiny elements: ok when the
// node then has every element.
Timings subtreeBomb(int64_t inflated) {
    Timings t;
    const int64_t elements = (inflated - 7) / 4;
    std::string document = "<r>";
    document.reserve(static_cast<size_t>(inflated));
    for (int64_t i = 0; i < elements; ++i) document += "<x/>";
    document += "</r>";
    const std::string stored = storedDeflate(document);
    std::string().swap(document);
    COrvalexXml* node = COrvalexXml::create();
    BSTR content = StringBuffer(stored.c_str()).toBstr();
    node->put_Content(content);
    SysFreeString(content);
    auto start = Clock::now();
    const HRESULT hr = node->DecompressSubtree();
    t.load = secondsSince(start);
    LONG children = 0;
    node->get_NumChildren(&children);
    start = Clock::now();
    node->Release();
    t.release = secondsSince(start);
    t.ok = hr == S_OK && children == elements;
    return t;
}

// A tree of n elements: flat (n - 1 children <x/> under the root) or a
// chain of n nested <x>.
std::string xpathTree(bool flat, int64_t n) {
    if (!flat) {
        std::string s;
        s.reserve(static_cast<size_t>(n) * 7);
        for (int64_t i = 0; i < n; ++i) s += "<x>";
        for (int64_t i = 0; i < n; ++i) s += "</x>";
        return s;
    }
    std::string s = "<r>";
    s.reserve(static_cast<size_t>(n) * 4 + 7);
    for (int64_t i = 1; i < n; ++i) s += "<x/>";
    return s + "</r>";
}

// Loads the tree through LoadXml, evaluates the expression through
// IOrvalexXml2::EvaluateXPath (timed as the middle column), checks the value,
// then releases it and the tree.
Timings throughXPath(std::string text, const char* expression,
                     const std::function<bool(const VARIANT&)>& check) {
    Timings t;
    BSTR input = StringBuffer(text.c_str()).toBstr();
    std::string().swap(text);
    COrvalexXml* node = loadedNode(input, t);
    if (!node) return t;
    IOrvalexXml2* xpath = nullptr;
    if (FAILED(node->QueryInterface(IID_IOrvalexXml2, reinterpret_cast<void**>(&xpath)))) {
        node->Release();
        return t;
    }
    BSTR source = StringBuffer(expression).toBstr();
    VARIANT value;
    VariantInit(&value);
    auto start = Clock::now();
    const HRESULT hr = xpath->EvaluateXPath(source, &value);
    t.write = secondsSince(start);
    SysFreeString(source);
    const bool right = hr == S_OK && check(value);
    start = Clock::now();
    VariantClear(&value);
    xpath->Release();
    node->Release();
    t.release = secondsSince(start);
    t.ok = right && TreeNode::liveNodeCount() == 0;
    return t;
}

// Every element tagged x, found in turn by SearchForTag from the root with
// the previous match as `after` (timed in the middle column): expected of them.
Timings throughSearch(std::string text, int64_t expected) {
    Timings t;
    BSTR input = StringBuffer(text.c_str()).toBstr();
    std::string().swap(text);
    COrvalexXml* node = loadedNode(input, t);
    if (!node) return t;
    BSTR tag = StringBuffer("x").toBstr();
    int64_t found = 0;
    IOrvalexXml* after = nullptr;
    auto start = Clock::now();
    for (;;) {
        IOrvalexXml* hit = nullptr;
        if (node->SearchForTag(after, tag, &hit) != S_OK) break;
        if (after) after->Release();
        after = hit;
        if (!hit) break;
        ++found;
    }
    t.write = secondsSince(start);
    if (after) after->Release();
    SysFreeString(tag);
    start = Clock::now();
    node->Release();
    t.release = secondsSince(start);
    t.ok = found == expected && TreeNode::liveNodeCount() == 0;
    return t;
}

// The node list of a node-set value with its count, or null.
IOrvalexXmlNodeList* listOf(const VARIANT& value, LONG& count) {
    IOrvalexXmlNodeList* list = nullptr;
    count = -1;
    if (value.vt != VT_DISPATCH || !value.pdispVal ||
        FAILED(value.pdispVal->QueryInterface(IID_IOrvalexXmlNodeList,
                                              reinterpret_cast<void**>(&list))))
        return nullptr;
    list->get_Count(&count);
    return list;
}

bool countIs(const VARIANT& value, int64_t n) {
    LONG count = 0;
    IOrvalexXmlNodeList* list = listOf(value, count);
    if (list) list->Release();
    return list && count == n;
}

// //x[last()]: in a flat tree one element, the root's last child; in a chain
// every element (each is its parent's only child).
bool lastChildren(const VARIANT& value, bool flat, int64_t n) {
    LONG count = 0;
    IOrvalexXmlNodeList* list = listOf(value, count);
    if (!list) return false;
    bool ok = count == (flat ? 1 : n);
    VARIANT item;
    VariantInit(&item);
    IOrvalexXml* element = nullptr;
    if (ok && SUCCEEDED(list->Item(count - 1, &item)) && item.vt == VT_DISPATCH &&
        SUCCEEDED(
            item.pdispVal->QueryInterface(IID_IOrvalexXml, reinterpret_cast<void**>(&element)))) {
        IOrvalexXml* next = nullptr;
        LONG children = -1;
        element->get_NumChildren(&children);
        ok = (FAILED(element->NextSibling(&next)) || !next) && children == 0;
        if (next) next->Release();
        element->Release();
    } else {
        ok = false;
    }
    VariantClear(&item);
    list->Release();
    return ok;
}

// Only the cases whose shape contains this run.
std::string g_only;

// Runs one case in a child and prints its timings and peak memory.
void runCase(const char* shape, int64_t size, const char* unit,
             const std::function<Timings()>& work, const char* middle = "write") {
    if (std::string(shape).find(g_only) == std::string::npos) return;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        close(pipeFd[0]);
        const Timings t = work();
        (void)!write(pipeFd[1], &t, sizeof t);
        _exit(0);
    }
    close(pipeFd[1]);
    Timings t;
    const ssize_t got = read(pipeFd[0], &t, sizeof t);
    close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const bool finished = got == static_cast<ssize_t>(sizeof t) && WIFEXITED(status);
    const double total = t.load + t.write + t.release;
    std::printf(
        "%-16s %12lld %-6s load %8.3f s  %5s %8.3f s  release %8.3f s  %8.1f ns/%s  peak %8.1f "
        "MB  %s\n",
        shape, static_cast<long long>(size), unit, t.load, middle, t.write, t.release,
        total * 1e9 / static_cast<double>(size), unit, usage.ru_maxrss / 1024.0,
        finished ? (t.ok ? (t.refused ? "ok, refused" : "ok") : "WRONG RESULT") : "DID NOT FINISH");
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    const int64_t maxTextMb = argc > 1 ? std::atoll(argv[1]) : 100;
    if (argc > 2) g_only = argv[2];
    const bool full = argc > 3 && std::strcmp(argv[3], "full") == 0;
    using Sizes = std::vector<int64_t>;
    const Sizes levels =
        full ? Sizes{1250000, 2500000, 5000000, 10000000} : Sizes{250000, 500000, 1000000};
    for (int64_t depth : levels) {
        runCase("nesting", depth, "level", [depth] {
            return throughMembers(nested(depth), [](IOrvalexXml*) { return true; });
        });
    }
    for (int64_t count : full ? Sizes{1250000, 2500000, 5000000, 10000000}
                              : Sizes{250000, 500000, 1000000, 2000000}) {
        runCase("siblings", count, "node", [count] {
            return throughMembers(siblings(count), [count](IOrvalexXml* node) {
                LONG n = 0;
                return node->get_NumChildren(&n) == S_OK && n == count;
            });
        });
    }
    // A loop over every match, on a flat tree and a chain (x nested in x).
    for (int64_t count :
         full ? Sizes{2500000, 5000000, 10000000} : Sizes{250000, 500000, 1000000}) {
        runCase(
            "search flat", count, "node", [count] { return throughSearch(siblings(count), count); },
            "search");
        runCase(
            "search chain", count, "node",
            [count] {
                std::string s;
                s.reserve(static_cast<size_t>(count) * 7);
                for (int64_t i = 0; i < count; ++i) s += "<x>";
                for (int64_t i = 0; i < count; ++i) s += "</x>";
                return throughSearch(std::move(s), count);
            },
            "search");
    }
    for (int64_t count : {250000LL, 500000LL, 1000000LL, 2000000LL, 4000000LL}) {
        runCase("distinct tags", count, "tag", [count] {
            return throughMembers(distinctTags(count), [](IOrvalexXml*) { return true; });
        });
    }
    for (int64_t count :
         full ? Sizes{12500000, 25000000, 50000000, 100000000} : Sizes{250000, 500000, 1000000}) {
        runCase("attributes", count, "attr", [count] {
            return throughMembers(manyAttributes(count), [](IOrvalexXml*) { return true; });
        });
    }
    for (int64_t mb = maxTextMb / 4 > 0 ? maxTextMb / 4 : 1; mb <= maxTextMb; mb *= 2) {
        runCase("text node", mb << 20, "byte", [mb] { return textNode(mb << 20); });
    }
    for (int levels : {1, 2, 3, 5, 7, 9, 10}) {
        int64_t expanded = 3;
        for (int i = 0; i < levels; ++i) expanded *= 10;
        runCase("billion laughs", expanded, "byte",
                [levels] { return validatingLoad(billionLaughs(levels)); });
    }
    for (int64_t n : {30LL, 100LL, 1000LL, 3000LL, 10000LL, 30000LL}) {
        runCase("entity reuse", n * n, "byte",
                [n] { return validatingLoad(bigEntityUsedOften(n)); });
    }
    for (int64_t mb : {64LL, 256LL, 1024LL}) {
        runCase("binary bomb", mb << 20, "byte", [mb] { return binaryBomb(mb << 20); });
    }
    runCase("binary bomb", (int64_t(1) << 30) + 1, "byte",
            [] { return binaryBomb((int64_t(1) << 30) + 1); });
    for (int64_t mb : {4LL, 16LL, 64LL}) {
        runCase("subtree bomb", mb << 20, "byte", [mb] { return subtreeBomb(mb << 20); });
    }
    for (bool flat : {true, false}) {
        for (int64_t n : {2500000LL, 5000000LL, 10000000LL}) {
            const char* tree = flat ? "flat" : "chain";
            runCase((std::string(tree) + " count(//*)").c_str(), n, "node",
                    [=] {
                        return throughXPath(
                            xpathTree(flat, n), "count(//*)", [n](const VARIANT& v) {
                                return v.vt == VT_R8 && v.dblVal == static_cast<double>(n);
                            });
                    },
                    "xpath");
            runCase((std::string(tree) + " //*").c_str(), n, "node",
                    [=] {
                        return throughXPath(xpathTree(flat, n), "//*",
                                            [n](const VARIANT& v) { return countIs(v, n); });
                    },
                    "xpath");
            runCase((std::string(tree) + " //x[last()]").c_str(), n, "node",
                    [=] {
                        return throughXPath(
                            xpathTree(flat, n), "//x[last()]",
                            [=](const VARIANT& v) { return lastChildren(v, flat, n); });
                    },
                    "xpath");
        }
    }
    return 0;
}
