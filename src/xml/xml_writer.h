// The XML writer: appends a node and its whole subtree to a StringBuffer as
// XML text in one fixed, compact layout: no indentation, LF line ends, an LF
// after every end tag and after the declaration, never the empty-element
// form, and long character data wrapped at whitespace after 80 columns. Tags,
// attributes and content are written as the tree holds them; no character
// set is converted. A root's declaration and document-type text (and those of
// a former root attached inside the tree) are written before it. Writing uses
// an explicit stack, so any depth of nesting is fine.
#pragma once

class ByteSink;
class StringBuffer;
class TreeNode;

// The node and its subtree.
void writeXml(const TreeNode* node, StringBuffer& out);
// The same bytes handed to sink in pieces as they are made, through a work
// area of areaSize bytes (a piece longer than the area comes on its own),
// so that the whole text is never held at once. A megabyte by default: large
// enough that handing it on costs little per byte, small enough to stay in
// the processor's caches.
constexpr int kStreamArea = 1 << 20;
void writeXml(const TreeNode* node, ByteSink& sink, int areaSize = kStreamArea);
// '<', the tag ("nothing" when it has none), the attributes, '>'.
void writeStartTag(const TreeNode* node, StringBuffer& out);
// The content: escaped and wrapped, or as a CDATA section when flagged.
void writeContent(const TreeNode* node, StringBuffer& out);
// "</", the tag, '>' and LF.
void writeEndTag(const TreeNode* node, StringBuffer& out);
