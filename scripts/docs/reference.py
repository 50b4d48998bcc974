"""The reference's generated part, shared by the MkDocs hook and the checks.

The member table (printed as JSON by member_table_json.cpp) is the one source
of every member's name, DispID, vtable slot, parameter names and types. A
reference page names a member with a line of its own:

    {{member LoadXml}}                       (a member of IOrvalexXml)
    {{member IXmlFactory.NewXml}}            (a member of another type)

and that line becomes the member's signature block: C++, VBScript, JScript and
Python forms. The prose around it is written by hand. `{{member-index}}`
becomes the table of every member with its DispID and a link to its entry.
"""
import json
import os
import re

PLACEHOLDER = re.compile(r"^\{\{member ([A-Za-z_][\w]*(?:\.[A-Za-z_]\w*)?)\}\}[ \t]*$", re.M)
INDEX = re.compile(r"^\{\{member-index\}\}[ \t]*$", re.M)
CHARSETS = re.compile(r"^\{\{charset-table\}\}[ \t]*$", re.M)
INCLUDE = re.compile(r"^\{\{include ([\w./-]+)\}\}[ \t]*$", re.M)
DEFAULT_TYPE = "IOrvalexXml"

# The Python module's forms, by member (hand-written: the module's own names).
# Members without one are reached through late binding only (orvalex.Dispatch).
PYTHON = {
    "Tag": "node.tag  /  node.tag = value",
    "Content": "node.content  /  node.content = value",
    "Cdata": "node.cdata  /  node.cdata = True",
    "NumChildren": "len(node.children)",
    "NumAttributes": "len(node.attrs)",
    "GetAttributeName": "list(node.attrs)[index]",
    "GetAttributeValue": "list(node.attrs.values())[index]",
    "GetAttrValue": "node.attrs.get(name, \"\")",
    "LoadXml": "doc = orvalex.loads(text)",
    "LoadXmlFile": "doc = orvalex.load(path)",
    "SaveXml": "node.save(path)",
    "GetXml": "node.xml  (str);  node.dumps()  (the exact bytes)",
    "GetChild": "node.children[index]",
    "GetParent": "node.parent",
    "GetRoot": "node.root",
    "NewChild": "node.new_child(tag, content=\"\")",
    "RemoveFromTree": "node.remove()",
    "ExtractChildByIndex": "node.children[index].extract()",
    "SearchForTag": "for hit in node.find(tag): ...",
    "SelectNodes": "nodes = node.select(xpath)",
    "SelectSingleNode": "first = node.select_one(xpath)",
    "EvaluateXPath": "value = node.eval(xpath)",
    "SearchForContent": "for hit in node.find(tag, content=pattern): ...",
    "SearchAllForContent": "for hit in node.find(None, content=pattern): ...",
    "SearchForAttribute": "for hit in node.find(tag, attr=name, value=pattern): ...",
    "SortByTag": "node.sort(by=\"tag\", reverse=False)",
    "SortByContent": "node.sort(by=\"content\", reverse=False)",
    "SortByAttribute": "node.sort(by=(\"attr\", name), reverse=False)",
    "SetBinaryContent": "node.set_bytes(data, zip=False, password=None)",
    "GetBinaryContent": "data = node.get_bytes(zip=False, password=None)",
    "ConvertToEncoding": "node.convert(charset)",
    "HttpPost": "answer = node.post(url, param=None)",
    "ErrorLogText": "node.log_text",
    "ErrorLogXml": "node.log_xml",
    "ParsePercentDone": "node.on_progress(callback)  # callback(percent)",
    "NewXml": "orvalex.Dispatch(\"OrvalexXml.XmlFactory\").NewXml()",
}

CPP_TYPES = {"BSTR": "BSTR", "long": "LONG", "VARIANT": "VARIANT", "IOrvalexXml*": "IOrvalexXml*",
             "BSTR*": "BSTR*", "long*": "LONG*", "VARIANT*": "VARIANT*",
             "IOrvalexXml**": "IOrvalexXml**", "IOrvalexXmlNodeList**": "IOrvalexXmlNodeList**",
             "IUnknown**": "IUnknown**"}


def load_members(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    types = {t["name"]: t for t in data["types"]}
    for t in data["types"]:
        for m in t["members"]:
            for p in m["params"]:
                if p["type"] == "?":
                    raise SystemExit(f"{t['name']}.{m['name']}: parameter {p['name']} has a type "
                                     "that scripts/docs/reference_data_json.cpp does not name")
    types["__charsets__"] = data.get("charsets", [])
    return types


def charset_table(types):
    """The charset name table, one row per code page, names in table order."""
    by_page = {}
    for entry in types["__charsets__"]:
        by_page.setdefault(entry["codepage"], []).append(entry["name"])
    rows = [f"The table holds {len(types['__charsets__'])} names of {len(by_page)} code pages.", "",
            "| Code page | Names |", "|---|---|"]
    for page in sorted(by_page):
        names = ", ".join(f"`{n}`" for n in by_page[page])
        rows.append(f"| {page} | {names} |")
    return "\n".join(rows)


def documented_types(types):
    """Every interface of the type library (the coclasses have no members of their own)."""
    return [name for name, t in types.items()
            if not name.startswith("__") and t["kind"] in ("dual", "dispinterface")]


def member_names(types):
    """Every member as 'Type.Name' (a property's get and put are one)."""
    names = []
    for type_name in documented_types(types):
        for m in types[type_name]["members"]:
            key = type_name + "." + m["name"]
            if key not in names:
                names.append(key)
    return names


def qualified(name):
    return name if "." in name else DEFAULT_TYPE + "." + name


def find_entries(docs_dir):
    """{'Type.Name': page path relative to docs_dir} for every placeholder."""
    found = {}
    for base, _, files in os.walk(docs_dir):
        for file in sorted(files):
            if not file.endswith(".md"):
                continue
            path = os.path.join(base, file)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for match in PLACEHOLDER.finditer(text):
                found.setdefault(qualified(match.group(1)), os.path.relpath(path, docs_dir))
    return found


def missing_entries(types, docs_dir):
    found = find_entries(docs_dir)
    return [name for name in member_names(types) if name not in found]


def _entries(types, key):
    type_name, name = key.split(".")
    if type_name not in types:
        return []
    return [m for m in types[type_name]["members"] if m["name"] == name]


def _script_call(obj, m, js):
    ins = [p["name"] for p in m["params"] if not p["out"]]
    outs = [p for p in m["params"] if p["out"]]
    end = ";" if js else ""
    if m["kind"] == "propget":
        lead = "Set " if (outs and outs[0]["type"].endswith("**") and not js) else ""
        var = "var " if js else ""
        return f"{var}{lead}value = {obj}.{m['name']}{end}"
    if m["kind"] == "propput":
        return f"{obj}.{m['name']} = {ins[0]}{end}"
    args = ", ".join(ins)
    if outs:
        out = outs[0]
        lead = "Set " if (out["type"].endswith("**") and not js) else ""
        var = "var " if js else ""
        return f"{var}{lead}{out['name']} = {obj}.{m['name']}({args}){end}"
    if js:
        return f"{obj}.{m['name']}({args});"
    return f"{obj}.{m['name']}" + (f" {args}" if args else "")


def _cpp(m, iface):
    prefix = {"propget": "get_", "propput": "put_"}.get(m["kind"], "")
    params = ", ".join(f"{CPP_TYPES.get(p['type'], p['type'])} {p['name']}" for p in m["params"])
    if iface == "_IOrvalexXmlEvents":
        return f"void {m['name']}({params});  // called through IDispatch::Invoke, DispID {m['dispid']}"
    return f"HRESULT {iface}::{prefix}{m['name']}({params});"


def _c(m, iface):
    """The C form: the call macro OrvalexXml.h defines for C clients (MIDL's naming)."""
    prefix = {"propget": "get_", "propput": "put_"}.get(m["kind"], "")
    args = [{"IXmlFactory": "factory"}.get(iface, "node")]
    args += [("&" if p["out"] else "") + p["name"] for p in m["params"]]
    return f"hr = {iface}_{prefix}{m['name']}({', '.join(args)});"


def signature_block(types, key):
    entries = _entries(types, key)
    if not entries:
        raise KeyError(key)
    type_name = key.split(".")[0]
    obj = {"IXmlFactory": "factory", "_IOrvalexXmlEvents": "sink"}.get(type_name, "node")
    first = entries[0]
    slots = ", ".join(str(m["slot"]) for m in entries if m["slot"])
    kinds = " and ".join(m["kind"] for m in entries)
    lines = ["<div class=\"signature\" markdown=\"1\">", ""]
    where = f"DispID {first['dispid']}"
    if slots:
        where += f" · vtable slot{'s' if ',' in slots else ''} {slots}"
    lines.append(f"*{type_name}* · {kinds} · {where}")
    lines.append("")
    lines.append("<span class=\"lang\">C++</span>")
    lines.append("")
    lines.append("```cpp")
    lines += [_cpp(m, type_name) for m in entries]
    lines.append("```")
    if type_name != "_IOrvalexXmlEvents":
        lines += ["", "<span class=\"lang\">C</span>", "", "```c"]
        lines += [_c(m, type_name) for m in entries] + ["```"]
    if type_name == "_IOrvalexXmlEvents":
        lines += ["", "<span class=\"lang\">VBScript</span>", "", "```vbscript", "' WScript.CreateObject(progid, \"Doc_\") connects Sub Doc_"
                  + first["name"] + "(" + first["params"][0]["name"] + ")", "```"]
    else:
        lines += ["", "<span class=\"lang\">VBScript</span>", "", "```vbscript"]
        lines += [_script_call(obj, m, False) for m in entries] + ["```"]
        lines += ["", "<span class=\"lang\">JScript</span>", "", "```javascript"]
        lines += [_script_call(obj, m, True) for m in entries] + ["```"]
    python = PYTHON.get(first["name"])
    py = []
    if python:
        py.append(python)
    if type_name != "_IOrvalexXmlEvents":
        late = "late = orvalex.Dispatch(\"OrvalexXml.OrvalexXml\")" if obj == "node" else \
            "late = orvalex.Dispatch(\"OrvalexXml.XmlFactory\")"
        py.append(f"# late bound ({late}):")
        py += [_script_call("late", m, False).replace("Set ", "") for m in entries]
    lines += ["", "<span class=\"lang\">Python</span>", "", "```python"] + py + ["```", "", "</div>"]
    return "\n".join(lines)


def index_table(types, entries):
    """The table of every member: name, kind, DispID, slots, link to its entry."""
    rows = ["| Member | Interface | Kind | DispID | Slot |", "|---|---|---|---|---|"]
    for key in member_names(types):
        ms = _entries(types, key)
        page = entries.get(key)
        type_name, name = key.split(".")
        label = f"[`{name}`]({page}#{name.lower()})" if page else f"`{name}`"
        slots = ", ".join(str(m["slot"]) for m in ms if m["slot"]) or "—"
        kinds = " / ".join(m["kind"] for m in ms)
        rows.append(f"| {label} | {type_name} | {kinds} | {ms[0]['dispid']} | {slots} |")
    return "\n".join(rows)
