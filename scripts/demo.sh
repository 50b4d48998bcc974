#!/usr/bin/env bash
# The main job: builds the component and its command-line tool, then runs the
# node-object demonstration.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/release" --target oxml >/dev/null
"$ROOT/build/release/tools/oxml/oxml" demo "$@"
