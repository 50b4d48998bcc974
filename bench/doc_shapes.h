// Generated documents of the shapes the benchmarks use, from a fixed seed so
// that every run and every implementation sees the same bytes:
//   records  many small elements with attributes and short text fields
//   text     long character data (paragraphs of several kilobytes)
//   attrs    elements with 30 attributes each, no text
//   deep     chains of 1000 nested elements (libxml2 refuses more than 2048
//            levels and RapidXML recurses once per level; tinyxml2 refuses
//            more than 100 levels, so it has no figure on this shape)
// Every document holds one <tail> element, the last element of the deepest
// level, and in the records shape only the last record's name holds "zz9",
// so that a search for either, breadth-first or depth-first, must walk the
// whole tree. A document grows by whole units until it reaches the target
// size, then the root is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class Words {
  public:
    explicit Words(uint32_t seed = 12345) : m_state(seed) {}
    const char* next() {
        static const char* const kWords[32] = {
            "alpha",  "bravo",  "charlie", "delta",  "echo",    "foxtrot",  "golf",    "hotel",
            "india",  "juliet", "kilo",    "lima",   "mike",    "november", "oscar",   "papa",
            "quebec", "romeo",  "sierra",  "tango",  "uniform", "victor",   "whiskey", "xray",
            "yankee", "zulu",   "amber",   "basalt", "cobalt",  "dune",     "ember",   "fjord"};
        return kWords[nextInt() % 32];
    }
    uint32_t nextInt() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

  private:
    uint32_t m_state;
};

inline void appendWords(std::string& out, Words& w, int count) {
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += w.next();
    }
}

inline std::string makeRecords(size_t target) {
    Words w;
    std::string s;
    s.reserve(target + 4096);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n";
    for (uint32_t id = 0; s.size() < target; ++id) {
        s += "<record id=\"";
        s += std::to_string(id);
        s += "\" name=\"";
        appendWords(s, w, 2);
        s += "\" kind=\"";
        s += w.next();
        s += "\" price=\"";
        s += std::to_string(w.nextInt() % 10000);
        s += ".50\"><title>";
        appendWords(s, w, 4);
        s += "</title><qty>";
        s += std::to_string(w.nextInt() % 100);
        s += "</qty><note>";
        appendWords(s, w, 3);
        s += " &amp; ";
        appendWords(s, w, 2);
        s += "</note></record>\n";
    }
    s += "<record id=\"last\" name=\"zz9 end\" kind=\"end\" price=\"0\"><title>end</title>"
         "<note>end<tail/></note></record>\n</catalog>\n";
    return s;
}

inline std::string makeText(size_t target) {
    Words w;
    std::string s;
    s.reserve(target + 16384);
    s += "<?xml version=\"1.0\"?>\n<book>\n";
    for (int sec = 0; s.size() < target; ++sec) {
        s += "<section title=\"";
        appendWords(s, w, 3);
        s += "\">\n";
        for (int p = 0; p < 8; ++p) {
            s += "<para>";
            int words = 400 + static_cast<int>(w.nextInt() % 600);
            for (int i = 0; i < words; ++i) {
                s += w.next();
                uint32_t r = w.nextInt() % 40;
                s += r == 0 ? ".\n" : r == 1 ? " &lt;b&gt; " : r == 2 ? " &amp; " : " ";
            }
            s += "</para>\n";
        }
        s += "</section>\n";
    }
    s += "<section title=\"end\"><para>end<tail/></para></section>\n</book>\n";
    return s;
}

inline std::string makeAttrs(size_t target) {
    Words w;
    std::string s;
    s.reserve(target + 4096);
    s += "<?xml version=\"1.0\"?>\n<items>\n";
    for (uint32_t id = 0; s.size() < target; ++id) {
        s += "<item";
        for (int a = 0; a < 30; ++a) {
            s += " a";
            s += std::to_string(a);
            s += "=\"";
            s += w.next();
            if (a == 7) s += " &quot;q&quot;";
            s += "\"";
        }
        s += "/>\n";
    }
    s += "<item a0=\"end\"><tail/></item>\n</items>\n";
    return s;
}

inline std::string makeDeep(size_t target) {
    Words w;
    std::string s;
    s.reserve(target + 65536);
    s += "<?xml version=\"1.0\"?>\n<forest>\n";
    const int depth = 1000;
    bool last = false;
    while (!last) {
        last = s.size() + 16 * depth >= target;
        for (int d = 0; d < depth; ++d) {
            s += "<n d=\"";
            s += std::to_string(d);
            s += "\">";
            s += w.next();
        }
        if (last) s += "<tail/>";
        for (int d = 0; d < depth; ++d) s += "</n>";
        s += '\n';
    }
    s += "</forest>\n";
    return s;
}

struct Shape {
    const char* name;
    std::string (*make)(size_t);
};

// The sort workloads' document: a list of n empty children, each with a
// short text key k (a word and a number).
inline std::string makeSortList(int n) {
    Words w(777);
    std::string doc = "<list>\n";
    for (int i = 0; i < n; ++i) {
        doc += "<r k=\"";
        doc += w.next();
        doc += std::to_string(w.nextInt() % 100000);
        doc += "\"/>\n";
    }
    doc += "</list>\n";
    return doc;
}

// UTF-8 to UTF-16 (little-endian in memory, as a BSTR holds it).
inline std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    while (p < end) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) c &= (0x3F >> more);
        for (; more > 0 && p < end; --more) c = (c << 6) | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

inline const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"records", makeRecords}, {"text", makeText}, {"attrs", makeAttrs}, {"deep", makeDeep}};
    return all;
}

}  // namespace bench
