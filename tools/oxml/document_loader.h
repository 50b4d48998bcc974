// Loading and printing documents for the commands. A file is loaded with
// LoadXmlFile, standard input ("-") with LoadXml; AutoFix and
// ValidatingParser as asked. While a large input loads on a terminal with
// the component's own parser, a progress bar on standard error follows the
// parse (ParsePercentDone through the object's connection point). When
// loading fails the object's log goes to standard error as text.
#pragma once

#include <string>

#include "node_handle.h"

struct LoadRequest {
    std::string source;  // a file name, or "-" for standard input
    bool autoFix = false;
    bool validating = false;  // load with the validating parser
};

// The loaded node object, or an empty handle after printing why not.
NodeHandle loadDocument(const LoadRequest& request);

// Writes the XML text of the node's subtree (GetXml's text) to standard
// output; false after printing why it could not.
bool printXml(IOrvalexXml* node);

// Prints the node object's log as text to standard error, or fallback when
// the log is empty.
void printLog(IOrvalexXml* node, const std::string& fallback);
