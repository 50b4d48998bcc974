#!/usr/bin/env bash
# Lists every include in src/ that runs against the layer order and fails on
# any. The order is the one src/CMakeLists.txt declares with its
# orvalex_layer(<library> FOLDERS ... DEPENDS ...) calls: a file in a folder
# may include headers of its own layer's folders and of the layers its layer
# depends on, directly or through others; platform/ includes nothing of src/.
#   scripts/check_layers.sh [SOURCE_ROOT]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
SRC="$ROOT/src"

declare -A layer_of_folder=()  # folder -> layer library
declare -A depends_of=()       # layer library -> the libraries it names
layers=()
while read -r library rest; do
    folders="${rest%%DEPENDS*}"
    folders="${folders#FOLDERS}"
    depends=""
    [[ "$rest" == *DEPENDS* ]] && depends="${rest#*DEPENDS}"
    for folder in $folders; do layer_of_folder[$folder]="$library"; done
    depends_of[$library]="$depends"
    layers+=("$library")
done < <(sed -n 's/^orvalex_layer(\([^)]*\)).*/\1/p' "$SRC/CMakeLists.txt")
if [ ${#layers[@]} -eq 0 ]; then
    echo "check_layers: no orvalex_layer() calls in $SRC/CMakeLists.txt" >&2
    exit 2
fi

# Every library a layer may reach: itself and, transitively, what it depends on.
declare -A reach=()
for library in "${layers[@]}"; do
    seen=" $library "
    pending=(${depends_of[$library]})
    while [ ${#pending[@]} -gt 0 ]; do
        next="${pending[0]}"
        pending=("${pending[@]:1}")
        [[ "$seen" == *" $next "* ]] && continue
        if [ -z "${depends_of[$next]+set}" ]; then
            echo "check_layers: $library depends on $next, which is no orvalex_layer()" >&2
            exit 2
        fi
        seen+="$next "
        pending+=(${depends_of[$next]})
    done
    reach[$library]="$seen"
done

violations=0
report() {
    echo "$1: includes \"$2\" ($3)"
    violations=$((violations + 1))
}
while IFS=: read -r file line text; do
    [[ "$text" =~ include[[:space:]]*\"([^\"]*)\" ]] || continue
    target="${BASH_REMATCH[1]}"
    target_folder="${target%%/*}"
    [ "$target_folder" != "$target" ] || continue
    target_layer="${layer_of_folder[$target_folder]:-}"
    [ -n "$target_layer" ] || continue
    relative="${file#"$ROOT"/}"
    case "$relative" in
    platform/*)
        report "$relative:$line" "$target" "platform is below every layer"
        continue
        ;;
    esac
    folder="${relative#src/}"
    folder="${folder%%/*}"
    own_layer="${layer_of_folder[$folder]:-}"
    if [ -z "$own_layer" ]; then
        report "$relative:$line" "$target" "src/$folder is in no orvalex_layer()"
    elif [[ "${reach[$own_layer]}" != *" $target_layer "* ]]; then
        report "$relative:$line" "$target" "$own_layer may not reach $target_layer"
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$SRC" "$ROOT/platform" \
             --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' --include='*.inc' || true)

if [ $violations -gt 0 ]; then
    echo "check_layers: $violations include(s) against the layer order" >&2
    exit 1
fi
echo "check_layers: ${#layers[@]} layers, no include against their order"
