"""The examples in examples/python run and print what they promise."""

import os
import subprocess
import sys

import orvalex

EXAMPLES = os.environ.get("ORVALEX_EXAMPLES") or os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "examples", "python")


def run(name, *args):
    return subprocess.run([sys.executable, os.path.join(EXAMPLES, name), *args],
                          capture_output=True, text=True, check=True, timeout=120).stdout


def test_walk_document():
    out = run("walk_document.py")
    assert out.startswith("iso_4217_entries\n")
    assert "EUR is the Euro" in out


def test_edit_and_save(tmp_path):
    out = tmp_path / "catalog.xml"
    run("edit_and_save.py", str(out))
    doc = orvalex.load(out)
    assert [b.attrs["year"] for b in doc.find("book")] == ["1987", "1999", "2004"]
    assert doc.children[-1].get_bytes(zip=True, password="correct horse") == b"a secret note " * 20


def test_late_binding():
    out = run("late_binding.py")
    assert out == "children: 2\nperson Ada\nperson Alan\nerror: No child at this index\n"
