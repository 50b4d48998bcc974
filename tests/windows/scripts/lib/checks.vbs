' Shared by the VBScript tests, which read it in with ExecuteGlobal (see the
' top of each test): checks that count failures, the runner's sentinel line,
' and bytes compared as base64 (this Wine's VBScript cannot look inside a byte
' array, so bytes go back through a node, whose plain base64 content shows
' them). A failing call is caught in the test itself with On Error Resume Next
' and handed to CheckFailure.
Dim failures, checks
failures = 0
checks = 0
Const E_FAIL = -2147467259

' Shows CR, LF and TAB so that a failed comparison of texts is readable.
Function Shown(text)
    If IsNull(text) Then
        Shown = "Null"
    ElseIf IsObject(text) Then
        Shown = "an object"
    Else
        Shown = "[" & Replace(Replace(Replace(CStr(text), vbCr, "\r"), vbLf, "\n"), vbTab, "\t") & "]"
    End If
End Function

Sub Check(ok, what)
    checks = checks + 1
    If Not ok Then
        failures = failures + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

Sub CheckEqual(actual, expected, what)
    Dim same
    same = False
    If Not IsNull(actual) Then
        If TypeName(actual) = TypeName(expected) Then same = (actual = expected)
    End If
    Check same, what & ": " & Shown(actual) & " (" & TypeName(actual) & "), expected " & Shown(expected)
End Sub

' number and description are Err.Number and Err.Description right after the
' call: it must have failed with E_FAIL and exactly this description.
Sub CheckFailure(number, description, expected, what)
    If number = 0 Then
        Check False, what & ": the call succeeded"
    Else
        CheckEqual number, E_FAIL, what & ": the error number"
        CheckEqual description, expected, what & ": the error description"
    End If
End Sub

Function NewNode()
    Set NewNode = CreateObject("OrvalexXml.OrvalexXml")
End Function

' The plain base64 of a byte array (or of a string's UTF-16LE bytes), on one
' line; "" for no bytes.
Function Base64Of(bytes)
    Dim plain
    Set plain = NewNode()
    plain.SetBinaryContent 0, 0, "", bytes
    Base64Of = Replace(plain.Content, vbCrLf, "")
End Function

' The byte array whose base64 is given.
Function BytesOf(base64)
    Dim plain
    Set plain = NewNode()
    plain.Content = base64
    BytesOf = plain.GetBinaryContent(0, 0, "")
End Function

' The tags of a node's children, in order, walked through NextSibling.
Function ChildTags(node)
    Dim child, tags
    tags = ""
    Set child = node.FirstChild()
    Do Until child Is Nothing
        If tags <> "" Then tags = tags & ","
        tags = tags & child.Tag
        Set child = child.NextSibling()
    Loop
    ChildTags = tags
End Function

' A file path in the Windows temporary folder.
Function TempPath(name)
    Dim fso
    Set fso = CreateObject("Scripting.FileSystemObject")
    TempPath = fso.BuildPath(fso.GetSpecialFolder(2).Path, name)
End Function

Function ReadFile(path)
    Dim fso, file
    Set fso = CreateObject("Scripting.FileSystemObject")
    Set file = fso.OpenTextFile(path, 1)
    If file.AtEndOfStream Then ReadFile = "" Else ReadFile = file.ReadAll()
    file.Close
End Function

' Wine installs its configuration program beside the system DLLs.
Function RunningUnderWine()
    Dim fso
    Set fso = CreateObject("Scripting.FileSystemObject")
    RunningUnderWine = fso.FileExists(fso.BuildPath(fso.GetSpecialFolder(1).Path, "winecfg.exe"))
End Function

Sub Finish()
    WScript.Echo checks & " checks, " & failures & " failed"
    If failures = 0 Then
        WScript.Echo "ALL CHECKS PASSED"
    Else
        WScript.Echo failures & " CHECKS FAILED"
    End If
End Sub
