// convertTreeEncoding: converts a whole XML tree from the encoding its
// declaration names (us-ascii when none) into another one with a
// CharsetConvert, and records the new name in the declaration.
#pragma once

class LogBase;
class TreeNode;

// Converts the content and the attribute names and values of every node of
// node's tree (from the root, whichever node is given) from the declared
// encoding to toCharset, then sets the declaration's encoding to toCharset as
// given. Unrecognised names are logged ("Invalid FROM Charset (11)", "Invalid
// TO Charset (3)") and the defaults used; a text whose conversion fails is
// left as it was. Always true.
bool convertTreeEncoding(TreeNode* node, const char* toCharset, LogBase* log);
