// Loading and saving from JScript: LoadXml, LoadXmlFile, GetXml, SaveXml, the
// declaration's Encoding and Standalone, AutoFix and ValidatingParser, on
// objects made by both ProgIDs. The last line is the runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

var factory = new ActiveXObject("OrvalexXml.XmlFactory");
var xml = factory.NewXml();
checkEqual(xml.Tag, "unnamed", "a new object's tag");
checkEqual(xml.NumChildren, 0, "a new object's children");
checkEqual(xml.Version, "3.0.0", "Version");
check(xml.TreeId != newNode().TreeId, "two new objects stand on two trees");

// The parser keeps the declaration and the document type, drops comments,
// trims character data and decodes the four references; the serializer writes
// the compact layout: an LF after the declaration and after every end tag, an
// empty line after the document type, never the empty-element form.
var text = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE doc>\n' +
           '<doc a="1&amp;2"><x>hi</x><y/><!-- gone --><z>  two   words  </z></doc>';
var written = '<?xml version="1.0" encoding="utf-8" ?>\n<!DOCTYPE doc>\n\n' +
              '<doc a="1&amp;2"><x>hi</x>\n<y></y>\n<z>two   words</z>\n</doc>\n';
checkEqual(xml.LoadXml(text), 1, "LoadXml");
checkEqual(xml.Tag, "doc", "the root's tag");
checkEqual(xml.GetAttrValue("a"), "1&2", "the root's attribute, decoded");
checkEqual(childTags(xml), "x,y,z", "the root's children");
checkEqual(xml.GetChild(2).Content, "two   words", "character data is trimmed at both ends");
checkEqual(xml.GetXml(), written, "GetXml of the root");
checkEqual(xml.GetChild(0).GetXml(), "<x>hi</x>\n", "GetXml of a child has no declaration");
checkEqual(xml.Encoding, "utf-8", "Encoding of the declaration");
checkEqual(xml.GetChild(1).Encoding, "utf-8", "Encoding read through a child");
checkEqual(xml.Standalone, "", "Standalone without the attribute");

// A text without any element fails; the context logged nothing, so the
// description is empty, and the previous document stays.
checkFails(function () { xml.LoadXml("only text <!-- and a comment -->"); }, "",
           "LoadXml of a text without elements");
checkEqual(xml.GetXml(), written, "a failed load keeps the document");

// An object on a node of the old tree keeps that tree alive after a load.
var oldChild = xml.GetChild(0);
var oldTree = xml.TreeId;
checkEqual(xml.LoadXml("<new>n</new>"), 1, "LoadXml of a second document");
checkEqual(xml.Tag, "new", "the loading object holds the new root");
check(xml.TreeId != oldTree, "the new document is a new tree");
checkEqual(oldChild.TreeId, oldTree, "the old child stays on the old tree");
checkEqual(oldChild.GetRoot().GetXml(), written, "the old tree is whole");

// SaveXml writes the bytes of GetXml, LF line ends, no byte-order mark;
// LoadXmlFile reads them back and logs the file it loaded.
var path = tempPath("orvalex-load.xml");
if (fso.FileExists(path)) fso.DeleteFile(path);
xml.LoadXml(text);
xml.SaveXml(" " + path + " ");
checkEqual(readFile(path), written, "the file SaveXml wrote (the name trimmed)");
var loaded = newNode();
checkEqual(loaded.LoadXmlFile("\t" + path + " "), 1, "LoadXmlFile");
checkEqual(loaded.GetXml(), written, "the loaded file");
checkEqual(loaded.ErrorLogText, "Loaded XML File\r\nfilename: " + path + "\r\n", "the log of a good load");

// A missing file is reported through the result, not as a failure.
var missing = tempPath("orvalex-no-such-file.xml");
loaded.ErrorLogClear();
checkEqual(loaded.LoadXmlFile(missing), 0, "LoadXmlFile of a missing file");
checkEqual(loaded.GetXml(), written, "a failed file load keeps the document");
var tail = "filename: " + missing + "\r\nFailed to open file\r\nFailed to initialize parse engine.\r\n" +
           "Orvalex parser failed to parse file\r\nfilename: " + missing + "\r\n";
var log = loaded.ErrorLogText;
check(log.length > tail.length && log.substring(log.length - tail.length) == tail,
      "the log of a missing file: the system's message, then " + shown(tail) + ": " + shown(log));

// An empty file holds no element: the result is 0 and the log says why.
var emptyPath = tempPath("orvalex-empty.xml");
fso.CreateTextFile(emptyPath, true).Close();
loaded.ErrorLogClear();
checkEqual(loaded.LoadXmlFile(emptyPath), 0, "LoadXmlFile of an empty file");
checkEqual(loaded.ErrorLogText, "Orvalex parser failed to parse file\r\nfilename: " + emptyPath + "\r\n",
           "the log of an empty file");
fso.DeleteFile(emptyPath);

// The validating parser reads the file itself, also from a file:/// URL
// with "|" for ":", and reports a file it cannot read.
var validating = newNode();
validating.ValidatingParser = 1;
var url = "file:///" + path.replace(":", "|").replace(/\\/g, "/");
checkEqual(validating.LoadXmlFile(url), 1, "LoadXmlFile of " + url + " through the validating parser");
checkEqual(validating.GetXml(), '<doc a="1&amp;2"><x>hi</x>\n<y></y>\n<z>two   words</z>\n</doc>\n',
           "the file through the validating parser: no declaration, no document type");
validating.ErrorLogClear();
checkEqual(validating.LoadXmlFile(missing), 0, "LoadXmlFile of a missing file through the validating parser");
checkEqual(validating.ErrorLogText, "MSXML parser failed to parse file\r\nfilename: " + missing + "\r\n",
           "the log of a missing file for the validating parser");

// Long character data is wrapped at the first blank after 80 columns; the
// blanks at the wrap are dropped after the first.
function letters(n) {
    var text = "";
    while (text.length < n) text += "abcdefghij";
    return text.substring(0, n);
}
var wrapped = newNode();
wrapped.Tag = "t";
wrapped.Content = letters(100);
checkEqual(wrapped.GetXml(), "<t>" + letters(100) + "</t>\n", "100 letters without a blank stay on one line");
wrapped.Content = letters(85) + " " + letters(10);
checkEqual(wrapped.GetXml(), "<t>" + letters(85) + " \n" + letters(10) + "</t>\n", "85 letters, a blank, 10 letters");
wrapped.Content = letters(90) + "   ";
checkEqual(wrapped.GetXml(), "<t>" + letters(90) + " \n</t>\n", "90 letters and three blanks");
wrapped.Content = letters(80) + " " + letters(5);
checkEqual(wrapped.GetXml(), "<t>" + letters(80) + " " + letters(5) + "</t>\n", "a blank at column 80 is no wrap");

// SaveXml writes the ANSI bytes of the text, unconverted.
var accented = newNode();
accented.LoadXml("<a>caf\u00e9</a>");
var accentedPath = tempPath("orvalex-accented.xml");
accented.SaveXml(accentedPath);
checkEqual(readFile(accentedPath), "<a>caf\u00e9</a>\n", "the file holds the windows-1252 byte E9");
fso.DeleteFile(accentedPath);

// A file that cannot be written fails SaveXml with the writer's reason.
var failure = failureOf(function () { xml.SaveXml(tempPath("orvalex-no-such-dir\\out.xml")); });
check(failure !== null, "SaveXml into a missing folder fails");
if (failure !== null) {
    checkEqual(failure.number, E_FAIL, "SaveXml's error number");
    var start = "(SaveXml)\nFailed to write file\n";
    check(failure.message.indexOf(start) == 0 && failure.message.length > start.length,
          "SaveXml's description holds the writer's reason after " + shown(start) + ": " + shown(failure.message));
}

// Encoding and Standalone make a declaration when there is none (version
// first); the put is cleaned; setting an attribute again moves it last.
var plain = newNode();
plain.LoadXml("<a><b>t</b></a>");
checkEqual(plain.Encoding, "", "Encoding without a declaration");
plain.GetChild(0).Encoding = " windows -1252 ";
checkEqual(plain.Encoding, "windows-1252", "Encoding put through a child, blanks removed");
checkEqual(plain.GetXml(), '<?xml version="1.0" encoding="windows-1252" ?>\n<a><b>t</b>\n</a>\n',
           "the declaration made by Encoding");
plain.Standalone = "n<o/>";
plain.Encoding = "utf-8";
checkEqual(plain.Standalone, "no", "Standalone put cleaned of markup");
checkEqual(plain.GetXml(), '<?xml version="1.0" standalone="no" encoding="utf-8" ?>\n<a><b>t</b>\n</a>\n',
           "setting Encoding again moves it last");

// AutoFix removes control characters before parsing; put stores any
// non-zero value as 1.
var fix = newNode();
checkEqual(fix.AutoFix, 0, "AutoFix of a new object");
fix.AutoFix = 5;
checkEqual(fix.AutoFix, 1, "AutoFix put of 5");
fix.LoadXml("<a>x\x07y\tz</a>");
checkEqual(fix.Content, "xy\tz", "AutoFix drops the byte 7 and keeps the tab");
fix.AutoFix = 0;
fix.LoadXml("<a>x\x07y</a>");
checkEqual(fix.Content, "x\x07y", "without AutoFix the byte 7 stays");

// The validating parser copies the platform's DOM: no declaration, text and
// CDATA joined without separator and without the CDATA flag.
var dom = newNode();
dom.ValidatingParser = -1;
checkEqual(dom.ValidatingParser, 1, "ValidatingParser put of -1");
checkEqual(dom.LoadXml('<?xml version="1.0"?><a x="1">x<![CDATA[y]]> z <b>t</b></a>'), 1,
           "LoadXml through the validating parser");
checkEqual(dom.GetXml(), '<a x="1">xyz<b>t</b>\n</a>\n', "the tree copied from the DOM");
checkEqual(dom.Cdata, 0, "the CDATA flag is not set from the DOM");
failure = failureOf(function () { dom.LoadXml("<a><b></a>"); });
check(failure !== null, "the validating parser refuses a badly nested document");
if (failure !== null) {
    checkEqual(failure.number, E_FAIL, "the validating parser's error number");
    check(failure.message.indexOf("(LoadXml)\n") == 0 && failure.message.length > 10,
          "the description holds the platform's reason: " + shown(failure.message));
}
checkEqual(dom.GetXml(), '<a x="1">xyz<b>t</b>\n</a>\n', "the refused document keeps the old one");

// ParsePercentDone: whole percents, rising only, the last 100, fired while
// loading to a sink connected by the scripting host.
var percents = [];
function parse_ParsePercentDone(percent) {
    percents.push(percent);
}
var events = failureOf(function () {
    var watched = WScript.CreateObject("OrvalexXml.OrvalexXml", "parse_");
    watched.LoadXml("<list><i>1</i><i>2</i><i>3</i><i>4</i></list>");
});
if (runningUnderWine()) {
    WScript.Echo("NOTE: this Wine's WScript.CreateObject with an event prefix is E_NOTIMPL (script-side events " +
                 "do not work): checking that failure; the C++ client checks ParsePercentDone");
    check(events !== null && events.number == -2147467263, "WScript.CreateObject with a prefix fails with E_NOTIMPL");
} else {
    check(events === null, "WScript.CreateObject with a prefix");
    var rising = percents.length > 0 && percents[percents.length - 1] == 100;
    for (var p = 1; p < percents.length; p++) rising = rising && percents[p] > percents[p - 1] && percents[p] <= 100;
    check(rising, "ParsePercentDone rises to 100: " + percents.join(","));
}

fso.DeleteFile(path);
finish();
