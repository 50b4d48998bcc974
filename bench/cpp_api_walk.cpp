// What orvalex.hpp costs over raw vtable calls: a walk over every element of
// a generated records document (50 MB by default), reading each element's
// tag, through the header ("ours") and through IOrvalexXml by hand
// ("raw-vtable"), each by the two routes the interface offers:
//   walk-children  a new node object per element (GetChild(i), Release)
//   walk-inplace   one object moved in place (FirstChild2, NextSibling2, GetParent2)
// and the load itself (parse() against LoadXml). The program is a client of
// liborvalexxml.so like any other: it links only the platform library.
// RESULT lines as bench/report.py reads them (no heap figures: the work
// happens inside the component library, which the counting allocator of the
// other programs does not see).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "doc_shapes.h"
#include "orvalex.hpp"

namespace {

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Tally {
    uint64_t elements = 0, tagChars = 0;
    uint64_t check() const { return elements * 1000003u + tagChars; }
};

void headerChildren(const orvalex::Node& n, Tally& t) {
    ++t.elements;
    t.tagChars += n.tag().size();
    for (const orvalex::Node& c : n.children()) headerChildren(c, t);
}

void rawChildren(IOrvalexXml* p, Tally& t) {
    ++t.elements;
    BSTR tag = nullptr;
    p->get_Tag(&tag);
    t.tagChars += orvalex::detail::utf16_to_utf8(reinterpret_cast<const char16_t*>(tag ? tag : u""),
                                                 SysStringLen(tag))
                      .size();
    SysFreeString(tag);
    LONG count = 0;
    p->get_NumChildren(&count);
    for (LONG i = 0; i < count; ++i) {
        IOrvalexXml* c = nullptr;
        p->GetChild(i, &c);
        rawChildren(c, t);
        c->Release();
    }
}

void headerInPlace(const orvalex::Node& n, Tally& t) {
    n.walk([&](const orvalex::Node& at, int) {
        ++t.elements;
        t.tagChars += at.tag().size();
    });
}

// The same moves by hand, on a second object on the root made the way a
// raw client would (GetRoot).
void rawInPlace(IOrvalexXml* root, Tally& t) {
    IOrvalexXml* c = nullptr;
    root->GetRoot(&c);
    int depth = 0;
    for (;;) {
        ++t.elements;
        BSTR tag = nullptr;
        c->get_Tag(&tag);
        t.tagChars += orvalex::detail::utf16_to_utf8(
                          reinterpret_cast<const char16_t*>(tag ? tag : u""), SysStringLen(tag))
                          .size();
        SysFreeString(tag);
        LONG found = 0;
        c->FirstChild2(&found);
        if (found) {
            ++depth;
            continue;
        }
        bool done = false;
        for (;;) {
            if (depth == 0) {
                done = true;
                break;
            }
            c->NextSibling2(&found);
            if (found) break;
            c->GetParent2(&found);
            --depth;
        }
        if (done) break;
    }
    c->Release();
}

struct Timed {
    std::vector<int64_t> ns;
    uint64_t check = 0;
    void print(const std::string& workload, const char* impl, uint64_t bytes) {
        std::sort(ns.begin(), ns.end());
        const int64_t median =
            ns.size() % 2 ? ns[ns.size() / 2] : (ns[ns.size() / 2 - 1] + ns[ns.size() / 2]) / 2;
        std::printf("RESULT %s %s %lld %lld 0 0 %llu %llu %d\n", workload.c_str(), impl,
                    static_cast<long long>(median), static_cast<long long>(ns.front()),
                    static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(check),
                    static_cast<int>(ns.size()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    int sizeMb = 50, reps = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--sizes") sizeMb = std::atoi(argv[i + 1]);  // one size; the first of a list
        if (a == "--reps") reps = std::atoi(argv[i + 1]);
    }
    const std::string text = bench::makeRecords(static_cast<size_t>(sizeMb) << 20);
    const std::string suffix = "-" + std::to_string(sizeMb) + "MB";
    orvalex::apartment com;

    // Load: the header's parse() against LoadXml by hand; the tree is freed in the timed part.
    Timed loadOurs, loadRaw;
    for (int r = 0; r < reps; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool ours = (k + r) % 2 == 0;
            orvalex::Node fresh = orvalex::Node::create();
            IOrvalexXml* p = ours ? nullptr : fresh.com().detach();
            if (p) fresh = orvalex::Node();  // the raw pointer holds the only reference
            const int64_t t0 = nowNs();
            if (ours) {
                orvalex::Node doc = std::move(fresh);
                doc.load_text(text);
                loadOurs.check = doc.children().size();
            } else {
                orvalex::bstr b(text);
                LONG ok = 0;
                p->LoadXml(b.get(), &ok);
                LONG n = 0;
                p->get_NumChildren(&n);
                loadRaw.check = static_cast<uint64_t>(n);
                p->Release();
            }
            (ours ? loadOurs : loadRaw).ns.push_back(nowNs() - t0);
        }
    }
    loadOurs.print("cpp-load" + suffix, "ours", text.size());
    loadRaw.print("cpp-load" + suffix, "raw-vtable", text.size());

    orvalex::Node doc = orvalex::parse(text);
    struct Route {
        const char* name;
        void (*ours)(const orvalex::Node&, Tally&);
        void (*raw)(IOrvalexXml*, Tally&);
    };
    for (const Route& route : {Route{"cpp-walk-children", headerChildren, rawChildren},
                               Route{"cpp-walk-inplace", headerInPlace, rawInPlace}}) {
        Timed ours, raw;
        for (int r = 0; r < reps; ++r) {
            for (int k = 0; k < 2; ++k) {
                const bool o = (k + r) % 2 == 0;
                Tally t;
                const int64_t t0 = nowNs();
                if (o) {
                    route.ours(doc, t);
                } else {
                    route.raw(doc.get(), t);
                }
                const int64_t t1 = nowNs();
                (o ? ours : raw).ns.push_back(t1 - t0);
                (o ? ours : raw).check = t.check();
            }
        }
        ours.print(route.name + suffix, "ours", text.size());
        raw.print(route.name + suffix, "raw-vtable", text.size());
    }
    std::fflush(stdout);
    return 0;
}
