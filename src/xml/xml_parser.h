// The XML parser: a forgiving single-pass scanner that turns text into a
// TreeNode tree. It works on bytes in whatever encoding they are (no
// conversion, no byte-order mark, the declared encoding is not applied),
// keeps the document type declaration and other processing instructions only
// as raw text on the root, drops comments, decodes only &lt; &gt; &quot; and
// &amp;, and lets every end tag close the element that is open. Problems are
// logged and the parse goes on; any text with an element gives a tree.
//
// Also here: the two helpers that read and write the attributes of the XML
// declaration kept on a tree's root (encoding, standalone).
#pragma once

#include <cstdint>

class LogBase;
class ParseEngine;
class ProgressMonitor;
class StringBuffer;
class TreeNode;

// Runs the main loop over the engine's text from its position: the root of
// the new tree (owned by the caller), or null when the text held no element.
// Problems are logged (when a log is given) and the parse goes on with what
// it has; only an unclosed comment ends it early. The monitor, when given,
// hears the position at every end tag and 100 at the end.
TreeNode* parseXml(ParseEngine& engine, LogBase* log, ProgressMonitor* monitor);
// Parses text where it is, without a log.
TreeNode* parseText(const StringBuffer& text, ProgressMonitor* monitor);
// The same for a text the caller gives up (a conversion made only to be
// parsed): the memory of what the parse has passed may go back to the system
// as it goes, so afterwards the text is empty.
TreeNode* parseTextOnce(StringBuffer& text, ProgressMonitor* monitor);
// Copies count bytes into a scanner and parses them without a log.
TreeNode* parseBytes(const void* bytes, int32_t count, ProgressMonitor* monitor);
// Loads the file (logging as the file loader does, then "Failed to
// initialize parse engine." when it cannot), removes control characters when
// removeControl is set, and parses with the log.
TreeNode* parseFile(const char* path, LogBase* log, bool removeControl, ProgressMonitor* monitor);

// --- The XML declaration of a tree ----------------------------------------------
// The value of the named attribute of the declaration held by node's root;
// false (out emptied) when there is no declaration or no such attribute.
bool getDeclarationAttr(const TreeNode* node, const char* name, StringBuffer& out);
// Sets the named attribute of the declaration held by node's root, moving it
// to the end of the list; a root without declaration gets one tagged "xml"
// with version="1.0" first.
void setDeclarationAttr(TreeNode* node, const char* name, const char* value);
// Sets the declaration's encoding as setDeclarationAttr does, but keeps it
// before a standalone attribute, as XML requires (a conversion must leave a
// document that strict parsers still read).
void setDeclarationEncoding(TreeNode* node, const char* value);
