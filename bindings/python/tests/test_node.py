"""The Pythonic node API on real documents and small fixtures."""

import os
import subprocess
import sys

import pytest

import orvalex

PACKAGES = ["shared-mime-info", "iso-codes", "xml-core"]


def package_xml_files():
    """Every XML file the three Debian packages install (links left out)."""
    files = []
    for package in PACKAGES:
        listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout
        files += [p for p in listing.split("\n") if p.endswith(".xml") and os.path.isfile(p)
                  and not os.path.islink(p)]
    return sorted(set(files))


def test_the_readme_line():
    assert orvalex.loads(b"<r><a>x</a></r>").children[0].content == "x"


def test_real_documents_dump_exactly_what_savexml_writes(tmp_path):
    files = package_xml_files()
    assert len(files) >= 8, "shared-mime-info, iso-codes and xml-core are not installed"
    assert any("xml-core" in f for f in files)
    for path in files:
        raw = orvalex.Dispatch("OrvalexXml.OrvalexXml")
        if os.path.getsize(path) == 0:  # iso-codes ships an empty one: no document, on both routes
            assert raw.LoadXmlFile(path) == 0
            with pytest.raises(orvalex.ComError):
                orvalex.load(path)
            continue
        doc = orvalex.load(path)
        # The late-bound object loads the same file and writes it with SaveXml.
        assert raw.LoadXmlFile(path) == 1, path
        out = tmp_path / "saved.xml"
        raw.SaveXml(str(out))
        assert doc.dumps() == out.read_bytes(), path


def test_a_walk_reads_every_element_as_the_late_bound_interface_does():
    doc = orvalex.load("/usr/share/xml/iso-codes/iso_3166-1.xml")
    raw = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    raw.LoadXmlFile("/usr/share/xml/iso-codes/iso_3166-1.xml")
    entries = doc.children
    assert len(entries) == raw.NumChildren > 200
    assert sum(1 for _ in doc.iter()) == 1 + len(entries)
    for i in (0, 1, len(entries) // 2, len(entries) - 1):
        ours, theirs = entries[i], raw.GetChild(i)
        assert ours.tag == theirs.Tag
        assert list(ours.attrs.items()) == [
            (theirs.GetAttributeName(k), theirs.GetAttributeValue(k)) for k in range(theirs.NumAttributes)]
    assert entries[-1].attrs["alpha_3_code"] == raw.GetChild(raw.NumChildren - 1).GetAttrValue("alpha_3_code") != ""


EIGHT_BIT = [
    ("ISO-8859-1", "caf\u00e9 \u00fc\u00df \u00a9"),
    ("windows-1252", "\u20ac \u2019quoted\u2019 \u0153"),
    ("KOI8-R", "\u041f\u0440\u0438\u0432\u0435\u0442"),
    ("ISO-8859-7", "\u03b1\u03b2\u03b3"),
]


@pytest.mark.parametrize("charset,text", EIGHT_BIT)
def test_eight_bit_documents_round_trip_byte_exact(tmp_path, charset, text):
    source = ('<?xml version="1.0" encoding="%s"?><r a="%s"><p>%s</p></r>' % (charset, text, text)).encode(charset)
    assert any(b >= 0x80 for b in source)
    path = tmp_path / "doc.xml"
    path.write_bytes(source)
    from_file = orvalex.load(path)
    from_bytes = orvalex.loads(source)
    raw = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    raw.LoadXmlFile(str(path))
    raw.SaveXml(str(tmp_path / "saved.xml"))
    saved = (tmp_path / "saved.xml").read_bytes()
    assert from_file.dumps() == from_bytes.dumps() == saved
    assert text.encode(charset) in saved
    from_file.save(tmp_path / "again.xml")
    assert (tmp_path / "again.xml").read_bytes() == saved


@pytest.mark.parametrize("text", ["plain", "caf\u00e9", "\u65e5\u672c\u8a9e", "\U0001f600 and \u00e9", ""])
def test_strings_read_back_as_written(text):
    # Tag, content and XPath strings come back as the same str, whatever
    # planes their characters are in; the dispatch interface agrees.
    tag = "t\u00e9g" if text else "t"
    doc = orvalex.loads(("<r><%s a='%s'>%s</%s></r>" % (tag, text, text, tag)).encode("utf-8"))
    child = doc.children[0]
    assert (child.tag, child.content, child.attrs["a"]) == (tag, text, text)
    assert doc.eval("string(*)") == text
    raw = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    raw.LoadXml("<r>%s</r>" % text)
    assert raw.Content == text


def test_properties_and_collections():
    doc = orvalex.loads("<r><c n='2'>b</c><a n='3'>c</a><b n='1' m=''>a</b></r>")
    kids = doc.children
    assert len(kids) == 3
    assert [k.tag for k in kids] == ["c", "a", "b"]
    assert kids[-1].tag == "b" and kids[-3].tag == "c"
    assert [k.tag for k in kids[::-1]] == ["b", "a", "c"]
    assert [k.tag for k in kids[1:]] == ["a", "b"]
    assert kids[5:] == []
    b = kids[2]
    assert b.parent.tag == "r" and doc.parent is None and b.root.tag == "r"
    assert dict(b.attrs) == {"n": "1", "m": ""}
    assert "m" in b.attrs and "x" not in b.attrs
    b.attrs["n"] = "9"  # keeps its place
    b.attrs["z"] = "new"
    assert list(b.attrs.items()) == [("n", "9"), ("m", ""), ("z", "new")]
    del b.attrs["m"]
    with pytest.raises(KeyError):
        del b.attrs["m"]
    with pytest.raises(KeyError):
        b.attrs["missing"]
    b.attrs = {"only": "1"}
    assert dict(b.attrs) == {"only": "1"}
    b.tag = " new tag/ "
    b.content = "x\x07y"
    b.cdata = True
    assert (b.tag, b.content, b.cdata) == ("new_tag", "xy", True)
    assert doc.xml.endswith('<new_tag only="1"><![CDATA[xy]]></new_tag>\n</r>\n')
    assert repr(doc) == "<orvalex.Node 'r'>"


def test_find_sort_and_structure():
    doc = orvalex.loads("<r><a k='1'>xa</a><b>xb<a k='2'>ya</a></b><a k='3'>xz</a></r>")
    assert [n.content for n in doc.find("a")] == ["xa", "xz", "ya"]  # level order
    assert [n.content for n in doc.find("a", content="x*")] == ["xa", "xz"]
    assert [n.attrs["k"] for n in doc.find("a", attr="k", value="[0-9]")] == []
    assert [n.attrs["k"] for n in doc.find("a", attr="k", value="*")] == ["1", "3", "2"]
    assert [n.content for n in doc.find("a", content="*a", attr="k")] == ["xa", "ya"]
    assert [n.tag for n in doc.find(content="xb")] == ["b"]
    assert len(list(doc.find())) == 5
    assert [n.content for n in doc.iter()] == ["", "xa", "xb", "ya", "xz"]  # document order
    assert [n.tag for n in doc.children[1].iter()] == ["b", "a"]  # its subtree only
    assert list(doc.find("none")) == []

    doc.sort()
    assert [k.tag for k in doc.children] == ["a", "a", "b"]
    doc.sort(by="content", reverse=True)
    assert [k.content for k in doc.children] == ["xz", "xb", "xa"]
    doc.sort(by=("attr", "k"))
    assert [k.attrs.get("k") for k in doc.children] == [None, "1", "3"]
    with pytest.raises(ValueError):
        doc.sort(by="size")

    child = doc.new_child("new child", "text")
    assert child.tag == "new_child" and doc.children[-1].content == "text"
    extracted = doc.children[0].extract()
    assert extracted.parent is None and extracted.tag == "b"
    doc.children[0].remove()
    assert [k.tag for k in doc.children] == ["a", "new_child"]
    doc.append(extracted)
    assert doc.children[-1].tag == "b"


def test_convert_and_the_log():
    doc = orvalex.loads('<?xml version="1.0" encoding="utf-8"?><r>\u00e9</r>')
    doc.convert("iso-8859-1")
    assert doc.encoding == "iso-8859-1"
    assert b"<r>\xe9</r>" in doc.dumps()
    doc.convert("no-such-charset")  # reported as success, with the reason in the log
    assert "Invalid TO Charset (3)" in doc.log_text
    assert "Invalid TO Charset (3)" in doc.log_xml


def test_context_manager_and_closed_nodes(tmp_path):
    path = tmp_path / "d.xml"
    path.write_text("<r><a/></r>")
    with orvalex.load(path) as doc:
        child = doc.children[0]
        assert not doc.closed
    assert doc.closed
    assert child.parent.tag == "r"  # other handles keep the tree
    for use in (lambda: doc.tag, lambda: doc.children[0], lambda: len(doc.children), doc.dumps,
                lambda: list(doc.find("a")), lambda: doc.attrs["x"]):
        with pytest.raises(ValueError, match="closed"):
            use()
    doc.close()  # twice is fine
    assert repr(doc) == "<orvalex.Node closed>"


def test_progress_events(monkeypatch):
    big = "<r>" + "".join("<item n='%d'>text</item>" % i for i in range(20000)) + "</r>"
    seen = []
    doc = orvalex.loads(big, on_progress=seen.append)
    assert len(seen) > 10 and seen == sorted(seen) and seen[-1] == 100
    node = orvalex.Node()

    @node.on_progress
    def record(percent):
        seen.append(-percent)

    node.loads(big)
    assert -100 in seen
    node.on_progress(None)
    before = len(seen)
    node.loads(big)
    assert len(seen) == before
    assert len(doc.children) == 20000

    def broken(percent):
        raise RuntimeError("in the callback")

    node.on_progress(broken)
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    node.loads("<r><a/></r>")  # the callback's error is reported, the load goes on
    assert len(node.children) == 1
    assert [str(u.exc_value) for u in unraisable] == ["in the callback"] * len(unraisable) != []
