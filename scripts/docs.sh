#!/usr/bin/env bash
# Builds the documentation site into build/docs/site: generates the member
# list from the member table, checks that every member has a reference entry
# and every message a node object can log is documented, builds with MkDocs in
# strict mode (a missing page or a broken link between pages fails), then
# checks every link and anchor of the built HTML.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages build-essential python3 mkdocs

OUT="$ROOT/build/docs"
mkdir -p "$OUT"
g++ -std=c++17 -Wall -Wextra -Werror -I"$ROOT/platform/include" -I"$ROOT/include" -I"$ROOT/src" \
    "$ROOT/scripts/docs/reference_data_json.cpp" "$ROOT/src/text/charset_name_table.cpp" \
    -o "$OUT/reference_data_json"
"$OUT/reference_data_json" > "$OUT/members.json"

# Debian's interpreter: MkDocs is a Debian package, not one of another Python.
PY=/usr/bin/python3
$PY "$ROOT/scripts/docs/check_reference.py" "$OUT/members.json" "$ROOT/docs" "$ROOT/src"
rm -rf "$OUT/site"
(cd "$ROOT" && ORVALEX_MEMBERS_JSON="$OUT/members.json" $PY -m mkdocs build --strict --quiet)
$PY "$ROOT/scripts/docs/linkcheck.py" "$OUT/site"
echo "docs: built $OUT/site/index.html"
