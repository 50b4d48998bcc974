// A document of count small records (an attribute pair and one child each)
// and a parse of it, for tests that need many parsed nodes.
#pragma once

#include <string>

#include "xml/tree_node.h"
#include "xml/xml_parser.h"

inline std::string recordsText(int count) {
    std::string text = "<list>";
    for (int i = 0; i < count; ++i)
        text += "<item id=\"" + std::to_string(i) + "\" kind=\"k\"><name>n" + std::to_string(i) +
                "</name></item>";
    return text + "</list>";
}

inline TreeNode* parseRecords(int count) {
    const std::string text = recordsText(count);
    return parseBytes(text.data(), static_cast<int32_t>(text.size()), nullptr);
}
