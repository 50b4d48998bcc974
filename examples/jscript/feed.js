// Reads a news feed with the component from JScript: lists the channel,
// finds the "howto" items, stores the feed's text as compressed content in a
// node and reads it back.
//
//   cscript //nologo feed.js [DATA_DIR]      (DATA_DIR holds feed.xml; default ..\data)
var dataDir = WScript.Arguments.length > 0 ? WScript.Arguments(0) : "..\\data";

var feed = new ActiveXObject("OrvalexXml.OrvalexXml");
// LoadXmlFile does not throw when the file cannot be read: test its result.
if (!feed.LoadXmlFile(dataDir + "\\feed.xml")) {
    WScript.Echo(feed.ErrorLogText);
    WScript.Quit(1);
}

var channel = feed.GetChildWithTag("channel");
WScript.Echo(channel.GetChildWithTag("title").Content);
WScript.Echo(channel.NumChildrenHavingTag("item") + " items");

// A breadth-first search, resumed after each hit; a null result ends it.
for (var hit = feed.SearchForContent(null, "category", "how*"); hit != null;
     hit = feed.SearchForContent(hit, "category", "how*")) {
    WScript.Echo("howto: " + hit.GetParent().GetChildWithTag("title").Content);
}

// The document's text as compressed content of a new node, and back.
var xml = feed.GetXml();
var archive = new ActiveXObject("OrvalexXml.OrvalexXml");
archive.Tag = "archive";
var file = archive.NewChild("file", xml);
file.CompressNode();
if (file.Content.length < xml.length) WScript.Echo("compressed: the stored text is shorter");
file.DecompressNode();
WScript.Echo("read back: " + (file.Content == xml ? "identical" : "DIFFERENT"));

// A failing call throws; its description is the call's error summary.
try {
    feed.GetChild(99);
} catch (e) {
    WScript.Echo("error: " + e.description.split("\n")[1]);
}
