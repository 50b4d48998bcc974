// The component as a client sees it: every figure of ours is taken through
// the public interface (vtable calls on IOrvalexXml objects made by the
// class factory of the built library, loaded as a client loads it), over
// the whole life of the work, freeing included; each peer does the same work
// on its fastest documented route. Loading, writing, searching and sorting;
// then the peak resident memory of one process per implementation that
// loads a document. See bench/README.md.
#include <dlfcn.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "OrvalexXml.h"
#include "bench_harness.h"
#include "doc_shapes.h"
#include "oleauto.h"
#include "xml_peer_helpers.h"

using bench::Case;
using bench::kLibxmlOptions;
using bench::StringWriter;

namespace {

// --- The component, from its library's class factory -----------------------------
IClassFactory* g_factory = nullptr;

bool openComponent() {
    void* module = dlopen(ORVALEX_LIBRARY, RTLD_NOW);
    if (!module) return false;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
    auto get = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    return get &&
           get(CLSID_OrvalexXml, IID_IClassFactory, reinterpret_cast<void**>(&g_factory)) == S_OK;
}

IOrvalexXml* newNode() {
    IOrvalexXml* node = nullptr;
    g_factory->CreateInstance(nullptr, IID_IOrvalexXml, reinterpret_cast<void**>(&node));
    return node;
}

using Bstr = std::shared_ptr<OLECHAR>;
Bstr makeBstr(const std::u16string& s) {
    return Bstr(SysAllocStringLen(s.data(), static_cast<UINT>(s.size())), SysFreeString);
}
Bstr makeBstr(const std::string& ascii) {
    return makeBstr(bench::toUtf16(ascii));
}

// The check of a load: the element children of the document element.
uint64_t childCount(IOrvalexXml* node) {
    LONG n = 0;
    return node && node->get_NumChildren(&n) == S_OK ? static_cast<uint64_t>(n) : 0;
}
uint64_t childCount(const pugi::xml_node& element) {
    uint64_t n = 0;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}
uint64_t childCount(xmlDocPtr doc) {
    uint64_t n = 0;
    xmlNodePtr top = doc ? xmlDocGetRootElement(doc) : nullptr;
    for (xmlNodePtr c = top ? top->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) ++n;
    return n;
}
uint64_t childCount(const tinyxml2::XMLDocument& doc) {
    uint64_t n = 0;
    const tinyxml2::XMLElement* top = doc.RootElement();
    for (auto* e = top ? top->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) ++n;
    return n;
}

// Start tags in text ('<' not followed by '/', '?' or '!'), for the writers.
template <class Char>
uint64_t startTags(const Char* p, size_t n) {
    uint64_t tags = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (p[i] == '<' && p[i + 1] != '/' && p[i + 1] != '?' && p[i + 1] != '!') ++tags;
    }
    return tags;
}

uint64_t startTagsOfFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return startTags(text.data(), text.size());
}

std::string g_dir;       // temporary directory for the files
std::string g_tmpfsDir;  // temporary directory on tmpfs, or empty

std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = g_dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// --- load: LoadXml of a BSTR made beforehand, then Release ---------------------------
void loadWorkload(const bench::Options& o, const std::string& workload, const std::string& doc) {
    if (!bench::selected(o, workload)) return;
    auto wide = std::make_shared<std::u16string>(bench::toUtf16(doc));
    Bstr bstr = makeBstr(*wide);
    const size_t wideBytes = wide->size() * sizeof(char16_t);
    std::vector<Case> cases;

    auto obj = std::make_shared<IOrvalexXml*>(nullptr);
    auto loaded = std::make_shared<LONG>(0);
    cases.push_back({"ours", [] {},
                     [=] {
                         *obj = newNode();
                         (*obj)->LoadXml(bstr.get(), loaded.get());
                     },
                     [=] { return *loaded ? childCount(*obj) : 0; },
                     [=] {
                         (*obj)->Release();
                         *obj = nullptr;
                     }});

    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml", [] {},
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_buffer(wide->data(), wideBytes, pugi::parse_default,
                                              pugi::encoding_utf16_le);
                     },
                     [=] { return childCount((*pugi)->document_element()); },
                     [=] { pugi->reset(); }});

    auto lx = std::make_shared<xmlDocPtr>(nullptr);
    cases.push_back({"libxml2", [] {},
                     [=] {
                         *lx = xmlReadMemory(reinterpret_cast<const char*>(wide->data()),
                                             static_cast<int>(wideBytes), nullptr, "UTF-16LE",
                                             kLibxmlOptions);
                     },
                     [=] { return childCount(*lx); },
                     [=] {
                         xmlFreeDoc(*lx);
                         *lx = nullptr;
                     }});
    bench::runWorkload(o, workload, doc.size(), cases);
}

// --- loadfile: LoadXmlFile, then Release -------------------------------------------
void loadFileWorkload(const bench::Options& o, const std::string& workload, const std::string& path,
                      size_t size) {
    if (!bench::selected(o, workload)) return;
    Bstr name = makeBstr(path);
    std::vector<Case> cases;

    auto obj = std::make_shared<IOrvalexXml*>(nullptr);
    auto loaded = std::make_shared<LONG>(0);
    cases.push_back({"ours", [] {},
                     [=] {
                         *obj = newNode();
                         (*obj)->LoadXmlFile(name.get(), loaded.get());
                     },
                     [=] { return *loaded ? childCount(*obj) : 0; },
                     [=] {
                         (*obj)->Release();
                         *obj = nullptr;
                     }});

    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml", [] {},
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_file(path.c_str());
                     },
                     [=] { return childCount((*pugi)->document_element()); },
                     [=] { pugi->reset(); }});

    auto lx = std::make_shared<xmlDocPtr>(nullptr);
    cases.push_back({"libxml2", [] {},
                     [=] { *lx = xmlReadFile(path.c_str(), nullptr, kLibxmlOptions); },
                     [=] { return childCount(*lx); },
                     [=] {
                         xmlFreeDoc(*lx);
                         *lx = nullptr;
                     }});

    auto tiny = std::make_shared<std::unique_ptr<tinyxml2::XMLDocument>>();
    cases.push_back({"tinyxml2", [] {},
                     [=] {
                         *tiny = std::make_unique<tinyxml2::XMLDocument>();
                         (*tiny)->LoadFile(path.c_str());
                     },
                     [=] { return childCount(**tiny); }, [=] { tiny->reset(); }});
    bench::runWorkload(o, workload, size, cases);
}

// --- getxml and save: the loaded tree back to text ---------------------------------
// GetXml gives UTF-16 (a BSTR, freed on the clock); SaveXml writes the file
// and flushes it to the disk (fsync), so the peers' files are flushed too.
struct Trees {
    IOrvalexXml* ours = nullptr;
    pugi::xml_document pugi;
    xmlDocPtr lx = nullptr;
    tinyxml2::XMLDocument tiny;
    ~Trees() {
        if (ours) ours->Release();
        xmlFreeDoc(lx);
    }
};

std::shared_ptr<Trees> loadAll(const std::string& doc) {
    auto t = std::make_shared<Trees>();
    t->ours = newNode();
    LONG ok = 0;
    Bstr text = makeBstr(bench::toUtf16(doc));
    t->ours->LoadXml(text.get(), &ok);
    t->pugi.load_buffer(doc.data(), doc.size());
    t->lx =
        xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, kLibxmlOptions);
    t->tiny.Parse(doc.data(), doc.size());
    return t;
}

void fsyncPath(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb+");
    if (!f) return;
    fsync(fileno(f));
    std::fclose(f);
}

void fsyncDirectory(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// What a pugixml client writes for the guarantee SaveXml gives: the text in
// a new file beside the old one (with the old file's permissions), flushed
// to the disk, renamed over the old file, and the directory flushed, so that
// a crash leaves either the old file or the new one, never a torn one.
bool pugiReplaceFile(const pugi::xml_document& doc, const std::string& dir,
                     const std::string& path) {
    std::string temp = dir + "/.saved.XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old;
    if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    std::FILE* f = fdopen(fd, "wb");
    pugi::xml_writer_file writer(f);
    doc.save(writer, "", pugi::format_raw);
    bool ok = std::fflush(f) == 0 && fsync(fd) == 0;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    fsyncDirectory(dir);
    return true;
}

// SaveXml replaces the file atomically and durably: the text, streamed as it
// is made, into a new file beside it, fsync, rename over the old one, fsync
// of the directory.
// The peers: pugixml doing the same (pugixml-replace), pugixml save_file
// followed by fsync of the file (pugixml: durable content, but written over
// the old file in place), and without fsync (pugixml-nosync: what durability
// costs); libxml2 and tinyxml2 saving followed by fsync. Every timed save
// replaces the file of the same size its case wrote before, in dir.
void saveWorkload(const bench::Options& o, const std::string& workload, const std::string& dir,
                  const std::shared_ptr<Trees>& t, size_t size) {
    if (!bench::selected(o, workload)) return;
    // Each case saves over a file of its own, as a client saves over its own
    // file, not over one another library has just written.
    auto fileOf = [dir](const char* impl) { return dir + "/saved-" + impl + ".xml"; };
    const std::string ourFile = fileOf("ours");
    Bstr name = makeBstr(ourFile);
    std::vector<Case> cases;
    cases.push_back({"ours", [] {}, [=] { t->ours->SaveXml(name.get()); },
                     [=] { return startTagsOfFile(ourFile); }});
    const std::string pugiFile = fileOf("pugixml");
    cases.push_back({"pugixml", [] {},
                     [=] {
                         t->pugi.save_file(pugiFile.c_str(), "", pugi::format_raw);
                         fsyncPath(pugiFile);
                     },
                     [=] { return startTagsOfFile(pugiFile); }});
    const std::string replaceFile = fileOf("pugixml-replace");
    cases.push_back({"pugixml-replace", [] {}, [=] { pugiReplaceFile(t->pugi, dir, replaceFile); },
                     [=] { return startTagsOfFile(replaceFile); }});
    const std::string noSyncFile = fileOf("pugixml-nosync");
    cases.push_back({"pugixml-nosync", [] {},
                     [=] { t->pugi.save_file(noSyncFile.c_str(), "", pugi::format_raw); },
                     [=] { return startTagsOfFile(noSyncFile); }});
    const std::string libxmlFile = fileOf("libxml2");
    cases.push_back({"libxml2", [] {},
                     [=] {
                         xmlSaveFormatFile(libxmlFile.c_str(), t->lx, 0);
                         fsyncPath(libxmlFile);
                     },
                     [=] { return startTagsOfFile(libxmlFile); }});
    const std::string tinyFile = fileOf("tinyxml2");
    cases.push_back({"tinyxml2", [] {},
                     [=] {
                         t->tiny.SaveFile(tinyFile.c_str(), true);
                         fsyncPath(tinyFile);
                     },
                     [=] { return startTagsOfFile(tinyFile); }});
    // Every timed save replaces a file of the same size, the first one too.
    for (Case& c : cases) c.run();
    // The time of a write and an fsync depends on what the rest of the
    // machine does with the disk meanwhile: more rounds than a computation
    // needs, so that the median of the per-round ratios holds still.
    bench::Options more = o;
    more.reps = std::max(o.reps, 15);
    bench::runWorkload(more, workload, size, cases);
    for (const char* impl :
         {"ours", "pugixml", "pugixml-replace", "pugixml-nosync", "libxml2", "tinyxml2"})
        std::remove(fileOf(impl).c_str());
}

void writeWorkloads(const bench::Options& o, const std::string& label, const std::string& doc) {
    const std::string getName = "api-getxml-" + label;
    const std::string saveName = "api-savexml-" + label;
    const std::string tmpfsName = "api-savexml-tmpfs-" + label;
    if (!bench::selected(o, getName) && !bench::selected(o, saveName) &&
        !(bench::selected(o, tmpfsName) && !g_tmpfsDir.empty()))
        return;
    std::shared_ptr<Trees> t = loadAll(doc);
    {
        std::vector<Case> cases;
        auto out = std::make_shared<BSTR>(nullptr);
        cases.push_back({"ours", [] {}, [=] { t->ours->GetXml(out.get()); },
                         [=] { return *out ? startTags(*out, SysStringLen(*out)) : 0; },
                         [=] {
                             SysFreeString(*out);
                             *out = nullptr;
                         }});
        auto w = std::make_shared<std::unique_ptr<StringWriter>>();
        cases.push_back({"pugixml-utf16", [] {},
                         [=] {
                             *w = std::make_unique<StringWriter>();
                             t->pugi.save(**w, "", pugi::format_raw, pugi::encoding_utf16_le);
                         },
                         [=] {
                             const std::string& s = (*w)->text;
                             return startTags(reinterpret_cast<const char16_t*>(s.data()),
                                              s.size() / 2);
                         },
                         [=] { w->reset(); }});
        auto mem = std::make_shared<xmlChar*>(nullptr);
        auto memSize = std::make_shared<int>(0);
        cases.push_back(
            {"libxml2-utf16", [] {},
             [=] { xmlDocDumpFormatMemoryEnc(t->lx, mem.get(), memSize.get(), "UTF-16LE", 0); },
             [=] {
                 return startTags(reinterpret_cast<const char16_t*>(*mem),
                                  static_cast<size_t>(*memSize) / 2);
             },
             [=] {
                 xmlFree(*mem);
                 *mem = nullptr;
             }});
        if (bench::selected(o, getName)) bench::runWorkload(o, getName, doc.size(), cases);
    }
    saveWorkload(o, saveName, g_dir, t, doc.size());
    // On a file system in memory, where writing is copying and fsync costs
    // nothing: the work of each side without the disk's share.
    if (!g_tmpfsDir.empty()) saveWorkload(o, tmpfsName, g_tmpfsDir, t, doc.size());
}

// --- search: every match, one after the other --------------------------------------
// Ours: SearchForTag / SearchForContent / SearchForAttribute from the held
// root, each next call with the match before as `after`, every match's
// object released. Peers: pugixml XPath (select_nodes) and its documented
// walk (traverse with a tree walker; find_node stops at the first match),
// libxml2 XPath.
struct Query {
    std::string name;   // workload name part
    std::string tag;    // element
    std::string attr;   // attribute, or empty
    std::string value;  // what the content or attribute value contains, or empty
    std::string xpath;
    // For libxml2, which keeps to namespaces: the same with the prefix m
    // bound to the document's default namespace (empty: xpath).
    std::string nsXpath = "";
    std::string ns = "";
};

struct PugiWalker : pugi::xml_tree_walker {
    const Query* q;
    uint64_t found = 0;
    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element || q->tag != node.name()) return true;
        if (!q->attr.empty()) {
            if (!std::strstr(node.attribute(q->attr.c_str()).value(), q->value.c_str()))
                return true;
        } else if (!q->value.empty()) {
            if (!std::strstr(node.child_value(), q->value.c_str())) return true;
        }
        ++found;
        return true;
    }
};

void searchWorkload(const bench::Options& o, const std::string& label,
                    const std::shared_ptr<Trees>& t, const Query& q, size_t size) {
    const std::string workload = "api-search-" + q.name + "-" + label;
    if (!bench::selected(o, workload)) return;
    auto query = std::make_shared<Query>(q);
    Bstr tag = makeBstr(q.tag);
    Bstr attr = makeBstr(q.attr);
    Bstr pattern = makeBstr("*" + q.value + "*");
    std::vector<Case> cases;

    auto found = std::make_shared<uint64_t>(0);
    cases.push_back({"ours", [] {},
                     [=] {
                         uint64_t n = 0;
                         IOrvalexXml* after = nullptr;
                         for (;;) {
                             IOrvalexXml* hit = nullptr;
                             if (!query->attr.empty()) {
                                 t->ours->SearchForAttribute(after, tag.get(), attr.get(),
                                                             pattern.get(), &hit);
                             } else if (!query->value.empty()) {
                                 t->ours->SearchForContent(after, tag.get(), pattern.get(), &hit);
                             } else {
                                 t->ours->SearchForTag(after, tag.get(), &hit);
                             }
                             if (after) after->Release();
                             if (!hit) break;
                             ++n;
                             after = hit;
                         }
                         *found = n;
                     },
                     [=] { return *found; }});

    auto pfound = std::make_shared<uint64_t>(0);
    cases.push_back({"pugixml-xpath", [] {},
                     [=] { *pfound = t->pugi.select_nodes(query->xpath.c_str()).size(); },
                     [=] { return *pfound; }});
    auto wfound = std::make_shared<uint64_t>(0);
    cases.push_back({"pugixml-walk", [] {},
                     [=] {
                         PugiWalker walker;
                         walker.q = query.get();
                         t->pugi.traverse(walker);
                         *wfound = walker.found;
                     },
                     [=] { return *wfound; }});
    auto lfound = std::make_shared<uint64_t>(0);
    cases.push_back(
        {"libxml2-xpath", [] {},
         [=] {
             xmlXPathContextPtr ctx = xmlXPathNewContext(t->lx);
             const std::string& expr = query->nsXpath.empty() ? query->xpath : query->nsXpath;
             if (!query->ns.empty())
                 xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>("m"),
                                    reinterpret_cast<const xmlChar*>(query->ns.c_str()));
             xmlXPathObjectPtr res =
                 xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx);
             *lfound = res && res->nodesetval ? static_cast<uint64_t>(res->nodesetval->nodeNr) : 0;
             xmlXPathFreeObject(res);
             xmlXPathFreeContext(ctx);
         },
         [=] { return *lfound; }});
    bench::runWorkload(o, workload, size, cases);
}

// --- sort: 100,000 children by an attribute, through SortByAttribute ---------------
void sortWorkload(const bench::Options& o) {
    const std::string workload = "api-sort-children-100000";
    if (!bench::selected(o, workload)) return;
    auto text = std::make_shared<std::string>(bench::makeSortList(100000));
    Bstr bstr = makeBstr(bench::toUtf16(*text));
    Bstr key = makeBstr(std::string("k"));
    std::vector<Case> cases;

    // Check for both: the children in order.
    auto obj = std::make_shared<IOrvalexXml*>(nullptr);
    cases.push_back({"ours",
                     [=] {
                         *obj = newNode();
                         LONG ok = 0;
                         (*obj)->LoadXml(bstr.get(), &ok);
                     },
                     [=] { (*obj)->SortByAttribute(key.get(), 1); },
                     [=] {
                         BSTR xml = nullptr;
                         (*obj)->GetXml(&xml);
                         pugi::xml_document d;
                         d.load_buffer(xml, SysStringLen(xml) * sizeof(OLECHAR),
                                       pugi::parse_default, pugi::encoding_utf16_le);
                         SysFreeString(xml);
                         (*obj)->Release();
                         uint64_t inOrder = 1;
                         for (pugi::xml_node c = d.first_child().first_child();
                              c && c.next_sibling(); c = c.next_sibling()) {
                             if (std::strcmp(c.attribute("k").value(),
                                             c.next_sibling().attribute("k").value()) <= 0)
                                 ++inOrder;
                         }
                         return inOrder;
                     }});

    // The peer has no sort of its own: the keys are looked up once, the
    // (key, child) pairs sorted stably, the children moved back in order.
    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml",
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_buffer(text->data(), text->size());
                     },
                     [=] { bench::pugiSortByKey((*pugi)->first_child()); },
                     [=] {
                         uint64_t inOrder = bench::pugiChildrenInOrder((*pugi)->first_child());
                         pugi->reset();
                         return inOrder;
                     }});
    bench::runWorkload(o, workload, text->size(), cases);
}

// --- peak resident memory: one process per implementation ----------------------------
long residentKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) kb = std::atol(line + n + 1);
    }
    std::fclose(f);
    return kb;
}

// In a child process of its own: loads the file once the way impl names and
// prints "<peak kB> <peak kB before loading>"; the BSTR of "ours-bstr" and
// the UTF-16 text of "pugixml-utf16" are made before the first figure.
int rssChild(const std::string& impl, const std::string& path) {
    std::string text;
    std::u16string wide;
    if (impl == "ours-bstr" || impl == "pugixml-utf16") {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        wide = bench::toUtf16(text);
        std::string().swap(text);
    }
    Bstr bstr;
    if (impl == "ours-bstr") {
        bstr = makeBstr(wide);
        std::u16string().swap(wide);
    }
    if (impl.rfind("ours", 0) == 0 && !openComponent()) return 1;
    long before = residentKb("VmHWM:");
    uint64_t check = 0;
    if (impl == "ours-file" || impl == "ours-bstr") {
        IOrvalexXml* node = newNode();
        LONG ok = 0;
        if (impl == "ours-file") {
            Bstr name = makeBstr(path);
            node->LoadXmlFile(name.get(), &ok);
        } else {
            node->LoadXml(bstr.get(), &ok);
        }
        check = ok ? childCount(node) : 0;
        node->Release();
    } else if (impl == "pugixml-file" || impl == "pugixml-utf16") {
        pugi::xml_document d;
        if (impl == "pugixml-file") {
            d.load_file(path.c_str());
        } else {
            d.load_buffer(wide.data(), wide.size() * 2, pugi::parse_default,
                          pugi::encoding_utf16_le);
        }
        check = childCount(d.document_element());
    } else if (impl == "libxml2-file") {
        xmlDocPtr d = xmlReadFile(path.c_str(), nullptr, kLibxmlOptions);
        check = childCount(d);
        xmlFreeDoc(d);
    } else if (impl == "tinyxml2-file") {
        tinyxml2::XMLDocument d;
        d.LoadFile(path.c_str());
        check = childCount(d);
    } else {
        return 2;
    }
    std::printf("%ld %ld %llu\n", residentKb("VmHWM:"), before,
                static_cast<unsigned long long>(check));
    return 0;
}

// RSS <workload> <impl> <peak kB> <peak kB before loading> <check>
void rssWorkload(const bench::Options& o, const std::string& label, const std::string& path) {
    const std::string workload = "api-rss-" + label;
    if (!bench::selected(o, workload)) return;
    for (const char* impl : {"ours-file", "ours-bstr", "pugixml-file", "pugixml-utf16",
                             "libxml2-file", "tinyxml2-file"}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            execl("/proc/self/exe", "bench_api_peers", "--rss-child", impl, path.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[256] = {0};
        ssize_t got = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        long peak = 0, before = 0;
        unsigned long long check = 0;
        if (got > 0 && std::sscanf(buf, "%ld %ld %llu", &peak, &before, &check) == 3 &&
            WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::printf("RSS %s %s %ld %ld %llu\n", workload.c_str(), impl, peak, before, check);
        } else {
            std::printf("SKIP %s-%s the measuring process failed\n", workload.c_str(), impl);
        }
        std::fflush(stdout);
    }
}

std::string sizeLabel(size_t bytes) {
    double mb = static_cast<double>(bytes) / (1 << 20);
    char buf[32];
    std::snprintf(buf, sizeof buf, mb < 10 ? "%.1fMB" : "%.0fMB", mb);
    return buf;
}

std::string readAll(const std::string& path) {
    std::string text;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--rss-child") == 0) return rssChild(argv[2], argv[3]);
    bench::Options o = bench::parseOptions(argc, argv);
    bench::heapFigures() = false;
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, bench::silentError);
    if (!openComponent()) {
        bench::skip("api", std::string("the component library does not load: ") + ORVALEX_LIBRARY);
        return 0;
    }
    char dirTemplate[] = "/tmp/orvalex-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    g_dir = dirTemplate;
    if (!o.tmpfsDir.empty()) {
        std::string tmpfsTemplate = o.tmpfsDir + "/orvalex-bench-XXXXXX";
        if (mkdtemp(tmpfsTemplate.data())) {
            g_tmpfsDir = tmpfsTemplate;
        } else {
            bench::skip("api-savexml-tmpfs", "cannot make a directory in " + o.tmpfsDir);
        }
    }

    struct Doc {
        std::string label;
        std::string text;
        std::vector<Query> queries;
    };
    std::vector<Doc> docs;
    const std::vector<Query> recordQueries = {
        {"tag-tail", "tail", "", "", "//tail"},
        {"tag-qty", "qty", "", "", "//qty"},
        {"content", "title", "", "zulu", "//title[contains(., 'zulu')]"},
        {"attr", "record", "name", "zz9", "//record[contains(@name, 'zz9')]"},
    };
    const std::string mimeNs = "http://www.freedesktop.org/standards/shared-mime-info";
    const std::vector<Query> mimeQueries = {
        {"tag-glob", "glob", "", "", "//glob", "//m:glob", mimeNs},
        {"content", "comment", "", "image", "//comment[contains(., 'image')]",
         "//m:comment[contains(., 'image')]", mimeNs},
        {"attr", "glob", "pattern", ".x", "//glob[contains(@pattern, '.x')]",
         "//m:glob[contains(@pattern, '.x')]", mimeNs},
    };
    for (int mb : o.sizesMb) {
        std::string label = "records-" + std::to_string(mb) + "MB";
        docs.push_back(
            {label, bench::shapes()[0].make(static_cast<size_t>(mb) << 20), recordQueries});
    }
    for (const auto& [name, path] : o.real) {
        std::string text = readAll(path);
        if (text.empty()) {
            bench::skip("api-load-" + name, "cannot read " + path);
            continue;
        }
        std::vector<Query> queries;
        if (name == "mime") queries = mimeQueries;
        docs.push_back({name + "-" + sizeLabel(text.size()), std::move(text), queries});
    }
    for (const Doc& d : docs) {
        const std::string path = writeFile(d.label + ".xml", d.text);
        loadWorkload(o, "api-load-" + d.label, d.text);
        loadFileWorkload(o, "api-loadfile-" + d.label, path, d.text.size());
        writeWorkloads(o, d.label, d.text);
        bool anySearch = false;
        for (const Query& q : d.queries)
            anySearch = anySearch || bench::selected(o, "api-search-" + q.name + "-" + d.label);
        if (anySearch) {
            std::shared_ptr<Trees> t = loadAll(d.text);
            for (const Query& q : d.queries) searchWorkload(o, d.label, t, q, d.text.size());
        }
        rssWorkload(o, d.label, path);
        std::remove(path.c_str());
    }
    sortWorkload(o);
    rmdir(g_dir.c_str());
    if (!g_tmpfsDir.empty()) rmdir(g_tmpfsDir.c_str());
    xmlCleanupParser();
    return 0;
}
