// Shared by the JScript tests, which read it in with includeChecks (see the
// top of each test): checks that count failures, the runner's sentinel line,
// the failure a call raises, and bytes compared as base64 (this Wine's JScript
// cannot look inside a byte array, so bytes go back through a node, whose
// plain base64 content shows them).
var failures = 0;
var checks = 0;
var E_FAIL = -2147467259;

// Shows CR, LF and TAB so that a failed comparison of texts is readable.
function shown(text) {
    if (text === null) return "null";
    if (typeof text != "string") return String(text);
    return "[" + text.replace(/\r/g, "\\r").replace(/\n/g, "\\n").replace(/\t/g, "\\t") + "]";
}
function check(ok, what) {
    checks++;
    if (!ok) {
        failures++;
        WScript.Echo("FAILED: " + what);
    }
}
function checkEqual(actual, expected, what) {
    check(actual === expected, what + ": " + shown(actual) + ", expected " + shown(expected));
}
// Runs call and returns the error it raised (number and message), or null.
function failureOf(call) {
    try {
        call();
    } catch (e) {
        return {number: e.number, message: e.message};
    }
    return null;
}
// The call must fail with E_FAIL and exactly this error description.
function checkFails(call, description, what) {
    var failure = failureOf(call);
    if (failure === null) {
        check(false, what + ": the call succeeded");
        return;
    }
    checkEqual(failure.number, E_FAIL, what + ": the error number");
    checkEqual(failure.message, description, what + ": the error description");
}
// Runs a group of checks; an error raised inside counts as a failed check
// and ends the group, and the groups after it still run.
function group(name, body) {
    var failure = failureOf(body);
    check(failure === null, name + ": raised " + (failure === null ? "" : failure.number + " " + shown(failure.message)));
}
function newNode() {
    return new ActiveXObject("OrvalexXml.OrvalexXml");
}
// The plain base64 of a byte array (or of a string's UTF-16LE bytes), on one
// line; "" for no bytes.
function base64Of(bytes) {
    var plain = newNode();
    plain.SetBinaryContent(0, 0, "", bytes);
    return plain.Content.replace(/\r\n/g, "");
}
// The byte array whose base64 is given.
function bytesOf(base64) {
    var plain = newNode();
    plain.Content = base64;
    return plain.GetBinaryContent(0, 0, "");
}
// The tags of a node's children, in order, walked through NextSibling.
function childTags(node) {
    var tags = [];
    for (var child = node.FirstChild(); child !== null; child = child.NextSibling()) tags.push(child.Tag);
    return tags.join(",");
}
// A file path in the Windows temporary folder.
function tempPath(name) {
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    return fso.BuildPath(fso.GetSpecialFolder(2).Path, name);
}
function readFile(path) {
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    var file = fso.OpenTextFile(path, 1);
    var text = file.AtEndOfStream ? "" : file.ReadAll();
    file.Close();
    return text;
}
// Wine installs its configuration program beside the system DLLs.
function runningUnderWine() {
    var fso = new ActiveXObject("Scripting.FileSystemObject");
    return fso.FileExists(fso.BuildPath(fso.GetSpecialFolder(1).Path, "winecfg.exe"));
}
function finish() {
    WScript.Echo(checks + " checks, " + failures + " failed");
    WScript.Echo(failures == 0 ? "ALL CHECKS PASSED" : failures + " CHECKS FAILED");
}
