// TreeSort: reorders the children of one node by a key taken from each child:
// its tag, its content, the value of its first attribute of a name, or, for
// records, the content or an attribute of the record's field (its first child
// with a given tag). Only the direct children move; their sibling links are
// rebuilt to follow the new order; handles, counts and everything below the
// children stay as they were.
//
// Keys compare as byte strings, byte by byte as unsigned values, a prefix
// before the longer string: case-sensitive and not numeric ("10" before "9",
// "B" before "a"). A missing tag, content or attribute reads as "". ascending
// false gives the reverse order. The sort is not stable: equal keys may change
// their relative order. It takes O(n log n) time, also when all keys are equal
// or already in order.
//
// A record without a field has no key: it compares equal to every other
// record. Such records stay where they are, and the records with a field are
// sorted among themselves in the remaining places.
//
// Each sort reads its parameters from its arguments only; no state is shared
// between sorts, so sorts may run on several threads at once (on different
// trees).
#pragma once

class TreeNode;

class TreeSort {
  public:
    static void byTag(TreeNode* node, bool ascending);
    static void byContent(TreeNode* node, bool ascending);
    static void byAttribute(TreeNode* node, const char* attrName, bool ascending);
    static void recordsByContent(TreeNode* node, const char* sortTag, bool ascending);
    static void recordsByAttribute(TreeNode* node, const char* sortTag, const char* attrName,
                                   bool ascending);
};
