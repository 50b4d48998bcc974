#!/usr/bin/env python3
"""Writes the C form of every COM interface the public headers declare.

The headers declare each interface once, as a C++ struct:

    #if defined(__cplusplus) && !defined(CINTERFACE)
    struct IName : public IBase {
        STDMETHOD(Member)(LONG a) PURE;           // or
        virtual HRESULT STDMETHODCALLTYPE Member(LONG a) = 0;
    };
    #else
    ... the C form: written here, never by hand ...
    #endif  // C form of IName

and this script writes the part between #else and #endif as MIDL does for C
clients: a INameVtbl struct holding a function pointer for every slot (the
base interfaces' first, each taking the object as `This`), the object struct
holding only `lpVtbl`, and a call macro per slot, IName_Member(This, a).

A C++ interface added without the #if/#else/#endif lines gets them: declare
the new interface in C++, run this script, and commit the result.

    python3 scripts/c_interfaces.py          rewrites the headers
    python3 scripts/c_interfaces.py --check  exits 1 when a header is stale
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEADERS = sorted((ROOT / "platform" / "include").glob("*.h")) + sorted((ROOT / "include").glob("*.h"))

OPEN = "#if defined(__cplusplus) && !defined(CINTERFACE)"
STRUCT = re.compile(r"^struct (_?I[A-Z]\w*)(?: : public (\w+))? \{", re.M)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def split_params(params):
    params = params.strip()
    if params in ("", "void"):
        return []
    out, depth, current = [], 0, ""
    for c in params:
        if c == "," and depth == 0:
            out.append(current.strip())
            current = ""
            continue
        depth += c in "(["
        depth -= c in ")]"
        current += c
    out.append(current.strip())
    return out


def param_name(param, index):
    match = re.search(r"[\s*&](\w+)\s*(\[[^\]]*\])?$", param)
    if not match:
        return None, "a%d" % index
    return param, match.group(1)


def parse_methods(body):
    methods = []
    for statement in strip_comments(body).split(";"):
        s = " ".join(statement.split()).replace("public:", "").strip()
        if not s:
            continue
        m = (re.fullmatch(r"STDMETHOD\((\w+)\)\s*\((.*)\)\s*PURE", s)
             or re.fullmatch(r"STDMETHOD_\(([^,]+),\s*(\w+)\)\s*\((.*)\)\s*PURE", s)
             or re.fullmatch(r"virtual (.+?) STDMETHODCALLTYPE (\w+)\s*\((.*)\)\s*= 0", s))
        if not m:
            raise SystemExit("c_interfaces.py: cannot read the member declaration: " + s)
        if len(m.groups()) == 2:
            ret, name, params = "HRESULT", m.group(1), m.group(2)
        else:
            ret, name, params = m.group(1).strip(), m.group(2), m.group(3)
        methods.append((ret, name, split_params(params)))
    return methods


def find_interfaces(text):
    """(name, base, start, end) of every top-level C++ interface struct."""
    found = []
    generated = [(m.start(), m.end()) for m in
                 re.finditer(r"\n#else\n.*?\n#endif  // C form of \w+", text, re.S)]
    for m in STRUCT.finditer(text):
        if any(start <= m.start() < end for start, end in generated):
            continue
        if text.startswith("};", m.end()):  # an interface that adds no member
            found.append((m.group(1), m.group(2), m.start(), m.end() + 2, ""))
            continue
        end = text.index("\n};", m.end()) + 3
        found.append((m.group(1), m.group(2), m.start(), end, text[m.end():end - 3]))
    return found


def c_form(name, table):
    chain, current = [], name
    while current:
        chain.append(current)
        current = table[current][0]
    lines = ["typedef struct %s %s;" % (name, name), "typedef struct %sVtbl {" % name]
    macros = []
    for owner in reversed(chain):
        lines.append("    /* %s */" % owner)
        for ret, method, params in table[owner][1]:
            named = [param_name(p, i + 1) for i, p in enumerate(params)]
            decl = ["%s* This" % name] + [p if n else "%s %s" % (p, a) for p, (n, a) in zip(params, named)]
            lines.append("    %s(STDMETHODCALLTYPE* %s)(%s);" % (ret, method, ", ".join(decl)))
            args = ["This"] + [a for _, a in named]
            macros.append("#define %s_%s(%s) ((This)->lpVtbl->%s(%s))"
                          % (name, method, ", ".join(args), method, ", ".join(args)))
    lines.append("} %sVtbl;" % name)
    lines += ["struct %s {" % name, "    const struct %sVtbl* lpVtbl;" % name, "};"]
    return "\n".join(lines + macros)


def rewrite(text, table):
    out, at = [], 0
    for name, base, start, end, _ in find_interfaces(text):
        head = text[at:start]
        wrapped = head.rstrip().endswith(OPEN)
        if not wrapped:
            head += OPEN + "\n"
        out.append(head)
        out.append(text[start:end])
        out.append("\n#else\n" + c_form(name, table) + "\n#endif  // C form of %s" % name)
        at = end
        if wrapped:
            close = re.compile(r"\n#else\n.*?\n#endif  // C form of %s" % re.escape(name), re.S)
            m = close.match(text, at)
            if not m:
                raise SystemExit("c_interfaces.py: %s: no '#endif  // C form of %s'" % (name, name))
            at = m.end()
    out.append(text[at:])
    return "".join(out)


SKIPPED = 77  # the exit status of a check that cannot run (ctest's SKIP_RETURN_CODE)


def formatted(text, path):
    tool = shutil.which("clang-format")
    if not tool:
        print("c_interfaces.py: needs clang-format", file=sys.stderr)
        sys.exit(SKIPPED)
    return subprocess.run([tool, "--assume-filename=" + str(path)], input=text, text=True,
                          capture_output=True, check=True).stdout


def main():
    check = sys.argv[1:] == ["--check"]
    texts = {path: path.read_text() for path in HEADERS}
    table = {}
    for text in texts.values():
        for name, base, _, _, body in find_interfaces(text):
            table[name] = (base, parse_methods(body))
    stale = []
    for path, text in texts.items():
        new = formatted(rewrite(text, table), path)
        if new != text:
            stale.append(path)
            if not check:
                path.write_text(new)
    if check and stale:
        for path in stale:
            print("c_interfaces.py: the C form in %s is not current: run python3 scripts/c_interfaces.py"
                  % path.relative_to(ROOT), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
