#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes
# of it under the repository's .clang-format, and names the places.
# `clang-format -i FILE...` puts them right.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'
    else
        find . -path ./build -prune -o -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
            -o -name '*.h' -o -name '*.hpp' \) -print0
    fi
}
if ! sources | xargs -0 -r clang-format --dry-run --Werror; then
    echo "check_format: unformatted code (see above; clang-format -i FILE puts it right)" >&2
    exit 1
fi
echo "check_format: the sources are formatted"
