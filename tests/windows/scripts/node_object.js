// The node object from JScript: created by its ProgID, a document loaded,
// walked, edited and written back, non-ASCII text through the COM strings,
// and the error description of a failed call. The last line is the
// runner's sentinel.
var failures = 0;
function check(ok, what) {
    if (!ok) {
        failures++;
        WScript.Echo("FAILED: " + what);
    }
}

var xml = new ActiveXObject("OrvalexXml.OrvalexXml");
check(xml.LoadXml("<list><b>2</b><a>1</a></list>") == 1, "LoadXml");
check(xml.NumChildren == 2, "two children");
check(xml.FirstChild().Tag == "b", "the first child");
check(xml.LastChild().Content == "1", "the last child's content");

// The object works in the ANSI code page; U+00E9 is in every one of them.
var accented = "caf\u00e9";
xml.NewChild2("c", accented);
check(xml.GetChild(2).Content == accented, "non-ASCII content comes back unchanged");
xml.SortByTag(1);
check(xml.FirstChild().Tag == "a", "SortByTag puts a first, not " + xml.FirstChild().Tag);
var text = xml.GetXml();
check(text.indexOf("<a>1</a>") >= 0 && text.indexOf("<c>" + accented + "</c>") >= 0,
      "the sorted document is written: " + text);

var description = "";
try {
    xml.GetChild(99);
    check(false, "GetChild(99) fails");
} catch (e) {
    description = e.description;
    check(e.number == -2147467259, "GetChild(99) fails with E_FAIL, not " + e.number);
}
check(description.indexOf("No child at this index") >= 0, "the error description: " + description);

WScript.Echo(failures == 0 ? "ALL CHECKS PASSED" : failures + " CHECKS FAILED");
