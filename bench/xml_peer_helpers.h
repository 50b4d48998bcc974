// What the XML comparison programs share about their peers: libxml2's
// options and silenced error output, and a pugixml writer into a string.
#pragma once

#include <libxml/parser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Parse options for libxml2: no network, no limits on huge documents.
constexpr int kLibxmlOptions = XML_PARSE_NONET | XML_PARSE_HUGE;

// For xmlSetGenericErrorFunc: the peers' complaints about bad input are not
// part of any figure.
inline void silentError(void*, const char*, ...) {}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// The sort peer (pugixml has no sort): each child's key k looked up once,
// the (key, child) pairs sorted stably, the children moved back in order.
inline void pugiSortByKey(pugi::xml_node list) {
    std::vector<std::pair<const char*, pugi::xml_node>> kids;
    for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling())
        kids.emplace_back(c.attribute("k").value(), c);
    std::stable_sort(kids.begin(), kids.end(), [](const auto& x, const auto& y) {
        return std::strcmp(x.first, y.first) < 0;
    });
    for (auto& c : kids) list.append_move(c.second);
}

// The check of a sort: 1 + the neighbours in order by key k.
inline uint64_t pugiChildrenInOrder(const pugi::xml_node& list) {
    uint64_t inOrder = 1;
    for (pugi::xml_node c = list.first_child(); c && c.next_sibling(); c = c.next_sibling()) {
        if (std::strcmp(c.attribute("k").value(), c.next_sibling().attribute("k").value()) <= 0)
            ++inOrder;
    }
    return inOrder;
}

}  // namespace bench
