// The serializer's bytes of a node object's subtree, exactly as SaveXml
// writes them. GetXml would carry them through a COM string, which changes
// bytes that are not UTF-8 (a document in another charset, binary content
// restored into a node); so SaveXml writes them into a memory file
// (MemoryFile), never a file on disk, and they go on from there.
#pragma once

#include <string>

#include "OrvalexXml.h"

class MemoryFile;
class OutputFile;

// SaveXml of node into file; false after reporting why not.
bool saveInto(IOrvalexXml* node, MemoryFile& file);

// The bytes in a string; false after reporting why they could not be had.
bool serializedXml(IOrvalexXml* node, std::string& bytes);

// Appends the bytes to out (not yet committed); false after reporting.
bool writeSerialized(IOrvalexXml* node, OutputFile& out);

// The same bytes for one node of many (a search's matches): read from the
// component in memory (a node list of the node itself, its ItemBytes), which
// spares a memory file and a SaveXml per node. False after reporting.
bool writeNodeBytes(IOrvalexXml* node, OutputFile& out);

// The bytes of a VT_ARRAY | VT_UI1 value ("" for any other).
std::string bytesOf(const VARIANT& value);

// The whole result of a command: the node's bytes to the output named by
// path ("" or "-" for standard output), committed; false after reporting.
bool writeDocument(IOrvalexXml* node, const std::string& path, bool secret = false);
