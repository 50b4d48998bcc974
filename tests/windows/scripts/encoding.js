// ConvertToEncoding from JScript: the document's content and attributes are
// converted from the declared charset into another and the declaration then
// names the new one; unrecognised names are logged and the work goes on. The
// bytes are read through DecodeContent, which returns them unconverted. Under
// Wine the conversions between two byte charsets of short texts use MLang's
// IMLangConvertCharset::DoConversion, which this Wine does not implement:
// there the failure report is checked. The last line is the runner's
// sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

function bytesIn(node) {
    return base64Of(node.DecodeContent());
}
// Converts and checks the result and the name in the declaration.
function convert(node, name, declared) {
    node.ErrorLogClear();
    checkEqual(node.ConvertToEncoding(name), 1, "ConvertToEncoding(" + shown(name) + ")");
    checkEqual(node.Encoding, declared, "the declaration after ConvertToEncoding(" + shown(name) + ")");
}

// Strings reach the object in the ANSI code page, so the document's bytes
// are windows-1252 and U+00E9 is the byte E9; the expectations below are for
// that code page.
var shell = new ActiveXObject("WScript.Shell");
checkEqual(shell.RegRead("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage\\ACP"), "1252", "the ANSI code page");
var doc = newNode();
doc.LoadXml('<?xml version="1.0" encoding="windows-1252"?><a t="caf\u00e9">caf\u00e9<b>\u00e9t\u00e9</b></a>');
var child = doc.GetChild(0);
checkEqual(bytesIn(doc), "Y2Fm6Q==", "the windows-1252 bytes of the content");

// To UTF-16LE (MLang's conversion to Unicode), and from a child: the whole
// tree is converted.
convert(child, "unicode", "unicode");
checkEqual(bytesIn(doc), "YwBhAGYA6QA=", "the content in UTF-16LE");
checkEqual(bytesIn(child), "6QB0AOkA", "the child's content in UTF-16LE");
checkEqual(doc.ErrorLogText, "", "nothing logged");
checkEqual(child.ErrorLogText, "", "nothing logged in the converting object");

// An unrecognised target converts to iso-8859-1 and keeps the name.
convert(doc, "no-such-charset", "no-such-charset");
checkEqual(doc.ErrorLogText, "TO Charset not recognized\r\ncharset: no-such-charset\r\nInvalid TO Charset (3)\r\n",
           "the log of an unrecognised target");
checkEqual(doc.Content, "caf\u00e9", "the content in iso-8859-1");
checkEqual(doc.GetAttributeName(0) + "=" + doc.GetAttrValue("t"), "t=caf\u00e9", "the attribute converted back");
checkEqual(child.Content, "\u00e9t\u00e9", "the child in iso-8859-1");

// An unrecognised source is read as iso-8859-1.
convert(doc, "unicode", "unicode");
checkEqual(doc.ErrorLogText,
           "FROM Charset not recognized\r\ncharset: no-such-charset\r\nInvalid FROM Charset (11)\r\n",
           "the log of an unrecognised source");
checkEqual(bytesIn(doc), "YwBhAGYA6QA=", "the content in UTF-16LE again");

// From UTF-16LE to UTF-8 (the Win32 functions), the name trimmed.
convert(doc, " utf-8\t", "utf-8");
checkEqual(bytesIn(doc), "Y2Fmw6k=", "the content in UTF-8");
checkEqual(bytesIn(child), "w6l0w6k=", "the child in UTF-8");
checkEqual(doc.GetXml().substring(0, 39), '<?xml version="1.0" encoding="utf-8" ?>', "the declaration written");

// The same code page under another spelling changes no byte.
convert(doc, "UTF-8", "UTF-8");
checkEqual(bytesIn(doc), "Y2Fmw6k=", "UTF-8 to UTF-8 keeps the bytes");
checkEqual(doc.ErrorLogText, "", "nothing logged");

// UTF-8 to iso-8859-1, a short text: the one-step MLang path.
convert(doc, "iso-8859-1", "iso-8859-1");
if (runningUnderWine()) {
    WScript.Echo("NOTE: this Wine's IMLangConvertCharset::DoConversion is E_NOTIMPL: " +
                 "checking that each text is left unchanged and the failure is logged");
    var failed = "1-Step charset conversion failed\r\nfromCodePage: 65001\r\ntoCodePage: 28591\r\n" +
                 "charset convert NOT successful\r\n";
    // Four texts: the root's content, its attribute's name and value, the
    // child's content.
    checkEqual(doc.ErrorLogText, failed + failed + failed + failed, "the log of the failed conversions");
    checkEqual(bytesIn(doc), "Y2Fmw6k=", "the content is left in UTF-8");
    checkEqual(bytesIn(child), "w6l0w6k=", "the child is left in UTF-8");
} else {
    checkEqual(doc.ErrorLogText, "", "nothing logged");
    checkEqual(bytesIn(doc), "Y2Fm6Q==", "the content in iso-8859-1");
    checkEqual(bytesIn(child), "6XTp", "the child in iso-8859-1");
}

// Long texts (307200 bytes and more) take the two-step Win32 path, which
// this Wine has, between any two charsets.
var unit = "caf\u00e9 ";
var long = unit;
while (long.length < 310000) long += long;
long = long.substring(0, 310000) + "end";  // 62000 units and no trailing blank
var big = newNode();
big.LoadXml('<?xml version="1.0" encoding="windows-1252"?><big>' + long + "</big>");
convert(big, "utf-8", "utf-8");
checkEqual(big.ErrorLogText, "", "nothing logged for the long text");
var inUtf8 = big.Content;
checkEqual(inUtf8.length, 372003, "the long text in UTF-8 has two bytes for every U+00E9");
checkEqual(inUtf8.substring(0, 12), "caf\u00c3\u00a9 caf\u00c3\u00a9 ", "the UTF-8 bytes read as windows-1252");
convert(big, "iso-8859-1", "iso-8859-1");
check(big.Content == long, "the long text back in iso-8859-1 is the original text");

// Without a declaration the text is taken as us-ascii.
var ascii = newNode();
ascii.LoadXml("<a>x</a>");
convert(ascii, "unicode", "unicode");
checkEqual(bytesIn(ascii), "eAA=", "us-ascii x in UTF-16LE");
checkEqual(ascii.GetXml().substring(0, 42), '<?xml version="1.0" encoding="unicode" ?>\n',
           "the declaration is made");

finish();
