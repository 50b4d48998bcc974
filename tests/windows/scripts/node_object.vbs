' The node object from VBScript, as a Windows user would script it: created
' by its ProgID, a document loaded, walked, edited and written back, and the
' error description of a failed call. The last line is the runner's sentinel.
Option Explicit

Dim failures
failures = 0

Sub Check(ok, what)
    If Not ok Then
        failures = failures + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

Dim xml, child, text, number, description
Set xml = CreateObject("OrvalexXml.OrvalexXml")
Check xml.Tag = "unnamed", "a new object holds one node tagged unnamed, not " & xml.Tag

Check xml.LoadXml("<root a=""1""><item>one</item><item>two</item></root>") = 1, "LoadXml"
Check xml.Tag = "root", "the root's tag"
Check xml.NumChildren = 2, "two children"
Check xml.GetAttrValue("a") = "1", "the root's attribute"

Set child = xml.GetChild(1)
Check child.Content = "two", "the second child's content"
child.Content = "zwei"
child.AddAttribute "lang", "de"
xml.NewChild2 "item", "three"
Check xml.NumChildren = 3, "NewChild2 adds a third child"
Check xml.GetChild(2).GetParent().Tag = "root", "a new child's parent"

text = xml.GetXml()
Check InStr(text, "<item lang=""de"">zwei</item>") > 0, "the edit is written: " & text
Check InStr(text, "<item>three</item>") > 0, "the new child is written: " & text

' A failed call raises an error whose description comes from the object's log.
On Error Resume Next
Set child = xml.GetChild(99)
number = Err.Number
description = Err.Description
On Error GoTo 0
Check number = -2147467259, "GetChild(99) fails with E_FAIL, not " & number
Check InStr(description, "No child at this index") > 0, "the error description: " & description

If failures = 0 Then
    WScript.Echo "ALL CHECKS PASSED"
Else
    WScript.Echo failures & " CHECKS FAILED"
End If
