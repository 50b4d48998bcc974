' Every group of the node object's members from VBScript, as a Windows user
' scripts them: objects made by ProgID ("OrvalexXml.OrvalexXml" and the
' factory "OrvalexXml.XmlFactory"), results checked in the script, failures
' caught with On Error Resume Next and checked by Err.Number, Err.Source and
' Err.Description. One file, because this Wine's VBScript has no Execute or
' ExecuteGlobal to share helpers between files. Bytes are compared as base64:
' this Wine's VBScript cannot look inside a byte array (UBound fails), so they
' go back through a node, whose plain base64 content shows them. The last
' line is the runner's sentinel.
Option Explicit

Const E_FAIL = -2147467259
Dim failures, checks, groupChecks, caughtNumber, caughtSource, caughtDescription, q
failures = 0
checks = 0
q = Chr(34)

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

' Strings equal strings and numbers equal numbers; Null only equals Null.
Function SameValue(actual, expected)
    SameValue = False
    If IsNull(actual) Or IsNull(expected) Then
        SameValue = IsNull(actual) And IsNull(expected)
    ElseIf IsObject(actual) Or IsObject(expected) Then
        SameValue = False
    ElseIf VarType(actual) = vbString Or VarType(expected) = vbString Then
        If VarType(actual) = vbString And VarType(expected) = vbString Then SameValue = (actual = expected)
    Else
        SameValue = (actual = expected)
    End If
End Function

Sub CheckEqual(actual, expected, what)
    Check SameValue(actual, expected), what & ": " & Shown(actual) & ", expected " & Shown(expected)
End Sub

' Called right after a call under On Error Resume Next: keeps what Err holds.
Sub Caught()
    caughtNumber = Err.Number
    caughtSource = Err.Source
    caughtDescription = Err.Description
    Err.Clear
End Sub

' The caught call failed with E_FAIL, the node object's error source and
' exactly this description.
Sub CheckCaught(expected, what)
    If caughtNumber = 0 Then
        Check False, what & ": the call succeeded"
    Else
        CheckEqual caughtNumber, E_FAIL, what & ": the error number"
        CheckEqual caughtSource, "OrvalexXml.OrvalexXml", what & ": the error source"
        CheckEqual caughtDescription, expected, what & ": the error description"
    End If
    caughtNumber = 0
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

' The tags, contents or values of attribute attr (when not "") of a node's
' children, in order, walked through NextSibling.
Function ChildList(node, what, attr)
    Dim child, list
    list = ""
    Set child = node.FirstChild()
    Do Until child Is Nothing
        Select Case what
            Case "tag": list = list & "," & child.Tag
            Case "content": list = list & "," & child.Content
            Case "attr": list = list & "," & child.GetAttrValue(attr)
        End Select
        Set child = child.NextSibling()
    Loop
    ChildList = Mid(list, 2)
End Function

Function ChildTags(node)
    ChildTags = ChildList(node, "tag", "")
End Function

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

' The lines of an array, each ended by LF (this Wine's VBScript has no Join).
Function Lines(parts)
    Dim part
    Lines = ""
    For Each part In parts
        Lines = Lines & part & vbLf
    Next
End Function

' ---------------------------------------------------------------------------
Sub LoadAndSave()
    Dim fso, xml, text, written, oldChild, oldTree, path, loaded, missing, tail, logText, plain, fix, dom
    Set fso = CreateObject("Scripting.FileSystemObject")
    Set xml = CreateObject("OrvalexXml.XmlFactory").NewXml()
    CheckEqual xml.Tag, "unnamed", "a new object's tag"
    CheckEqual xml.NumChildren, 0, "a new object's children"
    CheckEqual xml.Version, "3.0.0", "Version"
    Check xml.TreeId <> NewNode().TreeId, "two new objects stand on two trees"

    ' The parser keeps the declaration and the document type, drops
    ' comments, trims character data and decodes the four references; the
    ' serializer writes the compact layout: an LF after the declaration and
    ' every end tag, an empty line after the document type.
    text = "<?xml version='1.0' encoding=""utf-8""?>" & vbCrLf & "<!DOCTYPE doc [ <!ELEMENT doc ANY> ]>" & _
           "<doc a=""1&lt;2""><x>hi</x><y/><!-- gone --><z>" & vbTab & "two words" & vbCrLf & "</z></doc>"
    written = Lines(Array("<?xml version=""1.0"" encoding=""utf-8"" ?>", "<!DOCTYPE doc [ <!ELEMENT doc ANY> ]>", _
                          "", "<doc a=""1&lt;2""><x>hi</x>", "<y></y>", "<z>two words</z>", "</doc>"))
    CheckEqual xml.LoadXml(text), 1, "LoadXml"
    CheckEqual xml.Tag, "doc", "the root's tag"
    CheckEqual xml.GetAttrValue("a"), "1<2", "the root's attribute, decoded"
    CheckEqual ChildTags(xml), "x,y,z", "the root's children"
    CheckEqual xml.GetChild(2).Content, "two words", "character data is trimmed at both ends"
    CheckEqual xml.GetXml(), written, "GetXml of the root"
    CheckEqual xml.GetChild(0).GetXml(), "<x>hi</x>" & vbLf, "GetXml of a child has no declaration"
    CheckEqual xml.Encoding, "utf-8", "Encoding of the declaration"
    CheckEqual xml.Standalone, "", "Standalone without the attribute"

    ' A text without any element fails with an empty description (its
    ' context logged nothing); the previous document stays.
    On Error Resume Next: xml.LoadXml "only text": Caught: On Error GoTo 0
    CheckCaught "", "LoadXml of a text without elements"
    CheckEqual xml.GetXml(), written, "a failed load keeps the document"

    ' An object on a node of the old tree keeps that tree alive.
    Set oldChild = xml.GetChild(0)
    oldTree = xml.TreeId
    CheckEqual xml.LoadXml("<new>n</new>"), 1, "LoadXml of a second document"
    CheckEqual xml.Tag, "new", "the loading object holds the new root"
    Check xml.TreeId <> oldTree, "the new document is a new tree"
    CheckEqual oldChild.TreeId, oldTree, "the old child stays on the old tree"
    CheckEqual oldChild.GetRoot().GetXml(), written, "the old tree is whole"

    ' SaveXml writes the bytes of GetXml; LoadXmlFile reads them back and
    ' logs the file it loaded.
    path = TempPath("orvalex-members-vbs.xml")
    If fso.FileExists(path) Then fso.DeleteFile path
    xml.LoadXml text
    xml.SaveXml path & vbCrLf
    CheckEqual ReadFile(path), written, "the file SaveXml wrote (the name trimmed)"
    Set loaded = NewNode()
    CheckEqual loaded.LoadXmlFile(" " & path), 1, "LoadXmlFile"
    CheckEqual loaded.GetXml(), written, "the loaded file"
    CheckEqual loaded.ErrorLogText, "Loaded XML File" & vbCrLf & "filename: " & path & vbCrLf, "the log of a good load"

    ' A missing file is reported through the result, not as a failure.
    missing = TempPath("orvalex-no-such-file.xml")
    loaded.ErrorLogClear
    CheckEqual loaded.LoadXmlFile(missing), 0, "LoadXmlFile of a missing file"
    CheckEqual loaded.GetXml(), written, "a failed file load keeps the document"
    tail = "filename: " & missing & vbCrLf & "Failed to open file" & vbCrLf & "Failed to initialize parse engine." & _
           vbCrLf & "Orvalex parser failed to parse file" & vbCrLf & "filename: " & missing & vbCrLf
    logText = loaded.ErrorLogText
    Check Len(logText) > Len(tail) And Right(logText, Len(tail)) = tail, _
          "the log of a missing file: the system's message, then " & Shown(tail) & ": " & Shown(logText)

    ' An empty file holds no element: the result is 0 and the log says why.
    Dim emptyPath, validating, url, wrapped
    emptyPath = TempPath("orvalex-empty-vbs.xml")
    fso.CreateTextFile(emptyPath, True).Close
    loaded.ErrorLogClear
    CheckEqual loaded.LoadXmlFile(emptyPath), 0, "LoadXmlFile of an empty file"
    CheckEqual loaded.ErrorLogText, "Orvalex parser failed to parse file" & vbCrLf & "filename: " & emptyPath & vbCrLf, _
               "the log of an empty file"
    fso.DeleteFile emptyPath

    ' The validating parser reads the file itself, also from a file:/// URL
    ' with "|" for ":".
    Set validating = NewNode()
    validating.ValidatingParser = 1
    url = "file:///" & Replace(Replace(path, ":", "|"), "\", "/")
    CheckEqual validating.LoadXmlFile(url), 1, "LoadXmlFile of " & url & " through the validating parser"
    CheckEqual validating.GetXml(), Lines(Array("<doc a=""1&lt;2""><x>hi</x>", "<y></y>", "<z>two words</z>", "</doc>")), _
               "the file through the validating parser: no declaration, no document type"
    validating.ErrorLogClear
    CheckEqual validating.LoadXmlFile(missing), 0, "LoadXmlFile of a missing file through the validating parser"
    CheckEqual validating.ErrorLogText, "MSXML parser failed to parse file" & vbCrLf & "filename: " & missing & vbCrLf, _
               "the log of a missing file for the validating parser"

    ' Long character data is wrapped at the first blank after 80 columns.
    Set wrapped = NewNode()
    wrapped.Tag = "t"
    wrapped.Content = String(85, "x") & " " & String(10, "y")
    CheckEqual wrapped.GetXml(), "<t>" & String(85, "x") & " " & vbLf & String(10, "y") & "</t>" & vbLf, _
               "85 letters, a blank, 10 letters"
    wrapped.Content = String(90, "x") & "   "
    CheckEqual wrapped.GetXml(), "<t>" & String(90, "x") & " " & vbLf & "</t>" & vbLf, "90 letters and three blanks"

    ' A file that cannot be written fails SaveXml with the writer's reason.
    On Error Resume Next: xml.SaveXml TempPath("orvalex-no-such-dir\out.xml"): Caught: On Error GoTo 0
    CheckEqual caughtNumber, E_FAIL, "SaveXml into a missing folder"
    Check Left(caughtDescription, 31) = "(SaveXml)" & vbLf & "Failed to write file" & vbLf And _
          Len(caughtDescription) > 31, "SaveXml's description holds the writer's reason: " & Shown(caughtDescription)

    ' Encoding and Standalone make a declaration when there is none
    ' (version first); the put is cleaned; setting again moves it last.
    Set plain = NewNode()
    plain.LoadXml "<a><b>t</b></a>"
    CheckEqual plain.Standalone, "", "Standalone without a declaration"
    plain.GetChild(0).Standalone = " y e s "
    CheckEqual plain.Standalone, "yes", "Standalone put through a child, blanks removed"
    CheckEqual plain.GetXml(), Lines(Array("<?xml version=""1.0"" standalone=""yes"" ?>", "<a><b>t</b>", "</a>")), _
               "the declaration made by Standalone"
    plain.Encoding = "<iso-8859-1>"
    plain.Standalone = "no"
    CheckEqual plain.Encoding, "iso-8859-1", "Encoding put cleaned of markup"
    CheckEqual plain.GetXml(), Lines(Array("<?xml version=""1.0"" encoding=""iso-8859-1"" standalone=""no"" ?>", _
                                           "<a><b>t</b>", "</a>")), "setting Standalone again moves it last"

    ' AutoFix removes control characters before parsing.
    Set fix = NewNode()
    fix.AutoFix = True
    CheckEqual fix.AutoFix, 1, "AutoFix put of True"
    fix.LoadXml "<a>x" & Chr(27) & "y" & vbTab & "z</a>"
    CheckEqual fix.Content, "xy" & vbTab & "z", "AutoFix drops the byte 27 and keeps the tab"
    fix.AutoFix = False
    fix.LoadXml "<a>x" & Chr(27) & "y</a>"
    CheckEqual fix.Content, "x" & Chr(27) & "y", "without AutoFix the byte 27 stays"

    ' The validating parser copies the platform's DOM: no declaration, text
    ' and CDATA joined without separator and without the CDATA flag.
    Set dom = NewNode()
    dom.ValidatingParser = 2
    CheckEqual dom.ValidatingParser, 1, "ValidatingParser put of 2"
    CheckEqual dom.LoadXml("<?xml version=""1.0""?><a x=""1"">x<![CDATA[y]]> z <b>t</b></a>"), 1, _
               "LoadXml through the validating parser"
    CheckEqual dom.GetXml(), Lines(Array("<a x=""1"">xyz<b>t</b>", "</a>")), "the tree copied from the DOM"
    On Error Resume Next: dom.LoadXml "<a><b></a>": Caught: On Error GoTo 0
    CheckEqual caughtNumber, E_FAIL, "the validating parser refuses a badly nested document"
    Check Left(caughtDescription, 10) = "(LoadXml)" & vbLf And Len(caughtDescription) > 10, _
          "the description holds the platform's reason: " & Shown(caughtDescription)

    ' ParsePercentDone: whole percents, rising only, the last 100, fired
    ' while loading to a sink connected by the scripting host.
    Dim watched, rising, k
    percents = ""
    On Error Resume Next
    Set watched = WScript.CreateObject("OrvalexXml.OrvalexXml", "parse_")
    Caught
    On Error GoTo 0
    If RunningUnderWine() Then
        WScript.Echo "NOTE: this Wine's WScript.CreateObject with an event prefix is E_NOTIMPL (script-side " & _
                     "events do not work): checking that failure; the C++ client checks ParsePercentDone"
        ' VBScript reports E_NOTIMPL as its error 445, "Object doesn't support this action".
        CheckEqual caughtNumber, 445, "WScript.CreateObject with a prefix fails with E_NOTIMPL"
    Else
        CheckEqual caughtNumber, 0, "WScript.CreateObject with a prefix"
        watched.LoadXml "<list><i>1</i><i>2</i><i>3</i><i>4</i></list>"
        rising = Split(Mid(percents, 2), ",")
        Check UBound(rising) >= 0, "ParsePercentDone was fired"
        If UBound(rising) >= 0 Then
            Check CLng(rising(UBound(rising))) = 100, "the last percent is 100: " & percents
            For k = 1 To UBound(rising)
                Check CLng(rising(k)) > CLng(rising(k - 1)), "the percents rise: " & percents
            Next
        End If
    End If
    caughtNumber = 0

    fso.DeleteFile path
End Sub

Dim percents
Sub parse_ParsePercentDone(percent)
    percents = percents & "," & percent
End Sub

' ---------------------------------------------------------------------------
Sub Navigation()
    Dim xml, d, added, cursor, tree, found
    Set xml = CreateObject("OrvalexXml.XmlFactory").NewXml()
    CheckEqual xml.LoadXml("<r><a i=""1"">A</a><b>B</b><a i=""2"">C</a><c><d>D</d></c></r>"), 1, "LoadXml"
    CheckEqual xml.NumChildren, 4, "NumChildren"

    ' By index.
    CheckEqual xml.GetChild(0).GetAttrValue("i"), "1", "GetChild(0)"
    CheckEqual xml.GetChild(3).Tag, "c", "GetChild(3)"
    On Error Resume Next: xml.GetChild (-1): Caught: On Error GoTo 0
    CheckCaught "(GetChild)" & vbLf & "No child at this index" & vbLf & "index: -1", "GetChild(-1)"
    On Error Resume Next: xml.GetChild 4: Caught: On Error GoTo 0
    CheckCaught "(GetChild)" & vbLf & "No child at this index" & vbLf & "index: 4", "GetChild(NumChildren)"

    ' By tag: exact, case-sensitive, the argument trimmed.
    CheckEqual xml.GetChildWithTag(vbTab & "a ").GetAttrValue("i"), "1", "GetChildWithTag finds the first a"
    Check xml.GetChildWithTag("A") Is Nothing, "GetChildWithTag is case-sensitive"
    CheckEqual xml.FindChild("b").Content, "B", "FindChild"
    xml.ErrorLogClear
    Check xml.FindChild("zz") Is Nothing, "FindChild of a missing tag"
    CheckEqual xml.ErrorLogText, "", "FindChild of a missing tag logs nothing"
    CheckEqual xml.NumChildrenHavingTag(" a"), 2, "NumChildrenHavingTag"
    CheckEqual xml.NumChildrenHavingTag("d"), 0, "NumChildrenHavingTag counts children only"
    CheckEqual xml.GetNthChildWithTag("a", 1).Content, "C", "GetNthChildWithTag(a, 1)"
    On Error Resume Next: xml.GetNthChildWithTag "a", 2: Caught: On Error GoTo 0
    CheckCaught "(GetNthChildByTag)" & vbLf & "Not enough children have that tag." & vbLf & "tag: a" & vbLf & _
                "n_value: 2", "GetNthChildWithTag(a, 2)"
    CheckEqual xml.FindOrAddNewChild("c").FirstChild().Content, "D", "FindOrAddNewChild finds c"
    Set added = xml.FindOrAddNewChild(" new one ")
    CheckEqual added.Tag, "new one", "FindOrAddNewChild adds the trimmed tag, inner space kept"
    CheckEqual xml.NumChildren, 5, "FindOrAddNewChild added a last child"

    ' Parents, siblings, the root.
    Set d = xml.GetChild(3).GetChild(0)
    CheckEqual d.GetParent().Tag, "c", "GetParent"
    CheckEqual d.GetParent().GetParent().Tag, "r", "GetParent twice"
    Check xml.GetParent() Is Nothing, "GetParent of the root"
    CheckEqual d.GetRoot().Tag, "r", "GetRoot from a grandchild"
    CheckEqual d.TreeId, xml.TreeId, "all of them on one tree"
    CheckEqual xml.FirstChild().NextSibling().Tag, "b", "FirstChild, NextSibling"
    CheckEqual xml.LastChild().PreviousSibling().Tag, "c", "LastChild, PreviousSibling"
    Check xml.FirstChild().PreviousSibling() Is Nothing, "PreviousSibling of the first child"
    Check xml.LastChild().NextSibling() Is Nothing, "NextSibling of the last child"
    Check xml.GetChild(1).FirstChild() Is Nothing, "FirstChild of a leaf"
    CheckEqual ChildTags(xml), "a,b,a,c,new one", "the children through NextSibling"

    ' Moving the object itself: found is 1 after a move, 0 where there is
    ' nowhere to go, and the object stays where it was.
    Set cursor = xml.GetChild(0)
    CheckEqual cursor.NextSibling2(), 1, "NextSibling2"
    CheckEqual cursor.Tag, "b", "NextSibling2 moved to b"
    CheckEqual cursor.GetChild2(0), 0, "GetChild2 on a leaf"
    CheckEqual cursor.Tag, "b", "a failed GetChild2 stays on b"
    CheckEqual cursor.PreviousSibling2(), 1, "PreviousSibling2"
    CheckEqual cursor.PreviousSibling2(), 0, "PreviousSibling2 from the first child"
    CheckEqual cursor.GetParent2(), 1, "GetParent2"
    CheckEqual cursor.GetParent2(), 0, "GetParent2 from the root"
    CheckEqual cursor.LastChild2(), 1, "LastChild2"
    CheckEqual cursor.Tag, "new one", "LastChild2 moved to the last child"
    CheckEqual cursor.NextSibling2(), 0, "NextSibling2 from the last child"
    cursor.GetRoot2
    CheckEqual cursor.Tag, "r", "GetRoot2"
    CheckEqual cursor.FindChild2("c"), 1, "FindChild2"
    CheckEqual cursor.FirstChild2(), 1, "FirstChild2"
    CheckEqual cursor.Content, "D", "on d"
    CheckEqual cursor.FindChild2("zz"), 0, "FindChild2 of a missing tag"
    cursor.GetRoot2
    CheckEqual cursor.GetChild2(2), 1, "GetChild2(2)"
    CheckEqual cursor.GetAttrValue("i"), "2", "on the second a"

    ' A moved object keeps the tree alive when every other object is gone.
    tree = xml.TreeId
    Set xml = Nothing
    Set d = Nothing
    Set added = Nothing
    CheckEqual cursor.TreeId, tree, "the moved object's tree"
    cursor.GetRoot2
    CheckEqual cursor.NumChildren, 5, "the tree is whole after the other objects are released"
End Sub

' ---------------------------------------------------------------------------
Sub Editing()
    Dim node, el, doc, made, tree, extracted, deep, self, itself, list, middle, listTree, other, moved
    Dim one, two, kept

    ' Tags: trimmed, inner spaces to "_", LF, CR, ">", "<" and "/" removed.
    Set node = NewNode()
    node.Tag = "  a b/ "
    CheckEqual node.Tag, "a_b", "Tag put of '  a b/ '"
    node.Tag = "<x" & vbCrLf & "y>"
    CheckEqual node.Tag, "xy", "Tag put drops markup and line breaks"
    node.Tag = ""
    CheckEqual node.GetXml(), "<nothing></nothing>" & vbLf, "an empty tag is written as nothing"

    ' Content: control characters other than tab, LF and CR are removed on
    ' put; AppendToContent appends unchanged; the serializer escapes.
    node.Tag = "t"
    node.Content = "a" & Chr(7) & "b" & vbTab & "c"
    CheckEqual node.Content, "ab" & vbTab & "c", "Content put drops the byte 7 and keeps the tab"
    node.AppendToContent Chr(1) & "<&"
    CheckEqual node.Content, "ab" & vbTab & "c" & Chr(1) & "<&", "AppendToContent appends unchanged"
    node.Content = "say " & q & "1<2" & q & " & go"
    CheckEqual node.GetXml(), "<t>say &quot;1&lt;2&quot; &amp; go</t>" & vbLf, "content is escaped when written"
    node.Cdata = True
    CheckEqual node.Cdata, 1, "Cdata put of True"
    node.Content = "1<2"
    CheckEqual node.GetXml(), "<t><![CDATA[1<2]]></t>" & vbLf, "a CDATA node is written as a section"
    node.Cdata = 0
    CheckEqual node.GetXml(), "<t>1&lt;2</t>" & vbLf, "Cdata put of 0"

    ' Attributes.
    Set el = NewNode()
    el.LoadXml "<e/>"
    el.AddAttribute " k ", "1"
    el.AddAttribute "k", "2"
    el.AddAttribute "q", "1<2 " & q & "x" & q
    el.AddAttribute "  ", "ignored"
    CheckEqual el.NumAttributes, 3, "AddAttribute appends, even a second k; an empty name adds nothing"
    CheckEqual el.GetAttrValue("k"), "1", "GetAttrValue gives the first k"
    CheckEqual el.GetAttrValue("none"), "", "GetAttrValue of a missing name"
    CheckEqual el.GetAttributeName(1), "k", "GetAttributeName(1)"
    CheckEqual el.GetAttributeValue(1), "2", "GetAttributeValue(1)"
    CheckEqual el.GetAttributeValue(3), "", "GetAttributeValue(NumAttributes)"
    On Error Resume Next: el.GetAttributeName 3: Caught: On Error GoTo 0
    CheckCaught "(GetAttributeName)" & vbLf & "No attribute at this index" & vbLf & "index: 3", _
                "GetAttributeName(NumAttributes)"
    CheckEqual el.GetXml(), "<e k=""1"" k=""2"" q=""1&lt;2 &quot;x&quot;""></e>" & vbLf, _
               "attributes written in order, escaped"
    CheckEqual el.HasAttrWithValue("k ", "2"), 1, "HasAttrWithValue of the second k"
    CheckEqual el.HasAttrWithValue("k", "12"), 0, "HasAttrWithValue of another value"
    el.UpdateAttribute "k", "3"
    CheckEqual el.GetXml(), "<e q=""1&lt;2 &quot;x&quot;"" k=""3""></e>" & vbLf, "UpdateAttribute leaves one k, last"
    el.RemoveAttribute "missing"
    CheckEqual el.NumAttributes, 2, "RemoveAttribute of a missing name"
    el.RemoveAttribute " q"
    CheckEqual el.GetXml(), "<e k=""3""></e>" & vbLf, "RemoveAttribute trims its name"
    el.RemoveAllAttributes
    CheckEqual el.NumAttributes, 0, "RemoveAllAttributes"

    ' New children.
    Set doc = NewNode()
    doc.LoadXml "<root/>"
    Set made = doc.NewChild(" new child ", "x" & Chr(7))
    CheckEqual made.Tag, "new_child", "NewChild's tag"
    CheckEqual made.Content, "x" & Chr(7), "NewChild's content is not cleaned"
    CheckEqual made.GetParent().Tag, "root", "NewChild's parent"
    doc.NewChild2 " second one", ""
    doc.NewChild2 "third", "3"
    CheckEqual doc.GetXml(), Lines(Array("<root><new_child>x" & Chr(7) & "</new_child>", "<second_one></second_one>", _
                                         "<third>3</third>", "</root>")), "the new children"

    ' Extracting by index and by name.
    Set tree = NewNode()
    tree.LoadXml "<t><a>1</a><b k=""v""><c k=""w"">2</c></b><c k=""w"">3</c></t>"
    Set extracted = tree.ExtractChildByIndex(0)
    CheckEqual extracted.GetXml(), "<a>1</a>" & vbLf, "ExtractChildByIndex(0)"
    Check extracted.GetParent() Is Nothing, "the extracted child is a root"
    Check extracted.TreeId <> tree.TreeId, "the extracted child has a tree of its own"
    CheckEqual ChildTags(tree), "b,c", "the rest of the children"
    On Error Resume Next: tree.ExtractChildByIndex 2: Caught: On Error GoTo 0
    CheckCaught "(ExtractChildByIndex)" & vbLf & "No child at this index" & vbLf & "index: 2", _
                "ExtractChildByIndex(NumChildren)"
    Set deep = tree.ExtractChildByName("c", "k", "w")
    CheckEqual deep.Content, "3", "ExtractChildByName breadth-first: the child c before the grandchild"
    Set deep = tree.ExtractChildByName("c", " k ", "")
    CheckEqual deep.Content, "2", "ExtractChildByName of a grandchild, the empty value meaning *"
    CheckEqual tree.GetXml(), Lines(Array("<t><b k=""v""></b>", "</t>")), "what the extractions left"
    tree.ErrorLogClear
    Check tree.ExtractChildByName("c", "", "") Is Nothing, "ExtractChildByName without a match"
    CheckEqual tree.ErrorLogText, "No child found with this tag" & vbCrLf & "tag: c" & vbCrLf & "attribute: " & _
               vbCrLf & "attribute_value_pattern: *" & vbCrLf, "the log of ExtractChildByName without a match"
    Set self = tree.GetChild(0)
    Set itself = self.ExtractChildByName("b", "k", "v")
    CheckEqual itself.TreeId, self.TreeId, "ExtractChildByName can extract the held node itself"
    Check self.GetParent() Is Nothing, "which then stands on the root of the extracted tree"

    ' RemoveFromTree, AddChildTree.
    Set list = NewNode()
    list.LoadXml "<l><a/><b/><c/></l>"
    Set middle = list.GetChild(1)
    listTree = list.TreeId
    middle.RemoveFromTree
    Check middle.TreeId <> listTree, "RemoveFromTree gives a new tree"
    CheckEqual ChildTags(list), "a,c", "the siblings of the removed node"
    CheckEqual list.GetChild(1).PreviousSibling().Tag, "a", "the siblings are linked to each other"
    Set other = NewNode()
    other.LoadXml "<o><m><n>deep</n></m><p/></o>"
    Set moved = other.GetChild(0)
    list.AddChildTree moved
    CheckEqual list.GetXml(), Lines(Array("<l><a></a>", "<c></c>", "<m><n>deep</n>", "</m>", "</l>")), _
               "AddChildTree appends the subtree"
    CheckEqual moved.TreeId, list.TreeId, "the moved node is in its new tree"
    CheckEqual other.GetXml(), Lines(Array("<o><p></p>", "</o>")), "the other tree keeps the rest"
    On Error Resume Next: moved.AddChildTree list: Caught: On Error GoTo 0
    Check caughtNumber = E_FAIL And Left(caughtDescription, 15) = "(AddChildTree)" & vbLf, _
          "AddChildTree of an ancestor fails: " & Shown(caughtDescription)
    caughtNumber = 0
    CheckEqual list.NumChildren, 3, "the failed AddChildTree changed nothing"

    ' SwapNode exchanges tags, contents and attributes; SwapTree the
    ' children too.
    Set one = NewNode()
    one.LoadXml "<x k=""1"">one<x1/></x>"
    Set two = NewNode()
    two.LoadXml "<y j=""2"">two<y1/></y>"
    one.SwapNode two
    CheckEqual one.GetXml(), Lines(Array("<y j=""2"">two<x1></x1>", "</y>")), "SwapNode: the first keeps its children"
    CheckEqual two.GetXml(), Lines(Array("<x k=""1"">one<y1></y1>", "</x>")), "SwapNode: the second keeps its children"
    two.LoadXml "<r><z>zz<z1/></z></r>"
    one.SwapTree two.GetChild(0)
    CheckEqual one.GetXml(), Lines(Array("<z>zz<z1></z1>", "</z>")), "SwapTree: the root"
    CheckEqual two.GetXml(), Lines(Array("<r><y j=""2"">two<x1></x1>", "</y>", "</r>")), "SwapTree: the node keeps its place"

    ' Clear puts the object on a new tree; other objects keep the old one.
    Set kept = two.GetChild(0)
    two.Clear
    CheckEqual two.Tag, "unnamed", "Clear"
    Check two.TreeId <> kept.TreeId, "Clear makes a new tree"
    CheckEqual kept.GetRoot().Tag, "r", "the old tree lives on in the other object"
End Sub

' ---------------------------------------------------------------------------
' Runs one of the searches from no `after` on, each time resuming after the
' previous result, and lists the contents found.
Function AllFound(node, search, tag, arg1, arg2)
    Dim found, list, count
    list = ""
    count = 0
    Set found = Nothing
    Do
        Select Case search
            Case "tag": Set found = node.SearchForTag(found, tag)
            Case "content": Set found = node.SearchForContent(found, tag, arg1)
            Case "any": Set found = node.SearchAllForContent(found, arg1)
            Case "attribute": Set found = node.SearchForAttribute(found, tag, arg1, arg2)
        End Select
        If found Is Nothing Then Exit Do
        list = list & "," & found.Content
        count = count + 1
    Loop While count < 20
    AllFound = Mid(list, 2)
End Function

Sub SearchAndSort()
    Dim levels, other, words, patterns, i, items, list, first, zed, again, tags, contents, attrs, records, fields

    ' Level order: the root has the child a, a has b1 and b2, b1 has c;
    ' every node is tagged x.
    Set levels = NewNode()
    levels.LoadXml "<x>r<x>a<x>b1<x>c</x></x><x>b2</x></x></x>"
    CheckEqual levels.SearchForTag(Nothing, "x").TreeId, levels.TreeId, "SearchForTag finds the start node itself"
    CheckEqual AllFound(levels, "tag", " x ", "", ""), "r,a,b1,b2,c", "SearchForTag resumed visits the level order"
    CheckEqual AllFound(levels, "content", "x", "b*", ""), "b1,b2", "SearchForContent resumed"
    CheckEqual AllFound(levels.GetChild(0), "any", "", "*", ""), "a,b1,b2,c", "SearchAllForContent from a child"
    Set other = NewNode()
    other.LoadXml "<x>r</x>"
    Check levels.SearchForTag(other, "x") Is Nothing, "an `after` of another tree gives Nothing"

    ' Wildcard patterns, case-sensitive.
    Set words = NewNode()
    words.LoadXml "<w><t>abcd</t><t>abXcd</t><t>abc</t><t>abcdX</t><t>abb</t><t>abXb</t><t>ab</t><t>Abc</t></w>"
    patterns = Array("ab*cd", "abcd,abXcd", "a*b*b", "abb,abXb", "*b*", "abcd,abXcd,abc,abcdX,abb,abXb,ab,Abc", _
                     "A*", "Abc", "abc", "abc", "**", ",abcd,abXcd,abc,abcdX,abb,abXb,ab,Abc")
    For i = 0 To UBound(patterns) Step 2
        CheckEqual AllFound(words, "any", "", patterns(i), ""), patterns(i + 1), _
                   "SearchAllForContent with the pattern " & Shown(patterns(i))
    Next
    CheckEqual words.SearchAllForContent(Nothing, "").Tag, "w", "the pattern '' finds the node with empty content"

    ' By attribute.
    Set items = NewNode()
    items.LoadXml "<s><item k=""v1"">1</item><other k=""v2"">2</other><item>3</item>" & _
                  "<g><item k=""vx"">4</item><item k=""w"">5</item></g></s>"
    CheckEqual AllFound(items, "attribute", "item ", " k", "v*"), "1,4", "SearchForAttribute resumed"
    CheckEqual AllFound(items, "attribute", "item", "k", "*"), "1,4,5", "SearchForAttribute with *"

    ' Records.
    Set list = NewNode()
    list.LoadXml "<list><rec><name>ann</name></rec><rec><name>bob</name><name>zed</name></rec>" & _
                 "<rec><id>3</id></rec><rec><name>zed</name><id>4</id></rec></list>"
    Set first = list.FirstChild()
    Set zed = first.FindNextRecord("name", "zed")
    CheckEqual zed.GetChildWithTag("id").Content, "4", "FindNextRecord looks at the first name child only"
    Set again = zed.FindNextRecord(" name", "z*")
    again.Content = "marked"
    CheckEqual zed.Content, "marked", "FindNextRecord from a matching record gives that record"
    Check first.FindNextRecord("name", "nobody") Is Nothing, "FindNextRecord without a match"

    ' Sorts: plain byte order, case-sensitive, not numeric.
    Set tags = NewNode()
    tags.LoadXml "<s><c/><a/><b/></s>"
    tags.SortByTag 1
    CheckEqual ChildTags(tags), "a,b,c", "SortByTag ascending"
    tags.SortByTag 0
    CheckEqual ChildTags(tags), "c,b,a", "SortByTag descending"
    CheckEqual tags.LastChild().PreviousSibling().Tag, "b", "the sibling links follow the new order"
    Set contents = NewNode()
    contents.LoadXml "<s><n>10</n><n>9</n><n/><n>B</n><n>a</n></s>"
    contents.SortByContent True
    CheckEqual ChildList(contents, "content", ""), ",10,9,B,a", "SortByContent ascending"
    Set attrs = NewNode()
    attrs.LoadXml "<s><a k=""b""/><b/><c k=""a""/></s>"
    attrs.SortByAttribute "k", 1
    CheckEqual ChildTags(attrs), "b,c,a", "SortByAttribute ascending, the child without k first"
    attrs.SortByAttribute "k", 0
    CheckEqual ChildTags(attrs), "a,c,b", "SortByAttribute descending"
    Set records = NewNode()
    records.LoadXml "<l><r id=""1""><name>zed</name></r><r id=""2""><x/><name>ann</name><name>zzz</name></r>" & _
                    "<r id=""3""><name>bob</name></r></l>"
    records.SortRecordsByContent "name", 1
    CheckEqual ChildList(records, "attr", "id"), "2,3,1", "SortRecordsByContent by the first name child"
    Set fields = NewNode()
    fields.LoadXml "<l><r id=""1""><name v=""b""/></r><r id=""2""><name v=""c""/></r><r id=""3""><name v=""a""/></r></l>"
    fields.SortRecordsByAttribute " name", "v ", 0
    CheckEqual ChildList(fields, "attr", "id"), "2,1,3", "SortRecordsByAttribute descending"
End Sub

' ---------------------------------------------------------------------------
Sub BinaryContent()
    Dim node, bytes, text, i, zipped, plainText, blank, secret, packed, before, doc, subtree, written, words

    ' Plain base64 of a string's UTF-16LE bytes, 72 characters a line, each
    ' line ended by CR LF.
    Set node = NewNode()
    node.SetBinaryContent 0, 0, "", "AB"
    CheckEqual node.Content, "QQBCAA==" & vbCrLf, "SetBinaryContent of the string AB: the bytes 41 00 42 00"
    bytes = node.GetBinaryContent(0, 0, "")
    CheckEqual Base64Of(bytes), "QQBCAA==", "GetBinaryContent gives the bytes back"
    node.SetBinaryContent 0, 0, "", "abcdefghijklmnopqrstuvwxyz0"
    CheckEqual node.Content, "YQBiAGMAZABlAGYAZwBoAGkAagBrAGwAbQBuAG8AcABxAHIAcwB0AHUAdgB3AHgAeQB6ADAA" & _
               vbCrLf & vbCrLf, "54 bytes fill one line of 72 characters"

    ' Zip: a hand-made stored deflate block inflates; a text round-trips.
    node.Content = "AQUA+v9oZWxsbw=="  ' 01 05 00 FA FF, then the five bytes of hello
    CheckEqual Base64Of(node.GetBinaryContent(1, 0, "")), "aGVsbG8=", "a stored deflate block inflates to hello"
    text = ""
    For i = 1 To 40
        text = text & "repeated words, "
    Next
    node.SetBinaryContent 1, 0, "", text
    zipped = node.Content
    node.SetBinaryContent 0, 0, "", text
    plainText = node.Content
    Check Len(zipped) < Len(plainText) / 4, "a repetitive text compresses: " & Len(zipped) & " characters"
    node.Content = zipped
    CheckEqual Base64Of(node.GetBinaryContent(1, 0, "")), Replace(plainText, vbCrLf, ""), "unzipped"

    ' Encryption: AES-128-CBC, key MD5 of the password, zero IV, PKCS #7.
    node.SetBinaryContent 0, 1, "pass word", BytesOf("c2VjcmV0IHRleHQ=")  ' secret text
    CheckEqual node.Content, "2m0pNB/5ZWbCNwBr3GzPOw==" & vbCrLf, "the AES-128-CBC text of 'secret text'"
    CheckEqual Base64Of(node.GetBinaryContent(0, 1, "pass word")), "c2VjcmV0IHRleHQ=", "decrypted"
    node.SetBinaryContent 1, 1, "pass word", text
    CheckEqual Base64Of(node.GetBinaryContent(1, 1, "pass word")), Replace(plainText, vbCrLf, ""), _
               "zipped and encrypted, then unzipped and decrypted"

    ' The failures, with their descriptions.
    Set blank = NewNode()
    On Error Resume Next: blank.GetBinaryContent 0, 0, "": Caught: On Error GoTo 0
    CheckCaught "(GetBinaryContent)" & vbLf & "Failed to decode base64 data", "GetBinaryContent without content"
    blank.Content = "kept"
    On Error Resume Next: blank.SetBinaryContent 1, 0, "", "": Caught: On Error GoTo 0
    CheckCaught "(SetBinaryContent)" & vbLf & "Failed to append data to Zip object", "SetBinaryContent(1, 0) of no bytes"
    CheckEqual blank.Content, "kept", "the failed SetBinaryContent left the content"
    blank.Content = "/w=="  ' FF: a final block of the reserved type
    On Error Resume Next: blank.GetBinaryContent 1, 0, "": Caught: On Error GoTo 0
    CheckCaught "(GetBinaryContent)" & vbLf & "Failed to unzip data", "GetBinaryContent(1, 0) of no deflate stream"
    blank.Content = "QUJD"  ' three bytes: less than one AES block decrypts to nothing
    On Error Resume Next: blank.GetBinaryContent 1, 1, "pw": Caught: On Error GoTo 0
    CheckCaught "(GetBinaryContent)" & vbLf & "Failed append compressed data", _
                "GetBinaryContent(1, 1) when decryption leaves nothing"

    ' EncryptNode and DecryptNode.
    Set secret = NewNode()
    secret.Content = "secret text"
    secret.EncryptNode "pass word"
    CheckEqual secret.Content, "2m0pNB/5ZWbCNwBr3GzPOw==" & vbCrLf, "EncryptNode"
    secret.DecryptNode "pass word"
    CheckEqual secret.Content, "secret text", "DecryptNode"
    secret.Content = "0123456789abcdef"
    secret.EncryptNode "pw"
    CheckEqual secret.Content, "/+3M/WrsASZdVS3CBEddAq5yjmp1a3Rh0cj6T1f2UCU=" & vbCrLf, _
               "16 bytes encrypt to two blocks, the second all padding"
    secret.DecryptNode "pw"
    CheckEqual secret.Content, "0123456789abcdef", "the two blocks decrypt to the 16 bytes"

    ' CompressNode and DecompressNode.
    Set packed = NewNode()
    packed.LoadXml "<p k=""v"">" & text & "<c/></p>"
    before = packed.Content
    packed.CompressNode
    Check packed.Content <> before And Right(packed.Content, 2) = vbCrLf, "CompressNode stores base64 lines"
    CheckEqual packed.NumChildren, 1, "CompressNode keeps the children"
    packed.DecompressNode
    CheckEqual packed.Content, before, "DecompressNode"
    packed.Content = "AQUA+v9oZWxsbw=="
    packed.DecompressNode
    CheckEqual packed.Content, "hello", "DecompressNode of a hand-made stored block"
    packed.Content = "plain words"
    packed.DecompressNode
    CheckEqual packed.Content, "plain words", "DecompressNode of no deflate stream leaves the content"

    ' CompressSubtree and DecompressSubtree.
    Set doc = NewNode()
    doc.LoadXml "<d><a k=""v"">text<b>1</b><c/></a><z/></d>"
    Set subtree = doc.GetChild(0)
    subtree.CompressSubtree
    CheckEqual subtree.NumChildren, 0, "CompressSubtree removes the children"
    CheckEqual subtree.Tag & " " & subtree.GetAttrValue("k") & " " & subtree.Cdata, "a v 1", _
               "and keeps tag and attribute, CDATA set"
    written = doc.GetXml()
    CheckEqual Left(written, 21), "<d><a k=""v""><![CDATA[", "written as a CDATA section"
    subtree.DecompressSubtree
    CheckEqual doc.GetXml(), Lines(Array("<d><a k=""v""><![CDATA[text]]><b>1</b>", "<c></c>", "</a>", "<z></z>", _
                                         "</d>")), "DecompressSubtree restores the subtree; the CDATA flag stays"

    ' Q and B encoded words; DecodeContent gives the bytes as they are.
    Set words = NewNode()
    words.QEncodeContent "iso-8859-1", BytesOf("YSBiPWM/")  ' a b=c?
    CheckEqual words.Content, "=?iso-8859-1?Q?a_b=3Dc=3F?=", "QEncodeContent of bytes"
    words.QEncodeContent "utf-8", "a b"
    CheckEqual words.Content, "=?utf-8?Q?a=00_=00b=00?=", "QEncodeContent of a string: its UTF-16LE bytes"
    words.BEncodeContent "utf-8", "A"
    CheckEqual words.Content, "=?utf-8?B?QQA=?=", "BEncodeContent of the string A"
    CheckEqual Base64Of(words.DecodeContent()), "QQA=", "DecodeContent of the B word"
    words.Content = "x =?iso-8859-1?q?caf=E9?= y"
    CheckEqual Base64Of(words.DecodeContent()), "eCBjYWbpIHk=", "DecodeContent of a Q word between texts"
    words.Content = "caf" & Chr(233)
    CheckEqual Base64Of(words.DecodeContent()), "Y2Fm6Q==", "DecodeContent of plain content: its ANSI bytes"
    words.Content = ""
    Check IsNull(words.DecodeContent()), "DecodeContent of an empty content is Null"
End Sub

' ---------------------------------------------------------------------------
Sub CharsetConversion()
    Dim doc, child, failed

    ' Strings reach the object in the ANSI code page; in windows-1252, which
    ' the expectations below are for, Chr(233) is the byte E9.
    CheckEqual CreateObject("WScript.Shell").RegRead("HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage\ACP"), _
               "1252", "the ANSI code page"
    Set doc = NewNode()
    doc.LoadXml "<?xml version=""1.0"" encoding=""windows-1252""?><a t=""caf" & Chr(233) & """>caf" & Chr(233) & _
                "<b>x</b></a>"
    Set child = doc.GetChild(0)
    CheckEqual doc.ConvertToEncoding("unicode"), 1, "ConvertToEncoding(unicode)"
    CheckEqual doc.Encoding, "unicode", "the declaration names unicode"
    CheckEqual Base64Of(doc.DecodeContent()), "YwBhAGYA6QA=", "the content in UTF-16LE"
    CheckEqual Base64Of(child.DecodeContent()), "eAA=", "the child in UTF-16LE"
    CheckEqual doc.ErrorLogText, "", "nothing logged"

    doc.ErrorLogClear
    CheckEqual child.ConvertToEncoding(" bogus "), 1, "ConvertToEncoding of an unrecognised name, from a child"
    CheckEqual doc.Encoding, "bogus", "the declaration names the unrecognised charset"
    CheckEqual child.ErrorLogText, "TO Charset not recognized" & vbCrLf & "charset: bogus" & vbCrLf & _
               "Invalid TO Charset (3)" & vbCrLf, "the log of an unrecognised target"
    CheckEqual doc.Content, "caf" & Chr(233), "converted to iso-8859-1"
    CheckEqual doc.GetAttrValue("t"), "caf" & Chr(233), "the attribute converted to iso-8859-1"

    doc.ErrorLogClear
    doc.ConvertToEncoding "unicode"
    CheckEqual doc.ErrorLogText, "FROM Charset not recognized" & vbCrLf & "charset: bogus" & vbCrLf & _
               "Invalid FROM Charset (11)" & vbCrLf, "the log of an unrecognised source, read as iso-8859-1"
    CheckEqual Base64Of(doc.DecodeContent()), "YwBhAGYA6QA=", "the content in UTF-16LE again"
    doc.ConvertToEncoding "utf-8"
    CheckEqual doc.Encoding, "utf-8", "the declaration names utf-8"
    CheckEqual Base64Of(doc.DecodeContent()), "Y2Fmw6k=", "the content in UTF-8"
    doc.ErrorLogClear

    ' utf-8 to iso-8859-1, neither side UTF-16: the one-step MLang path.
    CheckEqual doc.ConvertToEncoding("iso-8859-1"), 1, "ConvertToEncoding(iso-8859-1)"
    CheckEqual doc.Encoding, "iso-8859-1", "the declaration names iso-8859-1"
    If RunningUnderWine() Then
        WScript.Echo "NOTE: this Wine's IMLangConvertCharset::DoConversion is E_NOTIMPL: " & _
                     "checking that each text is left unchanged and the failure is logged"
        failed = "1-Step charset conversion failed" & vbCrLf & "fromCodePage: 65001" & vbCrLf & _
                 "toCodePage: 28591" & vbCrLf & "charset convert NOT successful" & vbCrLf
        ' The content, the attribute's name and value, the child's content.
        CheckEqual doc.ErrorLogText, failed & failed & failed & failed, "the log of the failed conversions"
        CheckEqual Base64Of(doc.DecodeContent()), "Y2Fmw6k=", "the content is left in UTF-8"
    Else
        CheckEqual doc.ErrorLogText, "", "nothing logged"
        CheckEqual Base64Of(doc.DecodeContent()), "Y2Fm6Q==", "the content in iso-8859-1"
    End If
End Sub

' ---------------------------------------------------------------------------
Sub ActivityLog()
    Dim xml, path, declaration, getChildXml, nthXml, full, i, text, doc

    Set xml = NewNode()
    xml.LoadXml "<r><a>1</a></r>"
    CheckEqual xml.ErrorLogText & xml.ErrorLogHtml & xml.ErrorLogXml, "", "the renderings of an empty log"

    On Error Resume Next: xml.GetChild 9: Caught: On Error GoTo 0
    CheckCaught "(GetChild)" & vbLf & "No child at this index" & vbLf & "index: 9", "GetChild(9)"
    CheckEqual xml.ErrorLogText, "No child at this index" & vbCrLf & "index: 9" & vbCrLf, "ErrorLogText"
    CheckEqual xml.ErrorLogHtml, "No child at this index<br>index: 9<br>", "ErrorLogHtml"
    getChildXml = Lines(Array("<GetChild>", "    <error>No child at this index</error>", "    <index>9</index>", _
                              "</GetChild>"))
    CheckEqual xml.ErrorLogXml, "<OrvalexLog>" & vbLf & getChildXml & "</OrvalexLog>" & vbLf, "ErrorLogXml"
    xml.GetChild(0).Content = "one"
    CheckEqual xml.ErrorLogText, "No child at this index" & vbCrLf & "index: 9" & vbCrLf, _
               "a successful call leaves the entries"

    ' A value with markup: HTML escapes it, XML puts it in a CDATA section.
    On Error Resume Next: xml.GetNthChildWithTag "a&<b>", 0: Caught: On Error GoTo 0
    CheckCaught "(GetNthChildByTag)" & vbLf & "Not enough children have that tag." & vbLf & "tag: a&<b>" & vbLf & _
                "n_value: 0", "GetNthChildWithTag"
    CheckEqual xml.ErrorLogHtml, "No child at this index<br>index: 9<br>Not enough children have that tag.<br>" & _
               "tag: a&amp;&lt;b&gt;<br>n_value: 0<br>", "ErrorLogHtml escapes the markup"
    nthXml = Lines(Array("<GetNthChildByTag>", "    <error>Not enough children have that tag.</error>", _
                         "    <tag><![CDATA[a&<b>]]></tag>", "    <n_value>0</n_value>", "</GetNthChildByTag>"))
    CheckEqual xml.ErrorLogXml, "<OrvalexLog>" & vbLf & getChildXml & nthXml & "</OrvalexLog>" & vbLf, _
               "ErrorLogXml of two failures"

    ' SaveXmlLog: a declaration, the XML rendering with CR LF line ends, its
    ' own context still open while it writes.
    path = TempPath("orvalex-log-vbs.xml")
    declaration = "<?xml version=""1.0""  encoding=""utf-8"" standalone=""yes"" ?>" & vbCrLf
    xml.SaveXmlLog path
    CheckEqual ReadFile(path), declaration & Replace("<OrvalexLog>" & vbLf & getChildXml & nthXml & _
               Lines(Array("<SaveXmlLog>", "</SaveXmlLog>", "</OrvalexLog>")), vbLf, vbCrLf), "the file SaveXmlLog wrote"
    CheckEqual xml.ErrorLogXml, "<OrvalexLog>" & vbLf & getChildXml & nthXml & "</OrvalexLog>" & vbLf, _
               "SaveXmlLog leaves the log as it was"
    xml.ErrorLogClear
    CheckEqual xml.ErrorLogText & xml.ErrorLogHtml & xml.ErrorLogXml, "", "the renderings after ErrorLogClear"
    xml.SaveXmlLog path
    CheckEqual ReadFile(path), declaration & "<OrvalexLog>" & vbCrLf & "<SaveXmlLog>" & vbCrLf & "</SaveXmlLog>" & _
               vbCrLf & "</OrvalexLog>" & vbCrLf, "SaveXmlLog of a cleared log"
    CreateObject("Scripting.FileSystemObject").DeleteFile path
    On Error Resume Next: xml.SaveXmlLog TempPath("orvalex-no-such-dir\log.xml"): Caught: On Error GoTo 0
    CheckEqual caughtNumber, 0, "SaveXmlLog into a missing folder still succeeds"

    ' More than 15000 entries: the next call that trims empties the log
    ' first. A failed GetChild adds four entries.
    Set full = NewNode()
    For i = 1 To 3751
        On Error Resume Next: full.GetChild i: Caught: On Error GoTo 0
    Next
    text = full.ErrorLogText
    CheckEqual UBound(Split(text, "No child at this index" & vbCrLf)), 3751, "15004 entries are kept"
    On Error Resume Next: full.GetChild (-7): Caught: On Error GoTo 0
    CheckCaught "(GetChild)" & vbLf & "No child at this index" & vbLf & "index: -7", "the call that trims"
    CheckEqual full.ErrorLogText, "No child at this index" & vbCrLf & "index: -7" & vbCrLf, _
               "the log was emptied before that call"

    ' A failed LoadXml whose context logged nothing has an empty description.
    Set doc = NewNode()
    On Error Resume Next: doc.LoadXml "": Caught: On Error GoTo 0
    CheckCaught "", "LoadXml of an empty text"
End Sub

' ---------------------------------------------------------------------------
Sub HttpPosting()
    Dim xml
    Set xml = NewNode()
    xml.LoadXml "<a>x</a>"
    CheckEqual xml.HttpParamName, "xml", "HttpParamName of a new object"
    xml.HttpParamName = "doc" & vbTab
    CheckEqual xml.HttpParamName, "doc" & vbTab, "HttpParamName is not trimmed"
    On Error Resume Next: xml.HttpPost "   ": Caught: On Error GoTo 0
    CheckCaught "(HttpPost)" & vbLf & "URL parameter is empty", "HttpPost of a blank URL"
    xml.ErrorLogClear
    ' Port 1 on the loopback interface refuses the connection.
    Check xml.HttpPost("https://127.0.0.1:1/") Is Nothing, "HttpPost to a closed port gives no response"
    CheckEqual xml.ErrorLogText, "HTTP Post failed." & vbCrLf, "and logs the failed post"
End Sub

' ---------------------------------------------------------------------------
Sub RunGroup(name)
    Dim before
    before = checks
    Select Case name
        Case "load and save": LoadAndSave
        Case "navigation": Navigation
        Case "editing": Editing
        Case "search and sort": SearchAndSort
        Case "binary, compressed and encrypted content": BinaryContent
        Case "charset conversion": CharsetConversion
        Case "activity log and error descriptions": ActivityLog
        Case "HTTP post": HttpPosting
    End Select
    WScript.Echo name & ": " & (checks - before) & " checks"
End Sub

RunGroup "load and save"
RunGroup "navigation"
RunGroup "editing"
RunGroup "search and sort"
RunGroup "binary, compressed and encrypted content"
RunGroup "charset conversion"
RunGroup "activity log and error descriptions"
RunGroup "HTTP post"
WScript.Echo checks & " checks, " & failures & " failed"
If failures = 0 Then
    WScript.Echo "ALL CHECKS PASSED"
Else
    WScript.Echo failures & " CHECKS FAILED"
End If
