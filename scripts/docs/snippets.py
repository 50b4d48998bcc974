"""The documentation's runnable code, kept honest by the tests.

A C++ block in a page becomes runnable when the line before its fence is
`<!-- runnable -->`; the next ```text block after it is what it prints. The
one block marked `<!-- runnable: prelude -->` (reference/index.md) holds the
includes and helpers every runnable block uses.

A ```text block after `<!-- prints: PATH -->` is what the example program
PATH (examples/...) prints.

    snippets.py generate DOCS_DIR OUT.cpp       one C++ program of every runnable block
    snippets.py check EXE DOCS_DIR              runs it; each block must print its text
    snippets.py prints DOCS_DIR PATH            the text that example PATH prints
    snippets.py check-example DOCS_DIR PATH -- COMMAND...
                                                runs COMMAND; it must print that text
    snippets.py check-python DOCS_DIR           runs each ```python block marked
                                                `<!-- runnable: python -->`; each must print
                                                its text (the module must import)
"""
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^```(\w*)[^\n]*\n(.*?)^```[ \t]*$", re.M | re.S)
MARK = re.compile(r"^<!-- (runnable|runnable: prelude|runnable: python|prints: (\S+)) -->[ \t]*\n",
                  re.M)
SEPARATOR = "@@@ snippet "


def pages(docs_dir):
    for base, _, files in sorted(os.walk(docs_dir)):
        for file in sorted(files):
            if file.endswith(".md"):
                path = os.path.join(base, file)
                with open(path, encoding="utf-8") as f:
                    yield os.path.relpath(path, docs_dir), f.read()


def _fence_at(text, pos, lang=None):
    match = FENCE.search(text, pos)
    if not match or (lang and match.group(1) != lang):
        return None
    return match


def collect(docs_dir):
    prelude, runnable, prints, python = None, [], {}, []
    for page, text in pages(docs_dir):
        for mark in MARK.finditer(text):
            line = text.count("\n", 0, mark.start()) + 1
            where = f"{page}:{line}"
            if mark.group(1).startswith("prints"):
                out = _fence_at(text, mark.end(), "text")
                if not out or out.start() != mark.end():
                    raise SystemExit(f"{where}: a ```text block must follow the prints mark")
                prints[mark.group(2)] = (where, out.group(2))
                continue
            if mark.group(1) == "runnable: python":
                code = _fence_at(text, mark.end(), "python")
                out = code and _fence_at(text, code.end(), "text")
                if not code or code.start() != mark.end() or not out:
                    raise SystemExit(f"{where}: a ```python block and its ```text output must follow")
                python.append((where, code.group(2), out.group(2)))
                continue
            code = _fence_at(text, mark.end(), "cpp")
            if not code or code.start() != mark.end():
                raise SystemExit(f"{where}: a ```cpp block must follow the runnable mark")
            if mark.group(1) == "runnable: prelude":
                prelude = code.group(2)
                continue
            out = _fence_at(text, code.end(), "text")
            if not out:
                raise SystemExit(f"{where}: a runnable block needs a ```text block of its output")
            runnable.append((where, code.group(2), out.group(2)))
    if prelude is None:
        raise SystemExit("no block is marked <!-- runnable: prelude -->")
    collect.python = python
    return prelude, runnable, prints


def generate(docs_dir, out_path):
    prelude, runnable, _ = collect(docs_dir)
    parts = ["// Generated from the documentation's runnable blocks by scripts/docs/snippets.py.",
             prelude]
    for i, (where, code, _) in enumerate(runnable):
        body = "\n".join("    " + l if l else "" for l in code.splitlines())
        parts.append(f"// {where}\nstatic void snippet_{i}() {{\n{body}\n}}\n")
    calls = "\n".join(f"    std::printf(\"{SEPARATOR}{i}\\n\");\n    snippet_{i}();\n"
                      "    std::fflush(stdout);" for i in range(len(runnable)))
    parts.append("int main() {\n    CoInitialize(nullptr);\n" + calls +
                 "\n    CoUninitialize();\n    return 0;\n}\n")
    text = "\n".join(parts)
    if os.path.exists(out_path):
        with open(out_path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(text)


def _compare(where, expected, actual):
    if expected.replace("\r\n", "\n") == actual.replace("\r\n", "\n"):
        return True
    print(f"{where}: the page says it prints\n{expected!r}\nbut it printed\n{actual!r}")
    return False


def check(exe, docs_dir):
    _, runnable, _ = collect(docs_dir)
    run = subprocess.run([exe], capture_output=True, text=True)
    chunks = run.stdout.split(SEPARATOR)[1:]
    ok = run.returncode == 0
    if not ok:
        print(f"{exe} exited with {run.returncode}\n{run.stderr}")
    if len(chunks) != len(runnable):
        print(f"{len(runnable)} runnable blocks but {len(chunks)} ran")
        ok = False
    for (where, _, expected), chunk in zip(runnable, chunks):
        actual = chunk.split("\n", 1)[1] if "\n" in chunk else ""
        ok = _compare(where, expected, actual) and ok
    print(f"{len(runnable)} runnable blocks checked")
    return 0 if ok else 1


def check_example(docs_dir, path, command):
    _, _, prints = collect(docs_dir)
    if path not in prints:
        print(f"no page says what {path} prints (<!-- prints: {path} -->)")
        return 1
    where, expected = prints[path]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{' '.join(command)} exited with {run.returncode}\n{run.stdout}\n{run.stderr}")
        return 1
    return 0 if _compare(where, expected, run.stdout) else 1


def check_python(docs_dir):
    collect(docs_dir)
    blocks = collect.python
    probe = subprocess.run([sys.executable, "-c", "import orvalex"], capture_output=True, text=True)
    if probe.returncode != 0:
        print(f"the orvalex module cannot be imported: {probe.stderr.strip()}")
        return 1
    ok = True
    for where, code, expected in blocks:
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{where}: exited with {run.returncode}\n{run.stderr}")
            ok = False
            continue
        ok = _compare(where, expected, run.stdout) and ok
    print(f"{len(blocks)} Python blocks checked")
    return 0 if ok else 1


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "generate":
        generate(sys.argv[2], sys.argv[3])
    elif cmd == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    elif cmd == "check-python":
        sys.exit(check_python(sys.argv[2]))
    elif cmd == "prints":
        sys.stdout.write(collect(sys.argv[2])[2][sys.argv[3]][1])
    elif cmd == "check-example":
        sep = sys.argv.index("--")
        sys.exit(check_example(sys.argv[2], sys.argv[3], sys.argv[sep + 1:]))
    else:
        sys.exit(__doc__)
