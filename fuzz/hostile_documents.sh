#!/usr/bin/env bash
# Builds the measuring tool hostile_documents (optimised, no sanitizers) and
# runs it: time and peak memory of hostile document shapes at growing sizes.
#   fuzz/hostile_documents.sh [MAX_TEXT_MB [SHAPE [full]]]   (1024 for the 1 GB text
#   node; SHAPE runs only the cases whose name contains it, e.g. "//", or ""
#   for all; full takes the tree shapes to ten million levels and a hundred
#   million attributes, which needs about 10 GB of memory)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
BUILD="$ROOT/build/hostile"
cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALEX_FUZZ_TARGETS=OFF >/dev/null
cmake --build "$BUILD" --target hostile_documents
"$BUILD/hostile_documents" "$@"
