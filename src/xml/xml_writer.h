// The XML writer: appends a node and its whole subtree to a StringBuffer as
// XML text in one fixed, compact layout: no indentation, LF line ends, an LF
// after every end tag and after the declaration, never the empty-element
// form, and long character data wrapped at whitespace after 80 columns. Tags,
// attributes and content are written as the tree holds them; no character
// set is converted. A root's declaration and document-type text (and those of
// a former root attached inside the tree) are written before it. Writing uses
// an explicit stack, so any depth of nesting is fine.
#pragma once

class StringBuffer;
class TreeNode;

// The node and its subtree.
void writeXml(const TreeNode* node, StringBuffer& out);
// '<', the tag ("nothing" when it has none), the attributes, '>'.
void writeStartTag(const TreeNode* node, StringBuffer& out);
// The content: escaped and wrapped, or as a CDATA section when flagged.
void writeContent(const TreeNode* node, StringBuffer& out);
// "</", the tag, '>' and LF.
void writeEndTag(const TreeNode* node, StringBuffer& out);
