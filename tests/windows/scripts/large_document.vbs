' A document of a few megabytes, as a scripter on either bitness handles it:
' made by ProgID, loaded from a string, counted, searched, given binary
' content (deflated and encrypted) that is read back, and a failing call's
' Err.Description. Each result is printed as a line, so that the runner can
' compare what the 64-bit and the 32-bit hosts print; the last line is the
' runner's sentinel.
Option Explicit

Dim failures, checks
failures = 0
checks = 0

Sub Check(ok, what)
    checks = checks + 1
    If Not ok Then
        failures = failures + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

Sub Result(name, value)
    WScript.Echo "RESULT " & name & ": " & value
End Sub

Dim doc, text, items, found, count, bin, plain, back, bytesText, i, description

' 50,000 records of 67 bytes: 3.3 MB of markup.
items = 50000
text = "<doc>" & Replace(Space(items), " ", "<rec><name>record</name><value>plain text of a record</value></rec>") & "</doc>"
Result "document bytes", Len(text)
Check Len(text) > 3000000, "the document is a few megabytes"

Set doc = CreateObject("OrvalexXml.OrvalexXml")
Check doc.LoadXml(text) = 1, "LoadXml of the large document"
Result "children", doc.NumChildren
Check doc.NumChildren = items, "every record is a child"

' One record near the end holds another value; the search finds it, and
' resumed searches count what it found.
doc.GetChild(items - 7).GetChildWithTag("value").Content = "the needle"
Set found = doc.SearchForContent(Nothing, "value", "*needle")
Check Not found Is Nothing, "SearchForContent finds the changed record"
If Not found Is Nothing Then Result "found", found.Content
count = 0
Set found = doc.SearchForTag(Nothing, "name")
Do While Not found Is Nothing And count <= items
    count = count + 1
    Set found = doc.SearchForTag(found, "name")
Loop
Result "names found", count
Check count = items, "a resumed SearchForTag visits every name"

' Binary content, deflated and encrypted, stored in the document and read
' back after a round trip through GetXml and LoadXml.
bytesText = ""
For i = 1 To 200
    bytesText = bytesText & "bytes of binary content " & i & ", "
Next
Set bin = doc.GetChild(3)
bin.SetBinaryContent 1, 1, "pass word", bytesText
Set plain = CreateObject("OrvalexXml.XmlFactory").NewXml()
plain.SetBinaryContent 0, 0, "", bytesText
Check Len(bin.Content) < Len(plain.Content) / 3, "deflated content is smaller: " & Len(bin.Content)
Set back = CreateObject("OrvalexXml.OrvalexXml")
Check back.LoadXml(doc.GetXml()) = 1, "the written document loads again"
Result "written bytes", Len(doc.GetXml())
plain.Content = Empty
plain.SetBinaryContent 0, 0, "", back.GetChild(3).GetBinaryContent(1, 1, "pass word")
Set bin = CreateObject("OrvalexXml.OrvalexXml")
bin.SetBinaryContent 0, 0, "", bytesText
Check plain.Content = bin.Content, "the binary content reads back"
Result "binary content base64 length", Len(plain.Content)

' A failing call raises E_FAIL with the activity log's summary.
On Error Resume Next
doc.GetChild items + 5
description = Err.Description
Check Err.Number = -2147467259, "GetChild past the end fails with E_FAIL: " & Err.Number
Err.Clear
On Error GoTo 0
Result "error description", Replace(description, vbLf, " | ")
Check description = "(GetChild)" & vbLf & "No child at this index" & vbLf & "index: " & (items + 5), _
      "the description of the failure"

WScript.Echo checks & " checks, " & failures & " failed"
If failures = 0 Then
    WScript.Echo "ALL CHECKS PASSED"
Else
    WScript.Echo failures & " CHECKS FAILED"
End If
