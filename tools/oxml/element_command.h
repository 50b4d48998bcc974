// The shared steps of the commands that act on one element of a document
// ("oxml CMD FILE --tag T [OPTIONS]"): the command line, loading FILE ("-"
// for standard input) and finding the element, which is the first one
// tagged T in breadth-first order from the root (SearchForTag), and writing
// the document afterwards (to standard output or -o FILE) with SaveXml's
// bytes: contents that the commands restore may hold any bytes, which a COM
// string would not carry unchanged.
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

// Reports what the element's calls logged as warnings and writes the
// document where the line says (secret: decrypted content, mode 0600 in a
// new file); false after reporting why not.
bool finishElementCommand(const OptionValues& line, TaggedElement& target, bool secret = false);
