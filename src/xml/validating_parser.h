// The validating-parser path: a document parsed and validated by the DOM
// parser (orvalex_xml_document.h) and copied into a TreeNode tree.
//
// The copy: the document element becomes the root, with its attributes in
// order; below it every text is trimmed and every CDATA section taken as it
// is, both joined to the parent's content with no separator (the CDATA flag
// is never set); every other node (element, comment, processing instruction)
// becomes a child tagged with its DOM name, holding its value as content and
// its attributes. The XML declaration and the document type are not carried
// over. The copy walks the DOM with an explicit stack, never recursion.
#pragma once

class OrvalexXmlNode;
class StringBuffer;
class TreeNode;

// A new tree (owned by the caller) from the XML text, or null with the
// parser's reason, or "Failed to get root element of XML document", appended
// to errorText. Failures of the parser itself throw.
TreeNode* buildTreeFromDom(const StringBuffer& xml, StringBuffer& errorText);

// Copies domNode and everything below it under parent, as described above.
void convertDomNode(TreeNode* parent, const OrvalexXmlNode& domNode);
