// The shared steps of the commands that act on one element of a document
// ("oxml CMD FILE --tag T [OPTIONS]"): the command line, loading FILE ("-"
// for standard input) and finding the element, which is the first one
// tagged T in breadth-first order from the root (SearchForTag), and writing
// the document afterwards with printSerialized: contents that the commands
// restore may hold any bytes, which a COM string would not carry unchanged.
#pragma once

#include <string>
#include <vector>

#include "node_handle.h"
#include "option_values.h"
#include "serialized_xml.h"

// "" when args are FILE, --tag T and (in any order) the given flags and
// options with values; else what is wrong, for usageError.
std::string parseElementCommand(const std::string& name, const std::vector<std::string>& args,
                                const std::vector<const char*>& flags,
                                const std::vector<const char*>& valued, OptionValues& line);

struct TaggedElement {
    NodeHandle document;  // on the root
    NodeHandle element;   // on the element found
};

// Loads the line's FILE and finds the element; false after printing why
// not.
bool loadTaggedElement(const OptionValues& line, TaggedElement& target);
