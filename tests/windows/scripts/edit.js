// Editing from JScript: tags, content and the CDATA flag, attributes, new
// children, and moving subtrees (extract, remove, add, swap, clear), checked
// through the members and through the written XML. The last line is the
// runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

// Tags: trimmed, inner spaces to "_", LF, CR, ">", "<" and "/" removed.
var node = newNode();
node.Tag = "  a b/ ";
checkEqual(node.Tag, "a_b", "Tag put of '  a b/ '");
node.Tag = "<x\r\ny>";
checkEqual(node.Tag, "xy", "Tag put drops markup and line breaks");
node.Tag = "";
checkEqual(node.Tag, "", "an empty tag");
checkEqual(node.GetXml(), "<nothing></nothing>\n", "an empty tag is written as nothing");

// Content: control characters other than tab, LF and CR are removed on put;
// AppendToContent appends unchanged; the serializer escapes.
node.Tag = "t";
node.Content = "a\x07b\tc";
checkEqual(node.Content, "ab\tc", "Content put drops the byte 7 and keeps the tab");
node.AppendToContent("\x01<&\"'");
checkEqual(node.Content, "ab\tc\x01<&\"'", "AppendToContent appends unchanged");
node.Content = 'say "1<2" & go';
checkEqual(node.GetXml(), "<t>say &quot;1&lt;2&quot; &amp; go</t>\n", "content is escaped when written");
checkEqual(node.Cdata, 0, "Cdata of a new node");
node.Cdata = 7;
checkEqual(node.Cdata, 1, "Cdata put of 7");
node.Content = "1<2";
checkEqual(node.GetXml(), "<t><![CDATA[1<2]]></t>\n", "a CDATA node is written as a section");
node.Content = "";
checkEqual(node.GetXml(), "<t></t>\n", "an empty CDATA node writes nothing between its tags");
var parsed = newNode();
parsed.LoadXml("<a><![CDATA[x<y]]></a>");
checkEqual(parsed.Cdata, 1, "the parser sets the CDATA flag");
checkEqual(parsed.Content, "x<y", "the CDATA section's bytes");

// Attributes.
var el = newNode();
el.LoadXml("<e/>");
el.AddAttribute(" k ", "1");
el.AddAttribute("k", "2");
el.AddAttribute("q", '1<2 "x"');
el.AddAttribute("  ", "ignored");
checkEqual(el.NumAttributes, 3, "AddAttribute appends, even a second k; an empty name adds nothing");
checkEqual(el.GetAttrValue("k"), "1", "GetAttrValue gives the first k");
checkEqual(el.GetAttrValue("none"), "", "GetAttrValue of a missing name");
checkEqual(el.GetAttributeName(1), "k", "GetAttributeName(1)");
checkEqual(el.GetAttributeValue(1), "2", "GetAttributeValue(1)");
checkEqual(el.GetAttributeValue(3), "", "GetAttributeValue(NumAttributes)");
checkFails(function () { el.GetAttributeName(3); }, "(GetAttributeName)\nNo attribute at this index\nindex: 3",
           "GetAttributeName(NumAttributes)");
checkFails(function () { el.GetAttributeName(-2); }, "(GetAttributeName)\nNo attribute at this index\nindex: -2",
           "GetAttributeName(-2)");
checkEqual(el.GetXml(), '<e k="1" k="2" q="1&lt;2 &quot;x&quot;"></e>\n', "attributes written in order, escaped");
checkEqual(el.HasAttrWithValue(" q", '1<2 "x"'), 1, "HasAttrWithValue of the stored value");
checkEqual(el.HasAttrWithValue("k", "2"), 1, "HasAttrWithValue of the second k");
checkEqual(el.HasAttrWithValue("k", "12"), 0, "HasAttrWithValue of another value");
el.UpdateAttribute("k", "3");
checkEqual(el.GetXml(), '<e q="1&lt;2 &quot;x&quot;" k="3"></e>\n', "UpdateAttribute leaves one k, last");
el.UpdateAttribute(" k", "4");
checkEqual(el.NumAttributes, 3, "UpdateAttribute does not trim: ' k' is another name");
el.RemoveAttribute("missing");
checkEqual(el.NumAttributes, 3, "RemoveAttribute of a missing name");
el.RemoveAttribute(" k ");
checkEqual(el.GetXml(), '<e q="1&lt;2 &quot;x&quot;"  k="4"></e>\n',
           "RemoveAttribute trims its name: k goes, ' k' stays and is written as it is named");
el.RemoveAllAttributes();
checkEqual(el.NumAttributes, 0, "RemoveAllAttributes");

// New children: NewChild turns inner spaces into "_", NewChild2 too, and
// neither cleans the content.
var doc = newNode();
doc.LoadXml("<root/>");
var made = doc.NewChild(" new child ", "x\x07");
checkEqual(made.Tag, "new_child", "NewChild's tag");
checkEqual(made.Content, "x\x07", "NewChild's content is not cleaned");
checkEqual(made.GetParent().Tag, "root", "NewChild's parent");
doc.NewChild2(" second one", "");
doc.NewChild2("third", "3");
checkEqual(doc.GetXml(), "<root><new_child>x\x07</new_child>\n<second_one></second_one>\n<third>3</third>\n</root>\n",
           "the new children");

// Extracting by index: the child becomes a tree of its own.
var tree = newNode();
tree.LoadXml('<t><a>1</a><b k="v"><c k="w">2</c></b><c k="w">3</c></t>');
var extracted = tree.ExtractChildByIndex(0);
checkEqual(extracted.GetXml(), "<a>1</a>\n", "ExtractChildByIndex(0)");
checkEqual(extracted.GetParent(), null, "the extracted child is a root");
check(extracted.TreeId != tree.TreeId, "the extracted child has a tree of its own");
checkEqual(childTags(tree), "b,c", "the rest of the children");
checkFails(function () { tree.ExtractChildByIndex(2); }, "(ExtractChildByIndex)\nNo child at this index\nindex: 2",
           "ExtractChildByIndex(NumChildren)");

// Extracting by name: without an attribute the first child with the tag;
// with one, breadth-first through the subtree, so a grandchild can match.
var deep = tree.ExtractChildByName("c", "k", "w");
checkEqual(deep.Content, "3", "ExtractChildByName breadth-first: the child c before the grandchild");
deep = tree.ExtractChildByName("c", " k ", "");
checkEqual(deep.Content, "2", "ExtractChildByName of a grandchild, the empty value meaning *");
checkEqual(tree.GetXml(), '<t><b k="v"></b>\n</t>\n', "what the extractions left");
tree.ErrorLogClear();
checkEqual(tree.ExtractChildByName("c", "", ""), null, "ExtractChildByName without a match");
checkEqual(tree.ErrorLogText, "No child found with this tag\r\ntag: c\r\nattribute: \r\nattribute_value_pattern: *\r\n",
           "the log of ExtractChildByName without a match");
var self = tree.GetChild(0);
var itself = self.ExtractChildByName("b", "k", "v*");
checkEqual(itself.TreeId, self.TreeId, "ExtractChildByName can extract the held node itself");
checkEqual(self.GetParent(), null, "which then stands on the root of the extracted tree");
checkEqual(tree.NumChildren, 0, "the former parent no longer lists it");

// RemoveFromTree detaches the held node; the siblings are linked again.
var list = newNode();
list.LoadXml("<l><a/><b/><c/></l>");
var middle = list.GetChild(1);
var listTree = list.TreeId;
middle.RemoveFromTree();
check(middle.TreeId != listTree, "RemoveFromTree gives a new tree");
checkEqual(childTags(list), "a,c", "the siblings of the removed node");
checkEqual(list.GetChild(1).PreviousSibling().Tag, "a", "the siblings are linked to each other");
list.RemoveFromTree();
checkEqual(list.TreeId, listTree, "RemoveFromTree on a root changes nothing");

// AddChildTree moves a node of another tree with its subtree.
var other = newNode();
other.LoadXml("<o><m><n>deep</n></m><p/></o>");
var moved = other.GetChild(0);
list.AddChildTree(moved);
checkEqual(list.GetXml(), "<l><a></a>\n<c></c>\n<m><n>deep</n>\n</m>\n</l>\n", "AddChildTree appends the subtree");
checkEqual(moved.TreeId, list.TreeId, "the moved node is in its new tree");
checkEqual(other.GetXml(), "<o><p></p>\n</o>\n", "the other tree keeps the rest");
var looped = failureOf(function () { list.GetChild(2).AddChildTree(list); });
check(looped !== null && looped.number == E_FAIL && looped.message.indexOf("(AddChildTree)\n") == 0,
      "AddChildTree of an ancestor fails: " + (looped === null ? "succeeded" : shown(looped.message)));
checkEqual(list.NumChildren, 3, "the failed AddChildTree changed nothing");
var bad = failureOf(function () { list.AddChildTree(fso); });
check(bad !== null, "AddChildTree of an object of another kind fails");

// SwapNode exchanges tags, contents and attributes; SwapTree the children too.
var one = newNode();
one.LoadXml('<x k="1">one<x1/></x>');
var two = newNode();
two.LoadXml('<y j="2">two<y1/></y>');
one.SwapNode(two);
checkEqual(one.GetXml(), '<y j="2">two<x1></x1>\n</y>\n', "SwapNode: the first object keeps its children");
checkEqual(two.GetXml(), '<x k="1">one<y1></y1>\n</x>\n', "SwapNode: the second object keeps its children");
one.LoadXml('<x k="1">one<x1/></x>');
two.LoadXml('<r><y j="2">two<y1/></y></r>');
one.SwapTree(two.GetChild(0));
checkEqual(one.GetXml(), '<y j="2">two<y1></y1>\n</y>\n', "SwapTree: the root");
checkEqual(two.GetXml(), '<r><x k="1">one<x1></x1>\n</x>\n</r>\n', "SwapTree: the node keeps its place");

// Clear puts the object on a new one-node tree; other objects keep the old.
var kept = two.GetChild(0);
two.Clear();
checkEqual(two.Tag, "unnamed", "Clear");
checkEqual(two.NumChildren, 0, "Clear leaves no children");
check(two.TreeId != kept.TreeId, "Clear makes a new tree");
checkEqual(kept.GetRoot().Tag, "r", "the old tree lives on in the other object");

finish();
