// How oxml reports: one line "oxml: WHAT: reason" on standard error for an
// error, where the reason is the first error the component logged (its whole
// log follows only with -v/--verbose), and "oxml: warning: WHAT: text" for
// every error the component logged during a call that still succeeded.
#pragma once

#include <string>
#include <vector>

#include "OrvalexXml.h"

void setVerbose(bool verbose);
bool verbose();

// "oxml: what: reason" (or "oxml: reason" when what is empty).
void reportError(const std::string& what, const std::string& reason);
// "oxml: warning: what: text".
void reportWarning(const std::string& what, const std::string& text);

// The error messages of the node object's log, in order, one string each.
std::vector<std::string> loggedErrors(IOrvalexXml* node);

// With --verbose, the node object's whole log on standard error.
void printLogIfVerbose(IOrvalexXml* node);
// Reports a failed call on node: the first logged error (or fallback when
// the log holds none), then with --verbose the whole log.
void reportFailure(IOrvalexXml* node, const std::string& what, const std::string& fallback);
// Reports every error logged so far as a warning and clears the log, so
// that the next step's warnings are its own.
void reportWarnings(IOrvalexXml* node, const std::string& what);
