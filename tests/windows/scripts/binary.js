// Binary, compressed and encrypted content from JScript: SetBinaryContent and
// GetBinaryContent with and without zip and encryption, CompressNode and
// CompressSubtree with their inverses, EncryptNode and DecryptNode, the Q and
// B encoded words and DecodeContent. Expected texts are base64 of known bytes,
// a hand-made stored deflate block, and AES-128-CBC (key MD5 of the password,
// zero IV, PKCS #7) as any AES tool computes it. The last line is the
// runner's sentinel.
var fso = new ActiveXObject("Scripting.FileSystemObject");
eval(fso.OpenTextFile(fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "lib\\checks.js"), 1).ReadAll());

// Every line of a stored text has at most 72 characters and ends in CR LF.
function wellLaidOut(text) {
    if (text.length < 2 || text.substring(text.length - 2) != "\r\n") return false;
    var lines = text.substring(0, text.length - 2).split("\r\n");
    for (var i = 0; i < lines.length; i++) {
        if (lines[i].length > 72 || !/^[A-Za-z0-9+\/=]*$/.test(lines[i])) return false;
    }
    return true;
}

// Plain base64: a string stands for its UTF-16LE bytes; 72 characters a line,
// every line ended by CR LF, so a full last line is followed by an empty one.
var node = newNode();
node.SetBinaryContent(0, 0, "", "AB");
checkEqual(node.Content, "QQBCAA==\r\n", "SetBinaryContent of the string AB: the bytes 41 00 42 00");
checkEqual(base64Of(node.GetBinaryContent(0, 0, "")), "QQBCAA==", "GetBinaryContent gives the bytes back");
node.SetBinaryContent(0, 0, "", "abcdefghijklmnopqrstuvwxyz0");
checkEqual(node.Content, "YQBiAGMAZABlAGYAZwBoAGkAagBrAGwAbQBuAG8AcABxAHIAcwB0AHUAdgB3AHgAeQB6ADAA\r\n\r\n",
           "54 bytes fill one line of 72 characters");
var bytes55 = bytesOf("MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3ODlhYmNkZQ==");
node.SetBinaryContent(0, 0, "", bytes55);
checkEqual(node.Content, "MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3ODlhYmNk\r\nZQ==\r\n",
           "55 bytes from a byte array: a full line and a line of 4");
node.Content = "YW\r\nJj====garbage";
checkEqual(base64Of(node.GetBinaryContent(0, 0, "")), "YWJj", "decoding skips line breaks and stops at '='");

// Zip: a raw deflate stream; a hand-made stored block inflates.
node.Content = "AQUA+v9oZWxsbw==";  // 01 05 00 FA FF, then the five bytes of hello
checkEqual(base64Of(node.GetBinaryContent(1, 0, "")), "aGVsbG8=", "a stored deflate block inflates to hello");
var text = "";
for (var i = 0; i < 40; i++) text += "repeated words, ";
node.SetBinaryContent(1, 0, "", text);
var zipped = node.Content;
check(wellLaidOut(zipped), "the zipped text is base64 in lines of 72: " + shown(zipped));
node.SetBinaryContent(0, 0, "", text);
check(zipped.length < node.Content.length / 4, "a repetitive text compresses: " + zipped.length + " characters");
node.Content = zipped;
checkEqual(base64Of(node.GetBinaryContent(1, 0, "")), base64Of(text), "unzipped");

// Encryption alone, then zip and encryption together.
node.SetBinaryContent(0, 1, "pass word", bytesOf("c2VjcmV0IHRleHQ="));  // "secret text"
checkEqual(node.Content, "2m0pNB/5ZWbCNwBr3GzPOw==\r\n", "the AES-128-CBC text of 'secret text'");
checkEqual(base64Of(node.GetBinaryContent(0, 1, "pass word")), "c2VjcmV0IHRleHQ=", "decrypted");
var payload = "interop payload \u00e9";
node.SetBinaryContent(1, 1, "pass word", payload);
check(wellLaidOut(node.Content), "the zipped and encrypted text is base64 in lines: " + shown(node.Content));
checkEqual(base64Of(node.GetBinaryContent(1, 1, "pass word")), base64Of(payload), "unzipped and decrypted");
node.ErrorLogClear();
node.SetBinaryContent(1, 1, "pass word", payload);
checkEqual(node.ErrorLogText, "", "a successful SetBinaryContent leaves no trace in the log");

// The failures, with their descriptions.
var empty = newNode();
checkFails(function () { empty.GetBinaryContent(0, 0, ""); }, "(GetBinaryContent)\nFailed to decode base64 data",
           "GetBinaryContent without content");
empty.Content = "kept";
checkFails(function () { empty.SetBinaryContent(1, 0, "", ""); },
           "(SetBinaryContent)\nFailed to append data to Zip object", "SetBinaryContent(1, 0) of no bytes");
checkEqual(empty.Content, "kept", "the failed SetBinaryContent left the content");
empty.Content = "/w==";  // FF: a final block of the reserved type
checkFails(function () { empty.GetBinaryContent(1, 0, ""); }, "(GetBinaryContent)\nFailed to unzip data",
           "GetBinaryContent(1, 0) of no deflate stream");
empty.Content = "QUJD";  // three bytes: less than one AES block decrypts to nothing
checkFails(function () { empty.GetBinaryContent(1, 1, "pw"); }, "(GetBinaryContent)\nFailed append compressed data",
           "GetBinaryContent(1, 1) when decryption leaves nothing");

// EncryptNode and DecryptNode: the same format as SetBinaryContent(0, 1).
var secret = newNode();
secret.Content = "secret text";
secret.EncryptNode("pass word");
checkEqual(secret.Content, "2m0pNB/5ZWbCNwBr3GzPOw==\r\n", "EncryptNode");
secret.DecryptNode("pass word");
checkEqual(secret.Content, "secret text", "DecryptNode");
secret.Content = "0123456789abcdef";
secret.EncryptNode("pw");
checkEqual(secret.Content, "/+3M/WrsASZdVS3CBEddAq5yjmp1a3Rh0cj6T1f2UCU=\r\n",
           "16 bytes encrypt to two blocks, the second all padding");
secret.DecryptNode("pw");
checkEqual(secret.Content, "0123456789abcdef", "the two blocks decrypt to the 16 bytes");
secret.Content = "1";
secret.EncryptNode("");
checkEqual(secret.Content, "QocKhTeCnjMuhZqpTykxEQ==\r\n", "an empty password encrypts with the zero key");
var blank = newNode();
blank.EncryptNode("pw");
checkEqual(blank.Content, "", "EncryptNode of an empty content does nothing");
blank.DecryptNode("pw");
checkEqual(blank.Content, "", "DecryptNode of an empty content does nothing");

// CompressNode and DecompressNode.
var packed = newNode();
packed.LoadXml('<p k="v">' + text + '<c/></p>');
var before = packed.Content;
packed.CompressNode();
check(packed.Content != before && wellLaidOut(packed.Content), "CompressNode stores base64: " + shown(packed.Content));
checkEqual(packed.NumChildren, 1, "CompressNode keeps the children");
checkEqual(packed.Cdata, 0, "CompressNode keeps the CDATA flag");
packed.DecompressNode();
checkEqual(packed.Content, before, "DecompressNode");
packed.Content = "AQUA+v9oZWxsbw==";
packed.DecompressNode();
checkEqual(packed.Content, "hello", "DecompressNode of a hand-made stored block");
packed.Content = "plain words";
packed.ErrorLogClear();
packed.DecompressNode();
checkEqual(packed.Content, "plain words", "DecompressNode of no deflate stream leaves the content");
checkEqual(packed.ErrorLogText, "", "and reports nothing");
blank.CompressNode();
checkEqual(blank.Content, "", "CompressNode of an empty content does nothing");

// CompressSubtree and DecompressSubtree.
var doc = newNode();
doc.LoadXml('<d><a k="v">text<b>1</b><c/></a><z/></d>');
var sub = doc.GetChild(0);
sub.CompressSubtree();
checkEqual(sub.NumChildren, 0, "CompressSubtree removes the children");
checkEqual(sub.Tag + " " + sub.GetAttrValue("k") + " " + sub.Cdata, "a v 1", "and keeps tag and attribute, CDATA set");
check(wellLaidOut(sub.Content), "the subtree as base64: " + shown(sub.Content));
var written = doc.GetXml();
var start = '<d><a k="v"><![CDATA[', end = "]]></a>\n<z></z>\n</d>\n";
checkEqual(written.substring(0, start.length), start, "written as a CDATA section");
checkEqual(written.substring(written.length - end.length), end, "the end of the written document");
sub.DecompressSubtree();
checkEqual(doc.GetXml(), '<d><a k="v"><![CDATA[text]]><b>1</b>\n<c></c>\n</a>\n<z></z>\n</d>\n',
           "DecompressSubtree restores the subtree; the CDATA flag stays");

// CompressSubtree on a root compresses the declaration too.
var root = newNode();
root.LoadXml('<?xml version="1.0"?><r><c>1</c></r>');
root.CompressSubtree();
checkEqual(base64Of(root.GetBinaryContent(1, 0, "")), "PD94bWwgdmVyc2lvbj0iMS4wIiA/Pgo8cj48Yz4xPC9jPgo8L3I+Cg==",
           "the compressed text of a root: its declaration and its subtree");
checkEqual(root.GetXml().substring(0, 35), '<?xml version="1.0" ?>\n<r><![CDATA[', "the root keeps its declaration");
root.DecompressSubtree();
checkEqual(childTags(root) + " " + root.GetChild(0).Content, "c 1", "DecompressSubtree of a root");

// Q and B encoded words; DecodeContent returns the bytes without applying
// the charset.
var words = newNode();
words.QEncodeContent("iso-8859-1", bytesOf("YSBiPWM/"));  // a b=c?
checkEqual(words.Content, "=?iso-8859-1?Q?a_b=3Dc=3F?=", "QEncodeContent of bytes");
words.QEncodeContent("utf-8", "a b");
checkEqual(words.Content, "=?utf-8?Q?a=00_=00b=00?=", "QEncodeContent of a string: its UTF-16LE bytes");
checkEqual(base64Of(words.DecodeContent()), "YQAgAGIA", "DecodeContent of the Q word");
words.BEncodeContent("utf-8", "A");
checkEqual(words.Content, "=?utf-8?B?QQA=?=", "BEncodeContent of the string A");
words.BEncodeContent("x", bytesOf("6Q=="));
checkEqual(words.Content, "=?x?B?6Q==?=", "BEncodeContent of the byte E9");
words.QEncodeContent("x", "");
checkEqual(words.Content, "", "QEncodeContent of no bytes empties the content");
var decodings = [
    ["x =?iso-8859-1?q?caf=E9?= y", "eCBjYWbpIHk="],  // x caf<E9> y
    ["=?utf-8?b?YWJj?= and =?x?B?ZGVm?=", "YWJjIGFuZCBkZWY="],  // abc and def
    ["=?a?Q?=3d?=", "PTNk"],  // lower-case hex is no escape: =3d
    ["hello", "aGVsbG8="]
];
for (i = 0; i < decodings.length; i++) {
    words.Content = decodings[i][0];
    checkEqual(base64Of(words.DecodeContent()), decodings[i][1], "DecodeContent of " + shown(decodings[i][0]));
}
words.Content = "";
checkEqual(words.DecodeContent(), null, "DecodeContent of an empty content is null");

finish();
