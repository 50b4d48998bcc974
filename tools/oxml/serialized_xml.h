// The serializer's bytes of a node object's subtree, exactly as SaveXml
// writes them. GetXml would carry them through a COM string, which changes
// bytes that are not UTF-8 (a document in another charset, binary content
// restored into a node); SaveXml writes them unchanged, so the node is saved
// into a file in a fresh private temporary directory (removed at once) and
// the file's bytes are the result.
#pragma once

#include <string>

#include "OrvalexXml.h"

// False after printing why the bytes could not be had.
bool serializedXml(IOrvalexXml* node, std::string& bytes);

// Writes serializedXml's bytes to standard output; false after printing why
// it could not.
bool printSerialized(IOrvalexXml* node);
