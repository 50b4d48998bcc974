// Component: how oxml reaches the XML component, the way any client of an
// in-process COM server does: the component library beside the platform
// library oxml runs with (as installed: both in the prefix's library
// directory) is loaded once, its DllGetClassObject gives the class factory of
// OrvalexXml, and every node object comes from that factory's CreateInstance
// as an IOrvalexXml. Without that file, the factory comes from the class the
// registry names (CoGetClassObject), so no registry is needed, nor read,
// while the library is in its place.
//
// The library is loaded on the first request, so that commands that never
// need a node object (help, usage errors) work without it. When it cannot be
// loaded, or gives no factory, every request prints the same clear reason on
// standard error and answers null.
#pragma once

#include <cstdint>
#include <string>

#include "OrvalexXml.h"

// A new node object (one reference, the caller's), or null after printing
// why there is none.
IOrvalexXml* newNodeObject();

// Where oxml looks for the component library first.
std::string componentLibraryPath();
