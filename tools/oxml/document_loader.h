// Loading documents for the commands, always from the document's bytes as
// they are: a file with LoadXmlFile; standard input ("-"), a FIFO or a
// device read whole into a memory file first and loaded from there the same
// way, so that no byte crosses a COM string. AutoFix and ValidatingParser as
// asked. While a large input loads on a terminal with the component's own
// parser, a progress bar on standard error follows the parse
// (ParsePercentDone through the object's connection point). A document that
// cannot be loaded is reported as "oxml: FILE: reason", where the reason is
// what the component logged or, when it says only that the parse failed,
// what the bytes show (empty, UTF-16, binary, no element, an unclosed
// comment).
#pragma once

#include <string>

#include "node_handle.h"

struct LoadRequest {
    std::string source;  // a file name, or "-" for standard input
    bool autoFix = false;
    bool validating = false;  // load with the validating parser
};

// The loaded node object, or an empty handle after reporting why not.
NodeHandle loadDocument(const LoadRequest& request);

// How messages name a source: "standard input" for "-", else the name.
std::string sourceLabel(const std::string& source);
