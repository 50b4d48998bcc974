' Reads a news feed with the component from VBScript: lists the channel,
' finds the "howto" items, stores the feed's text as compressed content in a
' node and reads it back.
'
'   cscript //nologo feed.vbs [DATA_DIR]      (DATA_DIR holds feed.xml; default ..\data)
Option Explicit
Dim dataDir, feed, channel, hit, archive, file, xml, stored
dataDir = "..\data"
If WScript.Arguments.Count > 0 Then dataDir = WScript.Arguments(0)

Set feed = CreateObject("OrvalexXml.OrvalexXml")
' LoadXmlFile does not raise an error when the file cannot be read: test its result,
' against 0 (it is the number 1 or 0, and VBScript's Not 1 is -2, which is true).
If feed.LoadXmlFile(dataDir & "\feed.xml") = 0 Then
    WScript.Echo feed.ErrorLogText
    WScript.Quit 1
End If

Set channel = feed.GetChildWithTag("channel")
WScript.Echo channel.GetChildWithTag("title").Content
WScript.Echo channel.NumChildrenHavingTag("item") & " items"

' A breadth-first search, resumed after each hit.
Set hit = feed.SearchForContent(Nothing, "category", "how*")
Do Until hit Is Nothing
    WScript.Echo "howto: " & hit.GetParent().GetChildWithTag("title").Content
    Set hit = feed.SearchForContent(hit, "category", "how*")
Loop

' The document's text as compressed content of a new node, and back.
xml = feed.GetXml()
Set archive = CreateObject("OrvalexXml.OrvalexXml")
archive.Tag = "archive"
Set file = archive.NewChild("file", xml)
file.CompressNode
stored = file.Content
If Len(stored) < Len(xml) Then WScript.Echo "compressed: the stored text is shorter"
file.DecompressNode
If file.Content = xml Then WScript.Echo "read back: identical" Else WScript.Echo "read back: DIFFERENT"
