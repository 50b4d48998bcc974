// What a scripter does first after installing the package: both ProgIDs
// create objects, and a short script loads, edits, searches and writes a
// document, stores binary content and reads a failure's description. The
// runner starts it under each bitness's cscript. The last line is the
// runner's sentinel.
var failures = 0;
var checks = 0;
function checkEqual(actual, expected, what) {
    checks++;
    if (actual !== expected) {
        failures++;
        WScript.Echo("FAILED: " + what + ": [" + actual + "], expected [" + expected + "]");
    }
}

var node = new ActiveXObject("OrvalexXml.OrvalexXml");
var factory = new ActiveXObject("OrvalexXml.XmlFactory");
var made = factory.NewXml();
checkEqual(node.Version, "3.0.0", "Version of OrvalexXml.OrvalexXml");
checkEqual(made.Version, "3.0.0", "Version of a node from OrvalexXml.XmlFactory");

checkEqual(made.LoadXml("<order><item sku='a1'>pen</item><item sku='b2'>ink</item></order>"), 1, "LoadXml");
made.NewChild("item", "paper");
checkEqual(made.NumChildren, 3, "NumChildren after NewChild");
checkEqual(made.SearchForContent(null, "item", "in*").GetAttrValue("sku"), "b2", "SearchForContent");
made.GetChild(0).SetBinaryContent(1, 1, "pass word", "stored bytes");
node.LoadXml(made.GetXml());
var plain = new ActiveXObject("OrvalexXml.OrvalexXml");
plain.SetBinaryContent(0, 0, "", node.GetChild(0).GetBinaryContent(1, 1, "pass word"));
var expected = new ActiveXObject("OrvalexXml.OrvalexXml");
expected.SetBinaryContent(0, 0, "", "stored bytes");
checkEqual(plain.Content, expected.Content, "binary content, deflated and encrypted, read back");

var message = null;
try {
    made.GetChild(7);
} catch (e) {
    message = e.message;
}
checkEqual(message, "(GetChild)\nNo child at this index\nindex: 7", "the description of a failing call");

WScript.Echo(checks + " checks, " + failures + " failed");
WScript.Echo(failures == 0 ? "ALL CHECKS PASSED" : failures + " CHECKS FAILED");
