// XPath selection from JScript: SelectNodes walked with an Enumerator and by
// index, attribute values and texts as strings, SelectSingleNode,
// EvaluateXPath's four types, and the error of a malformed expression. The
// last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

var xml = newNode();
xml.LoadXml('<shop><item sku="a1" price="3">pen</item><item sku="b2" price="5">ink</item><note/></shop>');

group("the node list", function () {
    var list = xml.SelectNodes("//item");
    checkEqual(list.Count, 2, "Count");
    var seen = [];
    for (var e = new Enumerator(list); !e.atEnd(); e.moveNext()) seen.push(e.item().Content);
    checkEqual(seen.join(","), "pen,ink", "an Enumerator over the list");
    checkEqual(list.Item(1).GetAttrValue("sku"), "b2", "Item(1)");
    checkEqual(list.ItemName(1), "item", "ItemName(1)");
    var texts = [];
    var mixed = xml.SelectNodes("//item/@sku | //item/text()");
    for (var i = 0; i < mixed.Count; i++) texts.push(mixed.ItemName(i) + "=" + mixed.Item(i));
    checkEqual(texts.join(","), "sku=a1,#text=pen,sku=b2,#text=ink", "attributes and texts in document order");
});

group("single nodes and values", function () {
    checkEqual(xml.SelectSingleNode("item[@price > 4]").Content, "ink", "SelectSingleNode");
    checkEqual(xml.SelectSingleNode("//missing"), null, "nothing selected is null");
    checkEqual(xml.EvaluateXPath("sum(//@price)"), 8, "a number");
    checkEqual(xml.EvaluateXPath("concat(name(), '!')"), "shop!", "a string");
    checkEqual(xml.EvaluateXPath("count(item) = 2"), true, "a boolean");
    checkEqual(xml.EvaluateXPath("//note").Count, 1, "a node list");
});

var failure = failureOf(function () { xml.SelectNodes("count(("); });
check(failure !== null && failure.number === E_FAIL, "a malformed expression fails with E_FAIL");
check(failure !== null && failure.message.indexOf("XPath syntax error") >= 0,
      "the error description names the syntax error: " + (failure === null ? "" : shown(failure.message)));

finish();
