"""Checks that every member of the member table has a reference entry, and
that the check itself notices a removed entry.

    check_reference.py MEMBERS.json DOCS_DIR
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import reference  # noqa: E402


def main(members_json, docs_dir):
    types = reference.load_members(members_json)
    missing = reference.missing_entries(types, docs_dir)
    if missing:
        print("members without a reference entry:", ", ".join(missing))
        return 1
    names = reference.member_names(types)
    # The check must fail when an entry goes: remove each of a few entries
    # (a method, a property, the factory's method, the event) from a copy.
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "docs")
        shutil.copytree(docs_dir, copy)
        entries = reference.find_entries(copy)
        for key in ("IOrvalexXml.LoadXml", "IOrvalexXml.Tag", "IXmlFactory.NewXml",
                    "_IOrvalexXmlEvents.ParsePercentDone"):
            page = os.path.join(copy, entries[key])
            with open(page, encoding="utf-8") as f:
                text = f.read()
            short = key.split(".")[1] if key.startswith("IOrvalexXml.") else key
            line = re.compile(r"^\{\{member " + re.escape(short) + r"\}\}[ \t]*\n", re.M)
            with open(page, "w", encoding="utf-8") as f:
                f.write(line.sub("", text))
            gone = reference.missing_entries(types, copy)
            if gone != [key]:
                print(f"removing the entry of {key} was reported as {gone}")
                return 1
            with open(page, "w", encoding="utf-8") as f:
                f.write(text)
    print(f"{len(names)} members, each with a reference entry")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
