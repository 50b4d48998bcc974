"""MkDocs hook: expands the reference's generated signature blocks and fails
the build when a member of the member table has no reference entry."""
import os
import sys

from mkdocs.exceptions import PluginError

sys.path.insert(0, os.path.dirname(__file__))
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
    depth = page.file.src_uri.count("/")
    rel = {k: os.path.relpath(v, os.path.dirname(page.file.src_uri) or ".").replace(os.sep, "/")
           for k, v in _entries.items()}
    del depth

    def expand(match):
        key = reference.qualified(match.group(1))
        try:
            return reference.signature_block(_types, key)
        except KeyError:
            raise PluginError(f"{page.file.src_uri}: no member {key} in the member table")

    markdown = reference.PLACEHOLDER.sub(expand, markdown)
    markdown = reference.INDEX.sub(lambda m: reference.index_table(_types, rel), markdown)
    return markdown
