#!/usr/bin/env python3
"""Loads an XML file and prints its outline: each element's tag, indented by
depth, with its attributes and a little of its text.

    python3 walk_document.py [FILE]      (default: iso-codes' list of currencies)
"""
import sys

import orvalex


def outline(node, depth=0, limit=12):
    attrs = " ".join('%s="%s"' % item for item in node.attrs.items())
    text = node.content.strip()[:30]
    print("  " * depth + node.tag + (" " + attrs if attrs else "") + (" : " + text if text else ""))
    children = node.children
    for child in children[:limit]:
        outline(child, depth + 1, limit)
    if len(children) > limit:
        print("  " * (depth + 1) + "... %d more" % (len(children) - limit))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/xml/iso-codes/iso_4217.xml"
    with orvalex.load(path) as doc:
        outline(doc)
        euro = next(doc.find("iso_4217_entry", attr="letter_code", value="EUR"), None)
        if euro is not None:
            print("EUR is the", euro.attrs["currency_name"])


if __name__ == "__main__":
    main()
