// HttpPost from JScript: the form field's name (HttpParamName) and the
// failures a script sees without a server: an empty URL fails the call, a
// server that cannot be reached gives no response and a line in the log.
// The last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

var xml = new ActiveXObject("OrvalexXml.XmlFactory").NewXml();
xml.LoadXml("<a>x</a>");
checkEqual(xml.HttpParamName, "xml", "HttpParamName of a new object");
xml.HttpParamName = " doc ";
checkEqual(xml.HttpParamName, " doc ", "HttpParamName is not trimmed");
checkEqual(xml.ErrorLogText, "", "HttpParamName logs nothing");

checkFails(function () { xml.HttpPost(" \t\r\n"); }, "(HttpPost)\nURL parameter is empty", "HttpPost of a blank URL");
xml.ErrorLogClear();
// Port 1 on the loopback interface refuses the connection.
checkEqual(xml.HttpPost("http://127.0.0.1:1/post"), null, "HttpPost to a closed port gives no response");
checkEqual(xml.ErrorLogText, "HTTP Post failed.\r\n", "and logs the failed post");
checkEqual(xml.GetXml(), "<a>x</a>\n", "the posting object keeps its document");

finish();
