// Parse, load, write, search and sort: our tree against pugixml, libxml2,
// tinyxml2 and RapidXML (and expat's scan without a tree, the lower bound of
// any scanner), all in this one process, on the generated shapes at each
// size and on real documents from Debian packages. See bench/README.md.
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <vector>

#include "bench_harness.h"
#include "com/c_orvalex_xml.h"
#include "doc_shapes.h"
#include "oleauto.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"
#include "xml/tree_sort.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"
#include "xml_peer_helpers.h"

using bench::Case;
using bench::kLibxmlOptions;
using bench::StringWriter;

namespace {

// --- Element counts: every implementation must see the same elements -------
uint64_t countOurs(const TreeNode* root) {
    // A null root counts as zero elements and is never pushed, so the loop below can dereference
    // each entry without a test.
    if (!root) return 0;
    uint64_t n = 0;
    // The pending nodes sit in a heap vector instead of on the call stack, so a deeply nested
    // document cannot exhaust it. Children are popped last first, which does not matter for a
    // count.
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* t = stack.back();
        stack.pop_back();
        // No type test here, unlike the pugixml, libxml2 and RapidXML counts: the totals agree
        // only as long as this tree has a node per element and none for text.
        ++n;
        for (int32_t i = 0, k = t->NumChildren(); i < k; ++i) stack.push_back(t->childAt(i));
    }
    return n;
}

// Walks from the document node, which is pushed but not counted because its type is not
// node_element. Text nodes also pass through the stack uncounted, so <a>x<b/></a> gives 2.
uint64_t countPugi(const pugi::xml_node& top) {
    uint64_t n = 0;
    std::vector<pugi::xml_node> stack{top};
    while (!stack.empty()) {
        pugi::xml_node t = stack.back();
        stack.pop_back();
        if (t.type() == pugi::node_element) ++n;
        for (pugi::xml_node c = t.first_child(); c; c = c.next_sibling()) stack.push_back(c);
    }
    return n;
}

uint64_t countLibxml(xmlDocPtr doc) {
    if (!doc) return 0;
    uint64_t n = 0;
    std::vector<xmlNodePtr> stack;
    // The document is a different struct from a node, so the walk starts with its top-level
    // children. These can include comments or processing instructions beside the root element,
    // hence the type test below.
    for (xmlNodePtr c = doc->children; c; c = c->next) stack.push_back(c);
    while (!stack.empty()) {
        xmlNodePtr t = stack.back();
        stack.pop_back();
        if (t->type == XML_ELEMENT_NODE) ++n;
        for (xmlNodePtr c = t->children; c; c = c->next) stack.push_back(c);
    }
    return n;
}

uint64_t countTiny(const tinyxml2::XMLDocument& doc) {
    uint64_t n = 0;
    std::vector<const tinyxml2::XMLElement*> stack;
    // The element-only accessors pass over text and comments, so everything on this stack is an
    // element and needs no type test.
    for (auto* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) stack.push_back(e);
    while (!stack.empty()) {
        const tinyxml2::XMLElement* t = stack.back();
        stack.pop_back();
        ++n;
        for (auto* e = t->FirstChildElement(); e; e = e->NextSiblingElement()) stack.push_back(e);
    }
    return n;
}

// Expects the document node, whose own type keeps it out of the total. Only element nodes count,
// since RapidXML also keeps text as data nodes.
uint64_t countRapid(rapidxml::xml_node<>* top) {
    uint64_t n = 0;
    std::vector<rapidxml::xml_node<>*> stack{top};
    while (!stack.empty()) {
        rapidxml::xml_node<>* t = stack.back();
        stack.pop_back();
        if (t->type() == rapidxml::node_element) ++n;
        for (auto* c = t->first_node(); c; c = c->next_sibling()) stack.push_back(c);
    }
    return n;
}

// Builds the size part of a real document's label: 1572864 bytes give "1.5MB", 20 MB gives "20MB",
// and 1025 bytes give "2KB".
std::string sizeLabel(size_t bytes) {
    if (bytes >= (1u << 20)) {
        double mb = static_cast<double>(bytes) / (1 << 20);
        char buf[32];
        std::snprintf(buf, sizeof buf, mb < 10 ? "%.1fMB" : "%.0fMB", mb);
        return buf;
    }
    // Adding 1023 rounds up, so a small non-empty file never shows as 0KB.
    return std::to_string((bytes + 1023) / 1024) + "KB";
}

// --- parse: text in memory to a tree ------------------------------------------
void parseWorkload(const bench::Options& o, const std::string& workload, const std::string& doc) {
    if (!bench::selected(o, workload)) return;
    // The lambdas keep this bare pointer, not the string, so doc must stay alive and unchanged
    // until runWorkload returns.
    const char* data = doc.data();
    // Some parsers below take the length as int32_t or int, so a document has to stay under 2^31
    // bytes.
    const size_t size = doc.size();
    // A case is a name and three steps: prepare, do the work to be measured, then return a check
    // value and free the result. Counting and freeing stay in the last step to keep them out of
    // the measured one.
    std::vector<Case> cases;

    // The lambdas capture by value, so the result lives in a shared holder: the work step stores
    // the tree there and the check step finds the same one. A plain captured pointer would give
    // each lambda its own copy.
    auto ours = std::make_shared<TreeNode*>(nullptr);
    cases.push_back({"ours", [] {},
                     [=] { *ours = parseBytes(data, static_cast<int32_t>(size), nullptr); },
                     [=] {
                         // Count first, then delete: the walk reads the nodes that the next line
                         // frees.
                         uint64_t n = countOurs(*ours);
                         delete *ours;
                         *ours = nullptr;
                         return n;
                     }});

    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml", [] {},
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
                     },
                     [=] {
                         // The document object converts to its own root node, which is the
                         // starting point countPugi expects.
                         uint64_t n = countPugi(**pugi);
                         pugi->reset();
                         return n;
                     }});

    auto lx = std::make_shared<xmlDocPtr>(nullptr);
    cases.push_back({"libxml2", [] {},
                     [=] {
                         *lx = xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr,
                                             kLibxmlOptions);
                     },
                     [=] {
                         uint64_t n = countLibxml(*lx);
                         // xmlReadMemory returns null when it fails; countLibxml then gives 0 and
                         // xmlFreeDoc accepts the null.
                         xmlFreeDoc(*lx);
                         *lx = nullptr;
                         return n;
                     }});

    auto tiny = std::make_shared<std::unique_ptr<tinyxml2::XMLDocument>>();
    cases.push_back({"tinyxml2", [] {},
                     [=] {
                         *tiny = std::make_unique<tinyxml2::XMLDocument>();
                         (*tiny)->Parse(data, size);
                     },
                     [=] {
                         uint64_t n = countTiny(**tiny);
                         tiny->reset();
                         return n;
                     }});

    // RapidXML parses in place and destroys its input: the copy it needs is
    // part of its time.
    struct Rapid {
        // RapidXML's nodes point into this buffer instead of copying names and values. It is
        // declared before doc so that it is destroyed after it, and it must not grow once parsing
        // has begun.
        std::vector<char> text;
        rapidxml::xml_document<> doc;
        // Stays false when the parser throws, so the check reports 0 instead of counting a
        // half-built tree.
        bool ok = false;
    };
    auto rapid = std::make_shared<std::unique_ptr<Rapid>>();
    cases.push_back({"rapidxml", [] {},
                     [=] {
                         *rapid = std::make_unique<Rapid>();
                         Rapid& r = **rapid;
                         r.text.assign(data, data + size);
                         // The parser is given no length and stops at the terminating zero, so
                         // this must be added before the parse.
                         r.text.push_back('\0');
                         // RapidXML reports malformed input by throwing. Catching it here lets the
                         // remaining parsers and documents still run.
                         try {
                             r.doc.parse<0>(r.text.data());
                             r.ok = true;
                         } catch (const rapidxml::parse_error&) {
                         }
                     },
                     [=] {
                         uint64_t n = (*rapid)->ok ? countRapid(&(*rapid)->doc) : 0;
                         rapid->reset();
                         return n;
                     }});

    auto expatCount = std::make_shared<uint64_t>(0);
    // The callback only ever adds to the counter, so it has to be zeroed before each run;
    // otherwise a second run over 10 elements would report 20.
    cases.push_back({"expat", [=] { *expatCount = 0; },
                     [=] {
                         XML_Parser p = XML_ParserCreate(nullptr);
                         // Expat's callbacks are plain function pointers and cannot capture, so
                         // the counter travels as user data. The holder captured by the lambda
                         // keeps that address valid.
                         XML_SetUserData(p, expatCount.get());
                         XML_SetElementHandler(
                             p,
                             [](void* user, const XML_Char*, const XML_Char**) {
                                 ++*static_cast<uint64_t*>(user);
                             },
                             [](void*, const XML_Char*) {});
                         // The final 1 marks this buffer as the last piece of input, so expat
                         // finishes the document instead of waiting for more.
                         XML_Parse(p, data, static_cast<int>(size), 1);
                         XML_ParserFree(p);
                     },
                     [=] { return *expatCount; }});

    bench::runWorkload(o, workload, size, cases);
}

// --- load: LoadXml through the interface, from a UTF-16 string ---------------
void loadWorkload(const bench::Options& o, const std::string& workload, const std::string& doc) {
    if (!bench::selected(o, workload)) return;
    std::u16string wide = bench::toUtf16(doc);
    // The length is in UTF-16 units, not bytes. The custom deleter ties the string to the lambdas
    // that capture it, so it is freed through SysFreeString when the last of them goes.
    std::shared_ptr<OLECHAR> bstr(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())),
                                  SysFreeString);
    // Must be taken before the move below empties wide. The peers want bytes: "<a/>" is 4 units
    // but 8 bytes.
    const size_t wideBytes = wide.size() * sizeof(char16_t);
    // The peers read this copy of the text while our object reads the BSTR. Both hold the same
    // UTF-16 units, and the peers are told it is little-endian, which presumes a little-endian
    // machine.
    std::shared_ptr<std::u16string> keep = std::make_shared<std::u16string>(std::move(wide));
    std::vector<Case> cases;

    auto obj = std::make_shared<COrvalexXml*>(nullptr);
    auto loaded = std::make_shared<LONG>(0);
    // The object is created in the prepare step, so the measured step contains the LoadXml call
    // alone.
    cases.push_back({"ours", [=] { *obj = COrvalexXml::create(); },
                     [=] { (*obj)->LoadXml(bstr.get(), loaded.get()); },
                     [=] {
                         // The held tree is walked only if the load reported success, and before
                         // Release, which may delete the tree along with the object.
                         uint64_t n = *loaded ? countOurs((*obj)->heldNode()) : 0;
                         (*obj)->Release();
                         *obj = nullptr;
                         return n;
                     }});

    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml", [] {},
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_buffer(keep->data(), wideBytes, pugi::parse_default,
                                              pugi::encoding_utf16_le);
                     },
                     [=] {
                         uint64_t n = countPugi(**pugi);
                         pugi->reset();
                         return n;
                     }});

    auto lx = std::make_shared<xmlDocPtr>(nullptr);
    cases.push_back({"libxml2", [] {},
                     [=] {
                         *lx = xmlReadMemory(reinterpret_cast<const char*>(keep->data()),
                                             static_cast<int>(wideBytes), nullptr, "UTF-16LE",
                                             kLibxmlOptions);
                     },
                     [=] {
                         uint64_t n = countLibxml(*lx);
                         xmlFreeDoc(*lx);
                         *lx = nullptr;
                         return n;
                     }});
    // The size passed on is that of the UTF-8 document, not wideBytes, so load figures refer to
    // the same size as parse figures for that document.
    bench::runWorkload(o, workload, doc.size(), cases);
}

// --- write: the tree back to text, without indentation -------------------------
// The check is the number of start tags in the output ('<' not followed by
// '/', '?' or '!'), comments and CDATA sections passed over: the same for
// every writer of the same tree, whether it writes empty elements as <a/> or
// <a></a>, and whether it keeps comments (libxml2 does, we and pugixml drop
// them).
uint64_t startTags(const char* p, size_t n) {
    uint64_t tags = 0;
    const char* end = p + n;
    // Returns the position just after the marker, or end if it is missing, so an unclosed comment
    // or section finishes the scan. memmem takes a length and needs no terminating zero.
    auto skipPast = [&](const char* from, const char* marker) {
        const char* hit =
            static_cast<const char*>(memmem(from, end - from, marker, std::strlen(marker)));
        return hit ? hit + std::strlen(marker) : end;
    };
    // Each branch moves p forward, which is what makes the loop end: at end the remaining length
    // is 0 and memchr returns null. For example, <a><!--<b>--><c/></a> yields 2, for a and c.
    while ((p = static_cast<const char*>(std::memchr(p, '<', end - p))) != nullptr) {
        // The length test comes first so that memcmp cannot read beyond the end of the buffer.
        if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            p = skipPast(p + 4, "-->");
        } else if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            // Markup inside a section is only text: without this skip, <![CDATA[<x>]]> would add a
            // tag for x.
            p = skipPast(p + 9, "]]>");
        } else if (++p < end && *p != '/' && *p != '?' && *p != '!') {
            ++tags;
        }
    }
    return tags;
}

void writeWorkload(const bench::Options& o, const std::string& workload, const std::string& doc) {
    if (!bench::selected(o, workload)) return;
    // The trees are built once, outside the cases, and shared by each run, so no parsing enters
    // the write figures. Writing must therefore leave them unchanged.
    std::shared_ptr<TreeNode> ours(
        parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr));
    auto pugi = std::make_shared<pugi::xml_document>();
    pugi->load_buffer(doc.data(), doc.size());
    // The deleter is needed because libxml2 documents have to be released with xmlFreeDoc, not
    // delete.
    std::shared_ptr<xmlDoc> lx(
        xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, kLibxmlOptions),
        xmlFreeDoc);
    std::vector<Case> cases;

    auto out = std::make_shared<std::unique_ptr<StringBuffer>>();
    // Each run starts with a new buffer, so the cost of growing it belongs to the measured step;
    // the pugixml case does the same with its string.
    cases.push_back({"ours", [] {},
                     [=] {
                         *out = std::make_unique<StringBuffer>();
                         writeXml(ours.get(), **out);
                     },
                     [=] {
                         uint64_t n =
                             startTags((*out)->getString(), static_cast<size_t>((*out)->getSize()));
                         out->reset();
                         return n;
                     }});

    auto writer = std::make_shared<std::unique_ptr<StringWriter>>();
    cases.push_back({"pugixml", [] {},
                     [=] {
                         *writer = std::make_unique<StringWriter>();
                         // format_raw with an empty indent adds no line breaks or spaces. A
                         // declaration that pugixml may put in front does not disturb the check,
                         // since startTags ignores "<?".
                         pugi->save(**writer, "", pugi::format_raw, pugi::encoding_utf8);
                     },
                     [=] {
                         uint64_t n = startTags((*writer)->text.data(), (*writer)->text.size());
                         writer->reset();
                         return n;
                     }});

    auto mem = std::make_shared<xmlChar*>(nullptr);
    auto memSize = std::make_shared<int>(0);
    // The final 0 turns formatting off. libxml2 allocates the output itself and hands back its
    // pointer and size through the two holders.
    cases.push_back(
        {"libxml2", [] {}, [=] { xmlDocDumpFormatMemory(lx.get(), mem.get(), memSize.get(), 0); },
         [=] {
             uint64_t n =
                 startTags(reinterpret_cast<const char*>(*mem), static_cast<size_t>(*memSize));
             // The buffer came from libxml2's allocator, so it goes back through xmlFree, and only
             // after startTags has read it.
             xmlFree(*mem);
             *mem = nullptr;
             return n;
         }});
    bench::runWorkload(o, workload, doc.size(), cases);
}

// --- search: one breadth-first search that must visit the whole tree ---------
// By tag: the only <tail> is the last element. By attribute pattern: the only
// record whose name holds "zz9" is the last record.
void searchWorkload(const bench::Options& o, const std::string& workload, const std::string& doc,
                    bool byAttr) {
    if (!bench::selected(o, workload)) return;
    // As in the write workload, the trees are built once and only read by the searches, so the
    // runs can share them.
    std::shared_ptr<TreeNode> ours(
        parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr));
    auto pugi = std::make_shared<pugi::xml_document>();
    pugi->load_buffer(doc.data(), doc.size());
    std::shared_ptr<xmlDoc> lx(
        xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, kLibxmlOptions),
        xmlFreeDoc);
    std::vector<Case> cases;

    // Holds 1 for a hit and 0 for none. A search that misses its target thus differs from the
    // peers in the check value.
    auto found = std::make_shared<uint64_t>(0);
    cases.push_back({"ours", [] {},
                     [=] {
                         // The pattern *zz9* means "contains zz9", the same condition as strstr in
                         // the pugixml case and contains() in the XPath one.
                         TreeNode* hit = byAttr ? TreeSearch::byAttribute(ours.get(), nullptr,
                                                                          "record", "name", "*zz9*")
                                                : TreeSearch::byTag(ours.get(), nullptr, "tail");
                         *found = hit ? 1 : 0;
                     },
                     [=] { return *found; }});

    auto pfound = std::make_shared<uint64_t>(0);
    cases.push_back({"pugixml", [] {},
                     [=] {
                         // find_node goes depth first, unlike our search, but with the target at
                         // the end of the document it too has to pass nearly everything before the
                         // hit.
                         pugi::xml_node hit =
                             byAttr ? pugi->find_node([](pugi::xml_node n) {
                                 // The name is compared first, so the attribute is looked up on
                                 // records only. A missing attribute yields an empty string, which
                                 // keeps strstr valid.
                                 return std::strcmp(n.name(), "record") == 0 &&
                                        std::strstr(n.attribute("name").value(), "zz9") != nullptr;
                             })
                                    : pugi->find_node([](pugi::xml_node n) {
                                          return std::strcmp(n.name(), "tail") == 0;
                                      });
                         *pfound = hit ? 1 : 0;
                     },
                     [=] { return *pfound; }});

    auto lfound = std::make_shared<uint64_t>(0);
    cases.push_back({"libxml2", [] {},
                     [=] {
                         // Creating the context and compiling the expression are part of each
                         // measured search.
                         xmlXPathContextPtr ctx = xmlXPathNewContext(lx.get());
                         // XPath collects all matches instead of stopping at the first, so its
                         // check is the number of hits. It equals the 1 of the other two only if
                         // the target is unique in the document.
                         const char* expr = byAttr ? "//record[contains(@name,'zz9')]" : "//tail";
                         xmlXPathObjectPtr res =
                             xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr), ctx);
                         *lfound = res && res->nodesetval
                                       ? static_cast<uint64_t>(res->nodesetval->nodeNr)
                                       : 0;
                         // A failed evaluation leaves res null, which the test above and this call
                         // both tolerate. The result is released before the context it was
                         // evaluated in.
                         xmlXPathFreeObject(res);
                         xmlXPathFreeContext(ctx);
                     },
                     [=] { return *lfound; }});
    bench::runWorkload(o, workload, doc.size(), cases);
}

// --- sort: 100,000 children by an attribute -------------------------------------
// The peer has no sort of its own: each key looked up once, the (key, child)
// pairs sorted stably, the children moved back in order (pugiSortByKey).
void sortWorkload(const bench::Options& o) {
    const std::string workload = "sort-children-100000";
    if (!bench::selected(o, workload)) return;
    // Shared because the prepare steps parse it again for each run.
    auto text = std::make_shared<std::string>(bench::makeSortList(100000));
    std::vector<Case> cases;

    auto ours = std::make_shared<TreeNode*>(nullptr);
    // Sorting changes the tree, so the prepare step parses a new one each time. Reusing it would
    // make later runs sort a list already in order.
    cases.push_back(
        {"ours",
         [=] { *ours = parseBytes(text->data(), static_cast<int32_t>(text->size()), nullptr); },
         [=] { TreeSort::byAttribute(*ours, "k", true); },
         [=] {
             // Check: the children are now in order.
             uint64_t inOrder = 0;
             StringBuffer a, b;
             // Starts at 1 to compare each child with the one before it; a list with no children
             // or a single one has no pairs and skips the loop.
             for (int32_t i = 1; i < (*ours)->NumChildren(); ++i) {
                 (*ours)->childAt(i - 1)->getAttrValue("k", a);
                 (*ours)->childAt(i)->getAttrValue("k", b);
                 // Equal keys count as in order.
                 if (std::strcmp(a.getString(), b.getString()) <= 0) ++inOrder;
             }
             delete *ours;
             *ours = nullptr;
             // A list of n children has n - 1 neighbouring pairs, so a full sort gives n: 99,999
             // pairs plus 1 make 100,000. pugiChildrenInOrder starts from 1 for the same result.
             return inOrder + 1;
         }});

    auto pugi = std::make_shared<std::unique_ptr<pugi::xml_document>>();
    cases.push_back({"pugixml",
                     [=] {
                         *pugi = std::make_unique<pugi::xml_document>();
                         (*pugi)->load_buffer(text->data(), text->size());
                     },
                     [=] { bench::pugiSortByKey((*pugi)->first_child()); },
                     [=] {
                         // The document's first child is the list element, the same node the
                         // measured step sorted.
                         uint64_t inOrder = bench::pugiChildrenInOrder((*pugi)->first_child());
                         pugi->reset();
                         return inOrder;
                     }});
    bench::runWorkload(o, workload, text->size(), cases);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options o = bench::parseOptions(argc, argv);
    // Sets up libxml2's global state once, before the first document, so that this work does not
    // land in the first measured run.
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, bench::silentError);

    // One input with what the workloads need to name and choose it. For real files shape holds the
    // configured name, so only generated decides whether the searches apply.
    struct Doc {
        std::string label;  // shape-size
        std::string text;
        bool generated;
        std::string shape;
    };
    // Produces the inputs one at a time: each Doc is a temporary that dies when fn returns, so no
    // two of these large texts need to be kept for the whole run.
    auto each = [&](auto&& fn) {
        for (int mb : o.sizesMb) {
            for (const bench::Shape& shape : bench::shapes()) {
                std::string label = std::string(shape.name) + "-" + std::to_string(mb) + "MB";
                // With no selection everything is wanted. Otherwise the document is generated only
                // if at least one workload on it is selected, which saves building large texts for
                // nothing.
                bool wanted = o.only.empty();
                // These prefixes must match the ones used in the call to each below. A workload
                // whose prefix is not listed here would be passed over when it alone is selected.
                for (const char* op :
                     {"parse-", "load-", "write-", "search-tag-", "search-attr-"}) {
                    wanted = wanted || bench::selected(o, op + label);
                }
                if (!wanted) continue;
                // Widened before the shift, because 2048 << 20 no longer fits in an int.
                std::string text = shape.make(static_cast<size_t>(mb) << 20);
                fn(Doc{label, std::move(text), true, shape.name});
            }
        }
        // A real file's label contains its size, so it is read before any selection can be tested;
        // the workloads then decide for themselves.
        for (const auto& [name, path] : o.real) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) {
                // An unreadable file is reported as skipped and the rest still run.
                bench::skip("parse-" + name, "cannot read " + path);
                continue;
            }
            std::string text;
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
            fn(Doc{name + "-" + sizeLabel(text.size()), std::move(text), false, name});
        }
    };

    each([&](const Doc& d) {
        parseWorkload(o, "parse-" + d.label, d.text);
        loadWorkload(o, "load-" + d.label, d.text);
        writeWorkload(o, "write-" + d.label, d.text);
        // The searches look for a <tail> element and a "zz9" name that the generated shapes
        // provide; a real document need not contain either.
        if (d.generated) {
            searchWorkload(o, "search-tag-" + d.label, d.text, false);
            if (d.shape == "records") searchWorkload(o, "search-attr-" + d.label, d.text, true);
        }
    });
    // Called outside each because it generates its own list and does not depend on the chosen
    // sizes or files.
    sortWorkload(o);
    // Comes last, since it tears down libxml2's global state. By now the documents are gone: their
    // holders were local to the workload functions.
    xmlCleanupParser();
    return 0;
}
