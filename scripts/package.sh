#!/usr/bin/env bash
# Builds the Debian packages (orvalexxml_<version>_<arch>.deb and, when the
# tree has the Python module, python3-orvalex_<version>_<arch>.deb) from a
# Release build tree with CPack: build/release unless a tree is given,
# configured and built when needed. The packages land in build/package/ (or
# the second argument) and their paths are printed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
PACKAGE_PACKAGES=(dpkg-dev file binutils)  # dpkg-shlibdeps; CPack's look at each file; strip
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

BUILD="${1:-$ROOT/build/release}"
OUT="${2:-$ROOT/build/package}"
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=Release
rm -rf "$OUT"
mkdir -p "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1) || {
    cat "$OUT/cpack.log" >&2
    exit 1
}
ls "$OUT"/*.deb
