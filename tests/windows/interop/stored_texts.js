// Stored texts across the builds. Given a document that another build wrote
// (Linux's oxml with put-binary --zip --encrypt, compress, encrypt, or the
// other bitness of this script), this reads every stored text back; then it
// writes the same three kinds of stored text into a new document for the
// other builds to read. Arguments: the document to read, the name of the
// build that wrote it, the document to write, the name of this build. The
// last line is the runner's sentinel.
var failures = 0;
function check(ok, what) {
    if (!ok) {
        failures++;
        WScript.Echo("FAILED: " + what);
    }
}
var password = "pass word";
var payload = "interop payload \u00e9";
// The bytes a COM string stands for in a byte variant are its UTF-16LE
// units; this is their base64 (this Wine's JScript cannot read a byte array,
// so the bytes go back through a node's plain base64 to be compared).
var payloadBase64 = "aQBuAHQAZQByAG8AcAAgAHAAYQB5AGwAbwBhAGQAIADpAA==";
function base64Of(bytes) {
    var plain = new ActiveXObject("OrvalexXml.OrvalexXml");
    plain.SetBinaryContent(0, 0, "", bytes);
    return plain.Content.replace(/\s+$/, "");
}

var writerName = WScript.Arguments(1);
var readerName = WScript.Arguments(3);
var source = new ActiveXObject("OrvalexXml.OrvalexXml");
check(source.LoadXmlFile(WScript.Arguments(0)) == 1, "LoadXmlFile " + WScript.Arguments(0));
var bin = source.GetChildWithTag("bin");
var stored = base64Of(bin.GetBinaryContent(1, 1, password));
check(stored == payloadBase64, "put-binary's bytes, in base64: " + stored);
var zipped = source.GetChildWithTag("zipped");
zipped.DecompressNode();
check(zipped.Content == "compressed text from " + writerName, "compress's text: " + zipped.Content);
var secret = source.GetChildWithTag("secret");
secret.DecryptNode(password);
check(secret.Content == "encrypted text from " + writerName, "encrypt's text: " + secret.Content);

var factory = new ActiveXObject("OrvalexXml.XmlFactory");
var written = factory.NewXml();
check(written.LoadXml("<doc><bin/><zipped>compressed text from " + readerName + "</zipped>" +
                      "<secret>encrypted text from " + readerName + "</secret></doc>") == 1, "LoadXml");
written.GetChildWithTag("bin").SetBinaryContent(1, 1, password, payload);
written.GetChildWithTag("zipped").CompressNode();
written.GetChildWithTag("secret").EncryptNode(password);
written.SaveXml(WScript.Arguments(2));
check(written.GetChildWithTag("zipped").Content != "compressed text from " + readerName, "CompressNode");

WScript.Echo(failures == 0 ? "ALL CHECKS PASSED" : failures + " CHECKS FAILED");
