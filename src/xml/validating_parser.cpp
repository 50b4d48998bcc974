/*
 * Loads XML text into a DOM document, then rebuilds it as a TreeNode tree that the caller owns.
 * buildTreeFromDom makes the root from the document element and passes each of its child nodes to
 * convertDomNode. That function walks the nodes below in document order with a stack of frames,
 * and copyNode decides for each node whether it adds content, adds a child or only passes its
 * parent on.
 */
#include "xml/validating_parser.h"

#include <memory>
#include <vector>

#include "sys/ext_ptr_array.h"
#include "text/string_buffer.h"
#include "text/string_pair.h"
#include "xml/orvalex_xml_document.h"
#include "xml/tree_node.h"

namespace {

// The children of a DOM node still to copy, and the tree node they go under.
struct Frame {
    std::unique_ptr<OrvalexXmlNodeList> children;
    // Index of the next child to copy; it is raised before that child is descended into, so the
    // walk resumes at the following sibling.
    int32_t next;
    TreeNode* parent;
};

void copyAttributes(const OrvalexXmlNode& node, TreeNode& target) {
    OwnedObjectArray pairs;
    node.attributes(pairs);
    for (int32_t i = 0; i < pairs.getSize(); ++i) {
        const StringPair* pair = pairs.at<StringPair>(i);
        target.addAttribute(pair->name(), pair->value());
    }
}

// Copies one DOM node under parent. Returns the tree node the DOM node's
// children go under, or null when it has none to copy (text, CDATA).
TreeNode* copyNode(TreeNode* parent, const OrvalexXmlNode& node) {
    // An entity reference left unexpanded is no node of its own.
    if (node.isEntityReference()) return parent;
    StringBuffer name, value;
    node.name(name);
    node.value(value);
    if (name.equals("#text")) {
        value.trim();
        // Text " a " followed by a CDATA section " b " gives the content "a b "; whitespace-only
        // text adds nothing.
        if (!value.isEmpty()) parent->ContentBuffer().appendBuffer(value);
        return nullptr;
    }
    if (name.equals("#cdata-section")) {
        if (!value.isEmpty()) parent->ContentBuffer().appendBuffer(value);
        return nullptr;
    }
    std::unique_ptr<TreeNode> child(new TreeNode(name.getString(), value.getString()));
    child->setCdata(false);
    copyAttributes(node, *child);
    // The unique_ptr still owns the child during this call, so a throw from it frees the node;
    // release() then leaves it to the parent.
    parent->AddChild(child.get());
    return child.release();
}

}  // namespace

void convertDomNode(TreeNode* parent, const OrvalexXmlNode& domNode) {
    std::vector<Frame> pending;
    if (TreeNode* below = copyNode(parent, domNode))
        pending.push_back({domNode.childNodes(), 0, below});
    while (!pending.empty()) {
        Frame& top = pending.back();
        if (top.next >= top.children->length()) {
            pending.pop_back();
            continue;
        }
        std::unique_ptr<OrvalexXmlNode> item(top.children->item(top.next++));
        TreeNode* below = copyNode(top.parent, *item);
        // The push may move the frames and leave top dangling, so top is not used after it. For an
        // entity reference, below is top.parent itself, which puts the expansion's nodes beside
        // its siblings.
        if (below) pending.push_back({item->childNodes(), 0, below});
    }
}

TreeNode* buildTreeFromDom(const StringBuffer& xml, StringBuffer& errorText) {
    OrvalexXmlDocument document;
    if (!document.loadXml(xml)) {
        errorText.appendBuffer(document.parseErrorReason());
        return nullptr;
    }
    std::unique_ptr<OrvalexXmlElement> element = document.documentElement();
    if (!element) {
        errorText.append("Failed to get root element of XML document");
        return nullptr;
    }
    StringBuffer name;
    element->name(name);
    // Held by a unique_ptr until the end, so an exception during the copy frees the partial tree.
    std::unique_ptr<TreeNode> root(new TreeNode(name.getString(), nullptr));
    copyAttributes(*element, *root);
    std::unique_ptr<OrvalexXmlNodeList> children = element->childNodes();
    for (int32_t i = 0; i < children->length(); ++i) {
        std::unique_ptr<OrvalexXmlNode> child(children->item(i));
        convertDomNode(root.get(), *child);
    }
    return root.release();
}
