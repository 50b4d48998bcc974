"""Checks that every member of the member table has a reference entry (and
that the check notices a removed one), and that every message the component
can write into a node object's log is quoted somewhere in the documentation.

    check_reference.py MEMBERS.json DOCS_DIR SRC_DIR
"""
import glob
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import reference  # noqa: E402


# The calls that log a message, and the message constants the members name.
LOG_CALL = re.compile(r"\b(?:logError|logInfo|logQuietly|failCall|fail|failAlone|failQuietly|"
                      r"logOsFailure|logErrorWithCodePage|setCharset|stepSucceeded|notLoaded|"
                      r"errorText\.append)\s*\(([^;{]*)\)\s*;",
                      re.S)
CONSTANT = re.compile(r"(?:constexpr const char\*\s+|static const char\s+)(k\w+)(?:\[\])?\s*=\s*"
                      r"((?:\"[^\"]*\"\s*)+);", re.S)
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
# The zip, pipeline, cipher and HTTP objects log into logs of their own, which
# never reach a node object's log: their messages are not the user's.
PRIVATE_LOGS = ("zip", "data", "crypt", "net")


def _sources(src_dir):
    for pattern in ("*.cpp", "*.h"):
        for path in sorted(glob.glob(os.path.join(src_dir, "**", pattern), recursive=True)):
            if os.path.relpath(path, src_dir).split(os.sep)[0] not in PRIVATE_LOGS:
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, src_dir), f.read()


def logged_messages(src_dir):
    """{message: [files]} for every message text that reaches a node object's log: the
    texts given to the logging calls, and the message constants of those layers."""
    found = {}

    def add(message, where):
        if len(message) > 3 and message[0].isalpha() and " " in message and "%" not in message:
            found.setdefault(message, []).append(where)

    for where, text in _sources(src_dir):
        constants = {m.group(1): "".join(LITERAL.findall(m.group(2))) for m in CONSTANT.finditer(text)}
        for value in constants.values():
            add(value, where)
        for call in LOG_CALL.finditer(text):
            for message in LITERAL.findall(call.group(1)):
                add(message, where)
    return found


def undocumented_messages(src_dir, docs_dir):
    docs = " ".join(text for _, text in _pages(docs_dir))
    docs = re.sub(r"\s+", " ", docs)
    return {m: files for m, files in logged_messages(src_dir).items()
            if re.sub(r"\s+", " ", m.strip()) not in docs}


def _pages(docs_dir):
    for path in sorted(glob.glob(os.path.join(docs_dir, "**", "*.md"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            yield path, f.read()


def main(members_json, docs_dir, src_dir):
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
    undocumented = undocumented_messages(src_dir, docs_dir)
    for message, files in sorted(undocumented.items()):
        print(f"message not in the documentation: \"{message}\" ({', '.join(sorted(set(files)))})")
    if undocumented:
        return 1
    print(f"{len(names)} members, each with a reference entry; "
          f"{len(logged_messages(src_dir))} log messages, each documented")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
