"""Errors with the component's own texts, bad input refused cleanly, and creation
by ProgID once the component is registered."""

import os
import subprocess
import sys

import pytest

import orvalex


def test_failed_calls_raise_comerror_with_the_published_description(tmp_path):
    with pytest.raises(orvalex.ComError) as e:
        orvalex.Node().get_bytes()
    assert e.value.hresult == 0x80004005
    assert e.value.description == "(GetBinaryContent)\nFailed to decode base64 data"
    assert e.value.source == "OrvalexXml.OrvalexXml"
    assert str(e.value) == e.value.description
    assert isinstance(e.value, OSError)

    with pytest.raises(orvalex.ComError) as e:
        orvalex.Node().save(tmp_path / "missing" / "out.xml")
    assert e.value.description.startswith("(SaveXml)\n")
    assert "Failed to write file" in e.value.description

    # The parser logs nothing of its own: an empty description, a clear message.
    with pytest.raises(orvalex.ComError) as e:
        orvalex.loads("<<")
    assert e.value.description == ""
    assert str(e.value) == "LoadXml failed: the text is not XML the parser accepts"

    # A file that cannot be parsed is reported by the component as success
    # with a flag: the error carries the log, and the log says it too.
    missing = str(tmp_path / "no such.xml")
    with pytest.raises(orvalex.ComError) as e:
        orvalex.load(missing)
    assert "Orvalex parser failed to parse file" in e.value.description
    assert missing in e.value.description
    node = orvalex.Node()
    with pytest.raises(orvalex.ComError):
        node.load(missing)
    assert "Orvalex parser failed to parse file" in node.log_text


def test_wrong_types_and_none_raise_typeerror():
    node = orvalex.loads("<r><a>x</a></r>")
    for bad in (5, None, b"bytes", bytearray(b"x"), 1.5):
        with pytest.raises(TypeError):
            node.tag = bad
        with pytest.raises(TypeError):
            node.content = bad
        with pytest.raises(TypeError):
            node.new_child(bad)
    with pytest.raises(TypeError):
        node.set_bytes("text is not bytes")
    with pytest.raises(TypeError):
        node.set_bytes(None)
    with pytest.raises(TypeError):
        orvalex.loads(None)
    with pytest.raises(TypeError):
        orvalex.loads(12)
    with pytest.raises(TypeError):
        node.cdata = "yes"
    with pytest.raises(TypeError):
        node.children["0"]
    with pytest.raises(TypeError):
        node.find("a", value="x")  # a value pattern needs an attribute name
    with pytest.raises(UnicodeEncodeError):
        node.content = "lone \udc80 surrogate"
    with pytest.raises(orvalex.ComError, match="NUL character"):
        node.content = "a\0b"
    with pytest.raises(ValueError):
        node.attrs[""] = "x"
    with pytest.raises(ValueError):
        node.attrs["two words"] = "x"
    assert (node.tag, node.children[0].content) == ("r", "x")
    # Members taken from the class and called on something else.
    for member in (orvalex.Node.tag.fget, orvalex.Node.content.fget, type(node.iter()).__next__):
        with pytest.raises(TypeError):
            member(5)
    with pytest.raises(TypeError):
        type(node.iter()).__next__(node)


def test_subclasses_keep_the_members():
    class Element(orvalex.Node):
        pass

    element = Element()
    element.loads("<r><a>x</a></r>")
    assert [n.tag for n in element.iter()] == ["r", "a"]
    assert element.children[0].content == "x"


def test_indexes_out_of_range_raise_indexerror():
    node = orvalex.loads("<r><a>x</a></r>")
    leaf = node.children[0]
    for index in (1, -2, 2**31, 2**63, -(2**64), 10**30):
        with pytest.raises(IndexError):
            node.children[index]
    with pytest.raises(IndexError):
        leaf.children[0]
    with pytest.raises(IndexError):
        leaf.children[-1]
    assert node.children[-1].content == "x"
    assert list(leaf.children) == [] and len(leaf.children) == 0


def test_dispatch_errors():
    d = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    with pytest.raises(AttributeError, match="'NoSuchMember'"):
        d.NoSuchMember
    with pytest.raises(AttributeError, match="'NoSuchMember'"):
        d.NoSuchMember = 1
    with pytest.raises(orvalex.ComError) as e:
        d.GetChild(3)
    assert e.value.description == "(GetChild)\nNo child at this index\nindex: 3"
    assert e.value.source == "OrvalexXml.OrvalexXml"
    with pytest.raises(orvalex.ComError, match="wrong number of arguments"):
        d.LoadXml()
    with pytest.raises(orvalex.ComError, match="type mismatch"):
        d.AddChildTree("not a node")
    with pytest.raises(TypeError):
        d.LoadXml(object())
    with pytest.raises(ValueError):
        d.GetChild(2**40)
    with pytest.raises(orvalex.ComError, match="no class is registered"):
        orvalex.Dispatch("No.SuchClass")


REGISTERED_CHECK = """
import orvalex
orvalex._native._set_library("/nonexistent/liborvalexxml.so")  # the ProgID must serve
assert orvalex.Node().tag == "unnamed"
assert orvalex.Dispatch("OrvalexXml.OrvalexXml").Version == "3.0.0"
assert orvalex.Dispatch("OrvalexXml.XmlFactory").NewXml().Tag == "unnamed"
print("by ProgID")
"""


def test_registered_component_is_created_by_progid(tmp_path):
    regsvr = os.environ.get("ORVALEX_REGSVR")
    if not regsvr:
        pytest.skip("ORVALEX_REGSVR (the regsvr tool) is set by the build's test")
    env = dict(os.environ, ORVALEX_REGISTRY=str(tmp_path / "registry.txt"))
    subprocess.run([regsvr, orvalex._native._library()], env=env, check=True, capture_output=True)
    assert "OrvalexXml.OrvalexXml" in (tmp_path / "registry.txt").read_text()
    out = subprocess.run([sys.executable, "-c", REGISTERED_CHECK], env=env, capture_output=True, text=True)
    assert out.stdout == "by ProgID\n", out.stderr
    # Unregistered and no library: a clear error, not a crash.
    env["ORVALEX_REGISTRY"] = str(tmp_path / "empty.txt")
    out = subprocess.run([sys.executable, "-c", REGISTERED_CHECK], env=env, capture_output=True, text=True)
    assert out.returncode == 1
    assert "the component library /nonexistent/liborvalexxml.so could not be loaded" in out.stderr
