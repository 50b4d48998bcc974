// Searching and sorting from JScript: the four breadth-first searches resumed
// with the previous result as `after`, the wildcard patterns, the record
// search, and the five sorts. The last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

// Runs search(after) from no `after` on, each time resuming after the
// previous result, and lists the contents found; a search ends with null.
function allFound(search) {
    var found = [];
    for (var node = search(null); node !== null && found.length < 20; node = search(node)) found.push(node.Content);
    return found.join(",");
}
function childValues(node, attr) {
    var values = [];
    for (var child = node.FirstChild(); child !== null; child = child.NextSibling()) values.push(child.GetAttrValue(attr));
    return values.join(",");
}
function childContents(node) {
    var contents = [];
    for (var child = node.FirstChild(); child !== null; child = child.NextSibling()) contents.push(child.Content);
    return contents.join(",");
}

// A script passes null for "no `after`": JScript has no other null object.
var nullAfter = failureOf(function () { newNode().SearchForTag(null, "unnamed"); });
check(nullAfter === null, "SearchForTag accepts a null `after`: raised " +
      (nullAfter === null ? "" : nullAfter.number + " " + shown(nullAfter.message)));

// Level order: the root has the child a, a has b1 and b2, b1 has c; every
// node is tagged x.
group("the level order", function () {
    var levels = newNode();
    levels.LoadXml("<x>r<x>a<x>b1<x>c</x></x><x>b2</x></x></x>");
    checkEqual(levels.SearchForTag(null, "x").TreeId, levels.TreeId, "SearchForTag finds the start node itself");
    checkEqual(allFound(function (after) { return levels.SearchForTag(after, " x "); }), "r,a,b1,b2,c",
               "SearchForTag resumed visits the level order");
    checkEqual(levels.SearchForTag(null, "X"), null, "tags are case-sensitive");
    checkEqual(allFound(function (after) { return levels.SearchForContent(after, "x", "b*"); }), "b1,b2",
               "SearchForContent resumed");
    checkEqual(levels.SearchForContent(null, "y", "*"), null, "SearchForContent of another tag");
    var a = levels.GetChild(0);
    checkEqual(allFound(function (after) { return a.SearchAllForContent(after, "*"); }), "a,b1,b2,c",
               "SearchAllForContent from a child searches its subtree");
    var elsewhere = newNode();
    elsewhere.LoadXml("<x>r</x>");
    checkEqual(levels.SearchForTag(elsewhere, "x"), null, "an `after` of another tree gives null");
    checkEqual(levels.SearchForTag(levels.GetChild(0).GetChild(0).GetChild(0), "x"), null,
               "an `after` at the end of the level order gives null");
});

// Wildcard patterns, case-sensitive, over every content of a document.
group("wildcard patterns", function () {
    var words = newNode();
    words.LoadXml("<w><t>abcd</t><t>abXcd</t><t>abc</t><t>abcdX</t><t>abb</t><t>abXb</t><t>ab</t><t>Abc</t></w>");
    var patterns = [
        ["ab*cd", "abcd,abXcd"],
        ["a*b*b", "abb,abXb"],
        ["*b*", "abcd,abXcd,abc,abcdX,abb,abXb,ab,Abc"],
        ["A*", "Abc"],
        ["abc", "abc"],
        ["", ""],    // only the root, whose content is empty
        ["**", ",abcd,abXcd,abc,abcdX,abb,abXb,ab,Abc"]
    ];
    for (var i = 0; i < patterns.length; i++) {
        var pattern = patterns[i][0];
        checkEqual(allFound(function (after) { return words.SearchAllForContent(after, pattern); }), patterns[i][1],
                   "SearchAllForContent with the pattern " + shown(pattern));
    }
    checkEqual(words.SearchAllForContent(null, "").Tag, "w", "the pattern '' finds the node with empty content");
});

// By attribute: the tag and the name trimmed, the value a pattern.
group("attribute searches", function () {
    var items = newNode();
    items.LoadXml('<s><item k="v1">1</item><other k="v2">2</other><item>3</item>' +
                  '<g><item k="vx">4</item><item k="w">5</item></g></s>');
    checkEqual(allFound(function (after) { return items.SearchForAttribute(after, " item", "k ", "v*"); }), "1,4",
               "SearchForAttribute resumed");
    checkEqual(allFound(function (after) { return items.SearchForAttribute(after, "item", "k", "*"); }), "1,4,5",
               "SearchForAttribute with * finds every item that has k");
    checkEqual(items.GetChild(3).SearchForAttribute(null, "item", "k", "w").Content, "5",
               "SearchForAttribute from a child");
    checkEqual(items.SearchForAttribute(null, "item", "K", "*"), null, "attribute names are case-sensitive");
});

// Records: the start node and its following siblings whose first child with
// the tag has matching content.
var list = newNode();
list.LoadXml("<list><rec><name>ann</name></rec><rec><name>bob</name><name>zed</name></rec>" +
             "<rec><id>3</id></rec><rec><name>zed</name><id>4</id></rec></list>");
var first = list.FirstChild();
var zed = first.FindNextRecord(" name ", "zed");
checkEqual(zed.GetChildWithTag("id").Content, "4", "FindNextRecord looks at the first name child only");
var again = zed.FindNextRecord("name", "z*");
again.Content = "marked";
checkEqual(zed.Content, "marked", "FindNextRecord from a matching record gives that record");
checkEqual(first.FindNextRecord("name", "a*").GetChildWithTag("name").Content, "ann",
           "FindNextRecord's start node is a candidate");
checkEqual(first.FindNextRecord("name", "nobody"), null, "FindNextRecord without a match");
checkEqual(list.GetChild(1).FindNextRecord("name", "ann"), null, "FindNextRecord looks only forward");

// Sorts: plain byte order, case-sensitive, not numeric.
var tags = newNode();
tags.LoadXml("<s><c/><a/><b/></s>");
tags.SortByTag(1);
checkEqual(childTags(tags), "a,b,c", "SortByTag ascending");
tags.SortByTag(0);
checkEqual(childTags(tags), "c,b,a", "SortByTag descending");
checkEqual(tags.LastChild().PreviousSibling().PreviousSibling().Tag, "c", "the sibling links follow the new order");
checkEqual(tags.FirstChild().PreviousSibling(), null, "the new first child has no previous sibling");

var contents = newNode();
contents.LoadXml("<s><n>10</n><n>9</n><n/><n>B</n><n>a</n></s>");
contents.SortByContent(1);
checkEqual(childContents(contents), ",10,9,B,a", "SortByContent ascending");
contents.SortByContent(0);
checkEqual(childContents(contents), "a,B,9,10,", "SortByContent descending");

var attrs = newNode();
attrs.LoadXml('<s><a k="b"/><b/><c k="a"/></s>');
attrs.SortByAttribute(" k ", 1);
checkEqual(childTags(attrs), "b,c,a", "SortByAttribute ascending, the child without k first");
attrs.SortByAttribute("none", 1);
var permuted = childTags(attrs).split(",").sort().join(",");
checkEqual(permuted, "a,b,c", "SortByAttribute of a name no child has keeps the same children");

var records = newNode();
records.LoadXml('<l><r id="1"><name>zed</name></r><r id="2"><x/><name>ann</name><name>zzz</name></r>' +
                '<r id="3"><name>bob</name></r></l>');
records.SortRecordsByContent(" name ", 1);
checkEqual(childValues(records, "id"), "2,3,1", "SortRecordsByContent ascending by the first name child");
records.SortRecordsByContent("name", 0);
checkEqual(childValues(records, "id"), "1,3,2", "SortRecordsByContent descending");
var fields = newNode();
fields.LoadXml('<l><r id="1"><name v="b"/></r><r id="2"><name v="c"/></r><r id="3"><name v="a"/></r></l>');
fields.SortRecordsByAttribute("name", " v", 0);
checkEqual(childValues(fields, "id"), "2,1,3", "SortRecordsByAttribute descending");
fields.SortRecordsByAttribute("name", "v", 1);
checkEqual(childValues(fields, "id"), "3,1,2", "SortRecordsByAttribute ascending");

finish();
