#!/usr/bin/env python3
"""Drives the component by name through IDispatch, as a Windows script does
(the same calls work under Python's COM clients on Windows)."""
import orvalex


def main():
    xml = orvalex.Dispatch("OrvalexXml.OrvalexXml")
    if not xml.LoadXml("<people><person name='Ada'/><person name='Alan'/></people>"):
        raise SystemExit(xml.ErrorLogText)
    print("children:", xml.NumChildren)
    person = xml.GetChild(0)
    while person is not None:
        print(person.Tag, person.GetAttrValue("name"))
        person = person.NextSibling()
    try:
        xml.GetChild(7)
    except orvalex.ComError as e:
        print("error:", e.description.splitlines()[1])


if __name__ == "__main__":
    main()
