// Walking a document from JScript: children by index and by tag, parents,
// siblings and the root, as new objects and by moving the object itself (the
// members ending in 2), with the failures of bad indexes and missing tags.
// The last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

var xml = new ActiveXObject("OrvalexXml.XmlFactory").NewXml();
checkEqual(xml.LoadXml('<r><a i="1">A</a><b>B</b><a i="2">C</a><c><d>D</d></c></r>'), 1, "LoadXml");
checkEqual(xml.NumChildren, 4, "NumChildren");

// By index.
checkEqual(xml.GetChild(0).GetAttrValue("i"), "1", "GetChild(0)");
checkEqual(xml.GetChild(3).Tag, "c", "GetChild(3)");
checkFails(function () { xml.GetChild(-1); }, "(GetChild)\nNo child at this index\nindex: -1", "GetChild(-1)");
checkFails(function () { xml.GetChild(4); }, "(GetChild)\nNo child at this index\nindex: 4",
           "GetChild(NumChildren)");

// By tag: exact, case-sensitive, the argument trimmed.
checkEqual(xml.GetChildWithTag(" a\t").GetAttrValue("i"), "1", "GetChildWithTag finds the first a");
checkEqual(xml.GetChildWithTag("A"), null, "GetChildWithTag is case-sensitive");
checkEqual(xml.FindChild("b").Content, "B", "FindChild");
xml.ErrorLogClear();
checkEqual(xml.FindChild("zz"), null, "FindChild of a missing tag");
checkEqual(xml.ErrorLogText, "", "FindChild of a missing tag logs nothing");
checkEqual(xml.NumChildrenHavingTag("a"), 2, "NumChildrenHavingTag");
checkEqual(xml.NumChildrenHavingTag("d"), 0, "NumChildrenHavingTag counts children only");
checkEqual(xml.GetNthChildWithTag("a", 1).Content, "C", "GetNthChildWithTag(a, 1)");
checkFails(function () { xml.GetNthChildWithTag(" a ", 2); },
           "(GetNthChildByTag)\nNot enough children have that tag.\ntag: a\nn_value: 2", "GetNthChildWithTag(a, 2)");
checkEqual(xml.FindOrAddNewChild("c").FirstChild().Content, "D", "FindOrAddNewChild finds c");
var added = xml.FindOrAddNewChild(" new one ");
checkEqual(added.Tag, "new one", "FindOrAddNewChild adds the trimmed tag, inner space kept");
checkEqual(xml.NumChildren, 5, "FindOrAddNewChild added a last child");
checkEqual(xml.LastChild().Tag, "new one", "the added child is the last");

// Parents, siblings, the root.
var d = xml.GetChild(3).GetChild(0);
checkEqual(d.GetParent().Tag, "c", "GetParent");
checkEqual(d.GetParent().GetParent().Tag, "r", "GetParent twice");
checkEqual(xml.GetParent(), null, "GetParent of the root");
checkEqual(d.GetRoot().Tag, "r", "GetRoot from a grandchild");
checkEqual(xml.GetRoot().Tag, "r", "GetRoot of the root");
checkEqual(d.TreeId, xml.TreeId, "all of them on one tree");
checkEqual(xml.FirstChild().NextSibling().Tag, "b", "FirstChild, NextSibling");
checkEqual(xml.LastChild().PreviousSibling().Tag, "c", "LastChild, PreviousSibling");
checkEqual(xml.FirstChild().PreviousSibling(), null, "PreviousSibling of the first child");
checkEqual(xml.LastChild().NextSibling(), null, "NextSibling of the last child");
checkEqual(xml.GetChild(1).FirstChild(), null, "FirstChild of a leaf");
checkEqual(xml.GetChild(1).LastChild(), null, "LastChild of a leaf");
checkEqual(childTags(xml), "a,b,a,c,new one", "the children through NextSibling");

// Moving the object itself: found is 1 after a move, 0 where there is
// nowhere to go, and the object stays where it was.
var cursor = xml.GetChild(0);
checkEqual(cursor.NextSibling2(), 1, "NextSibling2");
checkEqual(cursor.Tag, "b", "NextSibling2 moved to b");
checkEqual(cursor.GetChild2(0), 0, "GetChild2 on a leaf");
checkEqual(cursor.Tag, "b", "a failed GetChild2 stays on b");
checkEqual(cursor.PreviousSibling2(), 1, "PreviousSibling2");
checkEqual(cursor.PreviousSibling2(), 0, "PreviousSibling2 from the first child");
checkEqual(cursor.GetAttrValue("i"), "1", "still on the first a");
checkEqual(cursor.GetParent2(), 1, "GetParent2");
checkEqual(cursor.GetParent2(), 0, "GetParent2 from the root");
checkEqual(cursor.Tag, "r", "on the root");
checkEqual(cursor.LastChild2(), 1, "LastChild2");
checkEqual(cursor.Tag, "new one", "LastChild2 moved to the last child");
checkEqual(cursor.NextSibling2(), 0, "NextSibling2 from the last child");
cursor.GetRoot2();
checkEqual(cursor.FindChild2(" c "), 1, "FindChild2 with a trimmed tag");
checkEqual(cursor.FirstChild2(), 1, "FirstChild2");
checkEqual(cursor.Content, "D", "on d");
checkEqual(cursor.FindChild2("zz"), 0, "FindChild2 of a missing tag");
checkEqual(cursor.GetChild2(-1), 0, "GetChild2(-1)");
cursor.GetRoot2();
checkEqual(cursor.Tag, "r", "GetRoot2");
checkEqual(cursor.GetChild2(2), 1, "GetChild2(2)");
checkEqual(cursor.GetAttrValue("i"), "2", "on the second a");

// A moved object keeps the tree alive when every other object is gone.
var tree = xml.TreeId;
xml = null;
d = null;
added = null;
CollectGarbage();
checkEqual(cursor.TreeId, tree, "the moved object's tree");
cursor.GetRoot2();
checkEqual(cursor.NumChildren, 5, "the tree is whole after the other objects are released");

finish();
