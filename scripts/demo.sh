#!/usr/bin/env bash
# The main job: builds the component's command-line tool and shows a sample
# document as the component writes it back (declaration, document type,
# escaped attributes, CDATA, long text wrapped at 80 columns). Further
# arguments go to "oxml show" in place of the sample, e.g. a file of your own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/release" --target oxml >/dev/null
if [ $# -eq 0 ]; then
    set -- "$ROOT/tests/data/sample_catalog.xml"
fi
"$ROOT/build/release/tools/oxml/oxml" show "$@"
