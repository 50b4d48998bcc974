#!/usr/bin/env python3
"""Builds a small document, sorts it, stores a compressed and encrypted
attachment in it, and writes it out: the exact bytes, as SaveXml writes them.

    python3 edit_and_save.py [OUTPUT]    (default: standard output)
"""
import sys

import orvalex


def main():
    doc = orvalex.loads("<catalog/>")
    for title, year in [("Zebra", "1999"), ("Apple", "2004"), ("Mango", "1987")]:
        book = doc.new_child("book", title)
        book.attrs["year"] = year
    doc.sort(by=("attr", "year"))
    note = doc.new_child("attachment")
    note.set_bytes(b"a secret note " * 20, zip=True, password="correct horse")
    assert note.get_bytes(zip=True, password="correct horse") == b"a secret note " * 20
    if len(sys.argv) > 1:
        doc.save(sys.argv[1])
    else:
        sys.stdout.buffer.write(doc.dumps())


if __name__ == "__main__":
    main()
