' XPath selection from VBScript: SelectNodes on the node object a script
' already has, the node list walked with For Each and by index (Item is the
' default member), ItemBytes, SelectSingleNode, EvaluateXPath, and the error of a
' malformed expression. The last line is the runner's sentinel.
Option Explicit

Dim failures
failures = 0

Sub Check(ok, what)
    If Not ok Then
        failures = failures + 1
        WScript.Echo "FAILED: " & what
    End If
End Sub

Dim xml, list, item, tags, count, single, number, description
Set xml = CreateObject("OrvalexXml.OrvalexXml")
Check xml.LoadXml("<shop><item sku=""a1"">pen</item><item sku=""b2"">ink</item><note/></shop>") = 1, "LoadXml"

Set list = xml.SelectNodes("//item")
Check list.Count = 2, "two items, not " & list.Count
tags = ""
For Each item In list
    tags = tags & item.Tag & ":" & item.Content & " "
Next
Check tags = "item:pen item:ink ", "For Each over the node list: " & tags
Check list(1).GetAttrValue("sku") = "b2", "list(1) is the second item"
Check list.Item(0).Content = "pen", "Item(0) is the first item"
Check list.ItemName(0) = "item", "ItemName"

' Attributes and texts come as strings.
Set list = xml.SelectNodes("//@sku")
tags = ""
For Each item In list
    tags = tags & item & " "
Next
Check tags = "a1 b2 ", "attribute values: " & tags

' ItemBytes gives a byte array (this Wine's VBScript cannot measure or index
' one: UBound and LenB fail; the C++ clients check the bytes).
Dim bytes
bytes = xml.SelectNodes("//@sku").ItemBytes(1)
Check VarType(bytes) = vbArray + vbByte, "ItemBytes gives a byte array, not " & VarType(bytes)

Set single = xml.SelectSingleNode("item[@sku='b2']")
Check single.Content = "ink", "SelectSingleNode"
Check xml.SelectSingleNode("//missing") Is Nothing, "SelectSingleNode finds Nothing"

number = xml.EvaluateXPath("count(//item) * 1.5")
Check number = 3, "EvaluateXPath gives a number: " & number
Check xml.EvaluateXPath("string(item[2])") = "ink", "EvaluateXPath gives a string"
Check xml.EvaluateXPath("boolean(note)") = True, "EvaluateXPath gives a boolean"
Check xml.EvaluateXPath("item").Count = 2, "EvaluateXPath gives a node list"

On Error Resume Next
Set list = xml.SelectNodes("//item[")
number = Err.Number
description = Err.Description
On Error GoTo 0
Check number = -2147467259, "a malformed expression fails with E_FAIL, not " & number
Check InStr(description, "XPath syntax error") > 0, "the error description: " & description

If failures = 0 Then
    WScript.Echo "ALL CHECKS PASSED"
Else
    WScript.Echo failures & " CHECKS FAILED"
End If
