// Stored texts across the two builds. Given the document that the Linux
// build's oxml wrote (put-binary with --zip --encrypt, compress, encrypt),
// this reads every stored text back; then it writes the same three kinds of
// stored text into a new document for oxml to read. Arguments: the Linux
// document, the document to write. The last line is the runner's sentinel.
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

var fromLinux = new ActiveXObject("OrvalexXml.OrvalexXml");
check(fromLinux.LoadXmlFile(WScript.Arguments(0)) == 1, "LoadXmlFile " + WScript.Arguments(0));
var bin = fromLinux.GetChildWithTag("bin");
var stored = base64Of(bin.GetBinaryContent(1, 1, password));
check(stored == payloadBase64, "put-binary's bytes, in base64: " + stored);
var zipped = fromLinux.GetChildWithTag("zipped");
zipped.DecompressNode();
check(zipped.Content == "compressed text from Linux", "compress's text: " + zipped.Content);
var secret = fromLinux.GetChildWithTag("secret");
secret.DecryptNode(password);
check(secret.Content == "encrypted text from Linux", "encrypt's text: " + secret.Content);

var factory = new ActiveXObject("OrvalexXml.XmlFactory");
var toLinux = factory.NewXml();
check(toLinux.LoadXml("<doc><bin/><zipped>compressed text from Windows</zipped>" +
                      "<secret>encrypted text from Windows</secret></doc>") == 1, "LoadXml");
toLinux.GetChildWithTag("bin").SetBinaryContent(1, 1, password, payload);
toLinux.GetChildWithTag("zipped").CompressNode();
toLinux.GetChildWithTag("secret").EncryptNode(password);
toLinux.SaveXml(WScript.Arguments(1));
check(toLinux.GetChildWithTag("zipped").Content != "compressed text from Windows", "CompressNode");

WScript.Echo(failures == 0 ? "ALL CHECKS PASSED" : failures + " CHECKS FAILED");
