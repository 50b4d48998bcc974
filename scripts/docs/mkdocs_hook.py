"""MkDocs hook: expands the reference's generated signature blocks and fails
the build when a member of the member table has no reference entry."""
import os
import re
import subprocess
import sys

from mkdocs.exceptions import PluginError

sys.path.insert(0, os.path.dirname(__file__))
import check_reference  # noqa: E402
import reference  # noqa: E402

_types = None
_entries = None


def on_config(config):
    global _types
    root = os.path.dirname(config["config_file_path"])
    path = os.environ.get("ORVALEX_MEMBERS_JSON",
                          os.path.join(root, "build", "docs", "members.json"))
    if not os.path.exists(path):
        raise PluginError(f"{path} is missing: build the site with scripts/docs.sh, which "
                          "generates it from the member table")
    _types = reference.load_members(path)
    return config


def on_files(files, config):
    global _entries
    _entries = reference.find_entries(config["docs_dir"])
    missing = [n for n in reference.member_names(_types) if n not in _entries]
    if missing:
        raise PluginError("members without a reference entry: " + ", ".join(missing))
    return files


def on_page_markdown(markdown, page, config, files):
    rel = {k: os.path.relpath(v, os.path.dirname(page.file.src_uri) or ".").replace(os.sep, "/")
           for k, v in _entries.items()}

    def expand(match):
        key = reference.qualified(match.group(1))
        try:
            return reference.signature_block(_types, key)
        except KeyError:
            raise PluginError(f"{page.file.src_uri}: no member {key} in the member table")

    markdown = reference.PLACEHOLDER.sub(expand, markdown)
    markdown = reference.INDEX.sub(lambda m: reference.index_table(_types, rel), markdown)
    markdown = reference.CHARSETS.sub(lambda m: reference.charset_table(_types), markdown)
    root = os.path.dirname(config["config_file_path"])

    def include(match):
        path = os.path.join(root, match.group(1))
        if not os.path.exists(path):
            raise PluginError(f"{page.file.src_uri}: {match.group(1)} does not exist")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # The included file's own first heading is the page's title already.
        return re.sub(r"\A# [^\n]*\n", "", text)

    markdown = reference.INCLUDE.sub(include, markdown)
    markdown = MANUAL.sub(lambda m: oxml_manual(root), markdown)
    markdown = MESSAGES.sub(lambda m: message_index(root, config["docs_dir"], page), markdown)
    return markdown


MESSAGES = re.compile(r"^\{\{message-index\}\}[ \t]*$", re.M)


def message_index(root, docs_dir, page):
    """Every message a node object can log, with the pages that explain it."""
    messages = check_reference.logged_messages(os.path.join(root, "src"))
    pages = []
    for path, text in check_reference._pages(docs_dir):
        uri = os.path.relpath(path, docs_dir).replace(os.sep, "/")
        title = re.search(r"^# (.+)$", text, re.M)
        pages.append((uri, title.group(1).strip() if title else uri, re.sub(r"\s+", " ", text)))
    here = os.path.dirname(page.file.src_uri) or "."
    rows = ["| Message | Explained in |", "|---|---|"]
    for message in sorted(messages, key=str.lower):
        if " " not in message:  # a log context's name (a member's), not a message
            continue
        links = [f"[{title}]({os.path.relpath(uri, here)})" for uri, title, text in pages
                 if uri != page.file.src_uri and '"' + message in text]
        if links:
            rows.append(f"| \"{message}\" | {', '.join(links)} |")
    return "\n".join(rows)


MANUAL = re.compile(r"^\{\{oxml-manual\}\}[ \t]*$", re.M)


def oxml_manual(root):
    """The oxml(1) page in Markdown, from the one source the man page is made from."""
    script = os.path.join(root, "scripts", "oxml_manual.py")
    if not os.path.exists(script):
        return ("!!! note\n    The full manual page is generated here from the source of the "
                "`oxml(1)` man page, `scripts/oxml_manual.py`, once it is in the tree.")
    run = subprocess.run([sys.executable, script, "--markdown"], capture_output=True, text=True)
    if run.returncode != 0:
        raise PluginError(f"scripts/oxml_manual.py --markdown failed: {run.stderr}")
    return re.sub(r"\A# [^\n]*\n", "", run.stdout)
