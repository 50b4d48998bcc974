// The activity log from JScript: ErrorLogText, ErrorLogHtml and ErrorLogXml
// after failed calls, ErrorLogClear, SaveXmlLog, the emptying of a full log,
// and the error descriptions that failed calls raise (the summary of the
// failed call's log context). The last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

var xml = newNode();
xml.LoadXml("<r><a>1</a></r>");
checkEqual(xml.ErrorLogText, "", "the log after a successful load");
checkEqual(xml.ErrorLogHtml, "", "ErrorLogHtml of an empty log");
checkEqual(xml.ErrorLogXml, "", "ErrorLogXml of an empty log");

// One failed call: its context holds an error and a data entry.
checkFails(function () { xml.GetChild(9); }, "(GetChild)\nNo child at this index\nindex: 9", "GetChild(9)");
checkEqual(xml.ErrorLogText, "No child at this index\r\nindex: 9\r\n", "ErrorLogText");
checkEqual(xml.ErrorLogHtml, "No child at this index<br>index: 9<br>", "ErrorLogHtml");
var getChildXml = "<GetChild>\n    <error>No child at this index</error>\n    <index>9</index>\n</GetChild>\n";
checkEqual(xml.ErrorLogXml, "<OrvalexLog>\n" + getChildXml + "</OrvalexLog>\n", "ErrorLogXml");

// Successful calls leave the entries of the failed one.
xml.GetChild(0).Content = "one";
xml.FindChild("none");
checkEqual(xml.ErrorLogText, "No child at this index\r\nindex: 9\r\n", "the log after successful calls");

// A second failure, with markup in a data value: HTML escapes it, XML puts it
// in a CDATA section; the description is the second context alone.
checkFails(function () { xml.GetNthChildWithTag(" a&<b> ", 1); },
           "(GetNthChildByTag)\nNot enough children have that tag.\ntag: a&<b>\nn_value: 1", "GetNthChildWithTag");
checkEqual(xml.ErrorLogText,
           "No child at this index\r\nindex: 9\r\nNot enough children have that tag.\r\ntag: a&<b>\r\nn_value: 1\r\n",
           "ErrorLogText of two failures");
checkEqual(xml.ErrorLogHtml,
           "No child at this index<br>index: 9<br>Not enough children have that tag.<br>tag: a&amp;&lt;b&gt;<br>" +
           "n_value: 1<br>", "ErrorLogHtml escapes the markup");
var nthXml = "<GetNthChildByTag>\n    <error>Not enough children have that tag.</error>\n" +
             "    <tag><![CDATA[a&<b>]]></tag>\n    <n_value>1</n_value>\n</GetNthChildByTag>\n";
checkEqual(xml.ErrorLogXml, "<OrvalexLog>\n" + getChildXml + nthXml + "</OrvalexLog>\n", "ErrorLogXml of two failures");

// SaveXmlLog writes the XML rendering behind a declaration, with CR LF line
// ends; its own context is still open while it writes, and leaves no trace.
var path = tempPath("orvalex-log.xml");
var declaration = '<?xml version="1.0"  encoding="utf-8" standalone="yes" ?>\r\n';
xml.SaveXmlLog(path);
checkEqual(readFile(path), declaration + ("<OrvalexLog>\n" + getChildXml + nthXml +
           "<SaveXmlLog>\n</SaveXmlLog>\n</OrvalexLog>\n").replace(/\n/g, "\r\n"), "the file SaveXmlLog wrote");
checkEqual(xml.ErrorLogXml, "<OrvalexLog>\n" + getChildXml + nthXml + "</OrvalexLog>\n",
           "SaveXmlLog leaves the log as it was");
check(failureOf(function () { xml.SaveXmlLog(tempPath("orvalex-no-such-dir\\log.xml")); }) === null,
      "SaveXmlLog into a missing folder still succeeds");

// ErrorLogClear empties the log.
xml.ErrorLogClear();
checkEqual(xml.ErrorLogText + xml.ErrorLogHtml + xml.ErrorLogXml, "", "the renderings after ErrorLogClear");
xml.SaveXmlLog(" " + path + " ");
checkEqual(readFile(path), declaration + "<OrvalexLog>\r\n<SaveXmlLog>\r\n</SaveXmlLog>\r\n</OrvalexLog>\r\n",
           "SaveXmlLog of a cleared log, the name trimmed");
fso.DeleteFile(path);

// More than 15000 entries: the next call that trims empties the log first.
// A failed GetChild adds four entries (context start, error, data, end).
var full = newNode();
for (var i = 1; i <= 3751; i++) failureOf(function () { full.GetChild(i); });
var block = "No child at this index\r\nindex: ";
var text = full.ErrorLogText;
checkEqual(text.split(block).length - 1, 3751, "15004 entries are kept until the next call trims");
checkFails(function () { full.GetChild(-7); }, "(GetChild)\nNo child at this index\nindex: -7",
           "the call that trims");
checkEqual(full.ErrorLogText, "No child at this index\r\nindex: -7\r\n", "the log was emptied before that call");

// The descriptions of failures in every group of members, exactly.
var doc = newNode();
doc.LoadXml("<d><e/></d>");
var failing = [
    [function () { doc.LoadXml(""); }, "", "LoadXml of an empty text (its context logged nothing)"],
    [function () { doc.ExtractChildByIndex(-1); }, "(ExtractChildByIndex)\nNo child at this index\nindex: -1",
     "ExtractChildByIndex(-1)"],
    [function () { doc.GetAttributeName(0); }, "(GetAttributeName)\nNo attribute at this index\nindex: 0",
     "GetAttributeName without attributes"],
    [function () { doc.GetNthChildWithTag("e", 1); },
     "(GetNthChildByTag)\nNot enough children have that tag.\ntag: e\nn_value: 1", "GetNthChildWithTag(e, 1)"],
    [function () { doc.GetBinaryContent(1, 1, "pw"); }, "(GetBinaryContent)\nFailed to decode base64 data",
     "GetBinaryContent without content"],
    [function () { doc.SetBinaryContent(1, 1, "pw", ""); }, "(SetBinaryContent)\nFailed to append data to Zip object",
     "SetBinaryContent of no bytes"]
];
for (i = 0; i < failing.length; i++) checkFails(failing[i][0], failing[i][1], failing[i][2]);
checkEqual(doc.GetXml(), "<d><e></e>\n</d>\n", "the failed calls changed nothing");

finish();
