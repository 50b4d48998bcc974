// Linear cost: each operation runs on an input that doubles, from a small
// size up to a limit (1 GB of document where memory allows), and prints one
// line per size for bench/report.py:
//   LINEAR <operation> <n> <median ns>
// Twice the input should take about twice the time; four times means the
// operation is quadratic. An operation stops doubling once one run takes
// longer than the time budget, so a quadratic one ends early instead of
// running for hours; its last figures show why. The document sizes get four
// times the budget, so that they reach 1 GB.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "com/c_orvalex_xml.h"
#include "data/data_buffer.h"
#include "doc_shapes.h"
#include "oleauto.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"
#include "xml/tree_search.h"
#include "xml/tree_sort.h"
#include "xml/xml_parser.h"
#include "xml/xml_writer.h"

namespace {

struct Limits {
    uint64_t maxMb = 1024;
    int64_t budgetNs = 4'000'000'000;  // one run longer than this ends the doubling
    // Bytes of memory a run at n needs (0: no check); the doubling stops before
    // a size that the memory available now cannot hold with room to spare.
    std::function<uint64_t(uint64_t)> needs;
};

// Bytes of memory the system can still give (MemAvailable), 0 if unknown.
uint64_t availableBytes() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    uint64_t kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "MemAvailable: %llu kB",
                        reinterpret_cast<unsigned long long*>(&kb)) == 1)
            break;
    }
    std::fclose(f);
    return kb * 1024;
}

void report(const char* op, uint64_t n, int64_t ns) {
    std::printf("LINEAR %s %llu %lld\n", op, static_cast<unsigned long long>(n),
                static_cast<long long>(ns));
    std::fflush(stdout);
}

// Runs setup (untimed), body (timed) and teardown (untimed) at n, 2n, 4n, ...
// up to maxN, taking the median of three runs while runs are short. The
// doubling stops before a run that would take longer than the budget, judged
// from the last step's growth (at least twice the time for twice the input).
void doubling(const Limits& lim, const char* op, uint64_t n0, uint64_t maxN,
              const std::function<void(uint64_t)>& setup, const std::function<void(uint64_t)>& body,
              const std::function<void(uint64_t)>& teardown) {
    int64_t previous = 0;
    for (uint64_t n = n0; n <= maxN; n *= 2) {
        if (lim.needs) {
            // Other processes share the machine: keep 2 GB and a quarter of what is free for them.
            uint64_t available = availableBytes();
            uint64_t spare = available > (2ull << 30) ? (available - (2ull << 30)) / 4 * 3 : 0;
            if (available && lim.needs(n) > spare) {
                std::printf(
                    "NOTE %s stopped before n=%llu: it needs about %llu MB, %llu MB are "
                    "available\n",
                    op, static_cast<unsigned long long>(n),
                    static_cast<unsigned long long>(lim.needs(n) >> 20),
                    static_cast<unsigned long long>(available >> 20));
                std::fflush(stdout);
                break;
            }
        }
        std::vector<int64_t> t;
        for (int r = 0; r < 3; ++r) {
            setup(n);
            int64_t t0 = bench::nowNs();
            body(n);
            int64_t t1 = bench::nowNs();
            teardown(n);
            t.push_back(t1 - t0);
            if (t1 - t0 > lim.budgetNs / 8) break;
        }
        std::sort(t.begin(), t.end());
        const int64_t median = t[t.size() / 2];
        report(op, n, median);
        const double growth =
            previous > 0 ? std::max(2.0, static_cast<double>(median) / previous) : 2.0;
        const double next = static_cast<double>(median) * growth;
        previous = median;
        if (n * 2 <= maxN && next > static_cast<double>(lim.budgetNs)) {
            std::printf(
                "NOTE %s stopped doubling after n=%llu: the next run would take about %.1f s\n", op,
                static_cast<unsigned long long>(n), next / 1e9);
            std::fflush(stdout);
            break;
        }
    }
}

uint64_t countNodes(const TreeNode* root) {
    uint64_t n = 0;
    std::vector<const TreeNode*> stack{root};
    while (!stack.empty()) {
        const TreeNode* t = stack.back();
        stack.pop_back();
        ++n;
        for (int32_t i = 0, k = t->NumChildren(); i < k; ++i) stack.push_back(t->childAt(i));
    }
    return n;
}

// Parse, write and delete the records shape, from 1 MB to the limit; also
// LoadXml and GetXml through the interface.
void documentSizes(const Limits& limits) {
    // These are linear and must reach the largest size: a longer budget.
    Limits lim = limits;
    lim.budgetNs *= 4;
    // Positions are 32-bit: a document stays below 2 GB. Parsing and writing
    // keep the text, the scanner's copy, the tree (about 9 bytes per byte of
    // records text) and the output: about 12 bytes per byte; loading through
    // the interface adds the UTF-16 string and its conversion.
    const uint64_t maxMb = std::min<uint64_t>(lim.maxMb, 1024);
    lim.needs = [](uint64_t mb) { return mb * (12ull << 20); };
    Limits wideLim = lim;
    wideLim.needs = [](uint64_t mb) { return mb * (16ull << 20); };
    std::string doc;
    TreeNode* root = nullptr;
    std::unique_ptr<StringBuffer> out;
    uint64_t docMb = 0;
    auto make = [&](uint64_t mb) {
        if (docMb != mb) doc = bench::makeRecords(mb << 20);
        docMb = mb;
    };
    doubling(
        lim, "parse-records-MB", 1, maxMb, make,
        [&](uint64_t) { root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr); },
        [&](uint64_t) {
            delete root;
            root = nullptr;
        });
    doubling(
        lim, "write-records-MB", 1, maxMb,
        [&](uint64_t mb) {
            make(mb);
            root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
            out = std::make_unique<StringBuffer>();
        },
        [&](uint64_t) { writeXml(root, *out); },
        [&](uint64_t) {
            out.reset();
            delete root;
            root = nullptr;
        });
    doubling(
        lim, "delete-records-MB", 1, maxMb,
        [&](uint64_t mb) {
            make(mb);
            root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
        },
        [&](uint64_t) {
            delete root;
            root = nullptr;
        },
        [](uint64_t) {});

    // Through the interface: UTF-16 in (twice the bytes), so half the limit.
    std::u16string wide;
    BSTR bstr = nullptr;
    COrvalexXml* obj = nullptr;
    LONG ok = 0;
    auto makeWide = [&](uint64_t mb) {
        make(mb);
        wide.assign(doc.begin(), doc.end());  // the records shape is ASCII
        bstr = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        obj = COrvalexXml::create();
    };
    auto dropWide = [&](uint64_t) {
        if (obj) obj->Release();
        obj = nullptr;
        SysFreeString(bstr);
        bstr = nullptr;
    };
    doubling(
        wideLim, "load-records-MB", 1, maxMb / 2, makeWide,
        [&](uint64_t) { obj->LoadXml(bstr, &ok); }, dropWide);
    BSTR xml = nullptr;
    doubling(
        wideLim, "getxml-records-MB", 1, maxMb / 2,
        [&](uint64_t mb) {
            makeWide(mb);
            obj->LoadXml(bstr, &ok);
        },
        [&](uint64_t) { obj->GetXml(&xml); },
        [&](uint64_t mb) {
            SysFreeString(xml);
            xml = nullptr;
            dropWide(mb);
        });
    doc.clear();
    doc.shrink_to_fit();
}

// One chain of n nested elements: the open-element stack, and deleting and
// writing a tree of any depth without recursion.
void deepChain(const Limits& limits) {
    Limits lim = limits;
    lim.needs = [](uint64_t n) { return n * 800; };  // a node with its children array, and the text
    std::string doc;
    TreeNode* root = nullptr;
    auto make = [&](uint64_t n) {
        doc.clear();
        doc.reserve(n * 8);
        for (uint64_t i = 0; i < n; ++i) doc += "<n>";
        for (uint64_t i = 0; i < n; ++i) doc += "</n>";
    };
    doubling(
        lim, "parse-chain-depth", 1 << 16, 1 << 22, make,
        [&](uint64_t) { root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr); },
        [&](uint64_t) {
            delete root;
            root = nullptr;
        });
    StringBuffer* out = nullptr;
    doubling(
        lim, "write-chain-depth", 1 << 16, 1 << 22,
        [&](uint64_t n) {
            make(n);
            root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
            out = new StringBuffer();
        },
        [&](uint64_t) { writeXml(root, *out); },
        [&](uint64_t) {
            delete out;
            delete root;
            root = nullptr;
        });
}

// n distinct tag names: every tag goes into the process-wide registry.
void distinctTags(const Limits& lim) {
    std::string doc;
    TreeNode* root = nullptr;
    doubling(
        lim, "parse-distinct-tags", 1 << 15, 1 << 21,
        [&](uint64_t n) {
            doc = "<r>";
            for (uint64_t i = 0; i < n; ++i) {
                doc += "<t";
                doc += std::to_string(i);
                doc += "/>";
            }
            doc += "</r>";
        },
        [&](uint64_t) { root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr); },
        [&](uint64_t n) {
            if (countNodes(root) != n + 1)
                std::printf("NOTE parse-distinct-tags: wrong node count\n");
            delete root;
            root = nullptr;
        });
}

// One element with n attributes: parsing adds each in turn, writing walks
// them all.
void manyAttributes(const Limits& lim) {
    std::string doc;
    TreeNode* root = nullptr;
    auto make = [&](uint64_t n) {
        doc = "<e";
        for (uint64_t i = 0; i < n; ++i) {
            doc += " a";
            doc += std::to_string(i);
            doc += "=\"v\"";
        }
        doc += "/>";
    };
    doubling(
        lim, "parse-attributes-of-one-element", 1 << 12, 1 << 21, make,
        [&](uint64_t) { root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr); },
        [&](uint64_t) {
            delete root;
            root = nullptr;
        });
    StringBuffer* out = nullptr;
    doubling(
        lim, "write-attributes-of-one-element", 1 << 12, 1 << 21,
        [&](uint64_t n) {
            make(n);
            root = parseBytes(doc.data(), static_cast<int32_t>(doc.size()), nullptr);
            out = new StringBuffer();
        },
        [&](uint64_t) { writeXml(root, *out); },
        [&](uint64_t) {
            delete out;
            delete root;
            root = nullptr;
        });
}

// A node with n children: appending them, removing them all, detaching them
// one by one from the last, reaching every child by index. The root is held
// as a node object holds it, so that detaching leaves the tree alive.
void wideNode(const Limits& lim) {
    TreeNode* root = nullptr;
    auto build = [&](uint64_t n) {
        root = new TreeNode("root", nullptr);
        root->addHold();
        for (uint64_t i = 0; i < n; ++i) root->AddChild(new TreeNode("c", nullptr));
    };
    auto drop = [&](uint64_t) {
        if (root->dropHold()) delete root;
        root = nullptr;
    };
    doubling(
        lim, "add-children", 1 << 15, 1 << 23, [&](uint64_t) { build(0); },
        [&](uint64_t n) {
            for (uint64_t i = 0; i < n; ++i) root->AddChild(new TreeNode("c", nullptr));
        },
        drop);
    doubling(
        lim, "remove-all-children", 1 << 13, 1 << 23, build,
        [&](uint64_t) { root->RemoveAllChildren(); }, drop);
    doubling(
        lim, "detach-children-from-last", 1 << 13, 1 << 23, build,
        [&](uint64_t) {
            while (TreeNode* c = root->lastChild()) {
                c->Detach();
                delete c;
            }
        },
        drop);
    uint64_t sum = 0;
    doubling(
        lim, "child-at-every-index", 1 << 15, 1 << 23, build,
        [&](uint64_t n) {
            for (uint64_t i = 0; i < n; ++i)
                sum += root->childAt(static_cast<int32_t>(i))->serial() & 1;
        },
        drop);
    if (sum == 0) std::printf("NOTE child-at-every-index saw no odd serial\n");
}

// Appending n MB in 1 KB pieces to the byte buffers.
void appends(const Limits& lim) {
    static char piece[1024];
    std::memset(piece, 'x', sizeof piece);
    std::unique_ptr<DataBuffer> data;
    doubling(
        lim, "databuffer-append-MB", 1, lim.maxMb,
        [&](uint64_t) { data = std::make_unique<DataBuffer>(); },
        [&](uint64_t mb) {
            for (uint64_t i = 0; i < mb * 1024; ++i) data->append(piece, sizeof piece);
        },
        [&](uint64_t) { data.reset(); });
    std::unique_ptr<StringBuffer> text;
    doubling(
        lim, "stringbuffer-append-MB", 1, std::min<uint64_t>(lim.maxMb, 1024),
        [&](uint64_t) { text = std::make_unique<StringBuffer>(); },
        [&](uint64_t mb) {
            for (uint64_t i = 0; i < mb * 1024; ++i) text->appendBytes(piece, sizeof piece);
        },
        [&](uint64_t) { text.reset(); });
}

// Finding every match in turn, each search resuming after the previous
// result, as FindNext-style loops do.
void searchResume(const Limits& lim) {
    TreeNode* root = nullptr;
    uint64_t found = 0;
    doubling(
        lim, "search-every-match", 1 << 10, 1 << 20,
        [&](uint64_t n) {
            root = new TreeNode("root", nullptr);
            for (uint64_t i = 0; i < n; ++i) {
                TreeNode* r = new TreeNode("record", nullptr);
                r->AddChild(new TreeNode("field", nullptr));
                root->AddChild(r);
            }
            found = 0;
        },
        [&](uint64_t) {
            for (TreeNode* hit = TreeSearch::byTag(root, nullptr, "record"); hit;
                 hit = TreeSearch::byTag(root, hit, "record"))
                ++found;
        },
        [&](uint64_t n) {
            if (found != n)
                std::printf("NOTE search-every-match found %llu of %llu\n",
                            static_cast<unsigned long long>(found),
                            static_cast<unsigned long long>(n));
            delete root;
            root = nullptr;
        });
}

// The loops a client writes through the interface over a node's n children
// or a chain of n nodes: each call is cheap, so the whole should be linear.
void naturalLoops(const Limits& lim) {
    IOrvalexXml* root = nullptr;
    // A root with n children tagged a and b in turn.
    auto load = [&](uint64_t n) {
        std::u16string text = u"<r>";
        for (uint64_t i = 0; i < n; ++i) text += i % 2 ? u"<b/>" : u"<a/>";
        text += u"</r>";
        BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        root = COrvalexXml::create();
        LONG ok = 0;
        root->LoadXml(bstr, &ok);
        SysFreeString(bstr);
        if (!ok) std::printf("NOTE the wide document did not load\n");
    };
    auto drop = [&](uint64_t) {
        root->Release();
        root = nullptr;
    };
    const uint64_t n0 = 10000, maxN = 1280000;
    uint64_t seen = 0;
    doubling(
        lim, "loop-get-nth-child-with-tag", n0, maxN, load,
        [&](uint64_t n) {
            BSTR tag = SysAllocString(u"a");
            for (uint64_t i = 0; i < n / 2; ++i) {
                IOrvalexXml* child = nullptr;
                root->GetNthChildWithTag(tag, static_cast<LONG>(i), &child);
                if (child) {
                    ++seen;
                    child->Release();
                }
            }
            SysFreeString(tag);
        },
        drop);
    doubling(
        lim, "loop-extract-child-by-index-0", n0, maxN, load,
        [&](uint64_t) {
            for (;;) {
                IOrvalexXml* child = nullptr;
                root->ExtractChildByIndex(0, &child);
                if (!child) break;
                ++seen;
                child->Release();
            }
        },
        drop);
    doubling(
        lim, "loop-remove-from-tree-first-child", n0, maxN, load,
        [&](uint64_t n) {
            for (uint64_t i = 0; i < n; ++i) {
                IOrvalexXml* child = nullptr;
                root->GetChild(0, &child);
                if (!child) break;
                child->RemoveFromTree();
                ++seen;
                child->Release();
            }
        },
        drop);
    doubling(
        lim, "loop-add-child-tree-chain-bottom-up", n0, maxN, [&](uint64_t) {},
        [&](uint64_t n) {
            root = COrvalexXml::create();
            for (uint64_t i = 1; i < n; ++i) {
                IOrvalexXml* above = COrvalexXml::create();
                above->AddChildTree(root);
                root->Release();
                root = above;
            }
            ++seen;
        },
        drop);
    if (seen == 0) std::printf("NOTE the loops saw no node\n");
}

void sortChildren(const Limits& lim) {
    TreeNode* root = nullptr;
    doubling(
        lim, "sort-children-by-attribute", 1 << 16, 1 << 22,
        [&](uint64_t n) {
            bench::Words w(99);
            root = new TreeNode("root", nullptr);
            for (uint64_t i = 0; i < n; ++i) {
                TreeNode* c = new TreeNode("r", nullptr);
                std::string k = std::string(w.next()) + std::to_string(w.nextInt() % 1000000);
                c->addAttribute("k", k.c_str());
                root->AddChild(c);
            }
        },
        [&](uint64_t) { TreeSort::byAttribute(root, "k", true); },
        [&](uint64_t) {
            delete root;
            root = nullptr;
        });
}

}  // namespace

int main(int argc, char** argv) {
    Limits lim;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--max-mb" && i + 1 < argc) {
            lim.maxMb = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--budget-ms" && i + 1 < argc) {
            lim.budgetNs = std::strtoll(argv[++i], nullptr, 10) * 1'000'000;
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--max-mb N] [--budget-ms N] [--only GROUP]\n",
                         argv[0]);
            return 2;
        }
    }
    struct Group {
        const char* name;
        void (*run)(const Limits&);
    };
    const Group groups[] = {
        {"documents", documentSizes},   {"chain", deepChain},     {"tags", distinctTags},
        {"attributes", manyAttributes}, {"children", wideNode},   {"appends", appends},
        {"loops", naturalLoops},        {"search", searchResume}, {"sort", sortChildren},
    };
    for (const Group& g : groups) {
        if (only.empty() || only == g.name) g.run(lim);
    }
    return 0;
}
