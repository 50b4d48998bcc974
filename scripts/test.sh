#!/usr/bin/env bash
# Checks that the includes keep to the layer order, then builds and runs
# the whole test suite: optimised, the installed product and the Debian
# package, the threading tests under
# ThreadSanitizer, the fuzz targets briefly, the Windows component under Wine,
# and everything under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

JOBS="$(nproc)"
status=0

# The includes keep to the layer order (src/README.md).
bash "$ROOT/scripts/check_layers.sh" || status=1

build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
(cd "$ROOT/build/release" && ctest --output-on-failure -j "$JOBS") || status=1

# The installed product: a staged install and its consumers, and the Debian package.
bash "$ROOT/scripts/test_install.sh" "$ROOT/build/release" || status=1

# ThreadSanitizer: only the suite that runs objects on several threads at once.
cmake -S "$ROOT" -B "$ROOT/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_TSAN=ON >/dev/null
cmake --build "$ROOT/build/tsan" --target test_threads
TSAN_OPTIONS="halt_on_error=1" "$ROOT/build/tsan/tests/test_threads" || status=1

# Fuzz targets: built with clang and run a few seconds each, so that they keep building and running.
"$ROOT/scripts/fuzz.sh" 5 || status=1

# The Windows component: cross-built with MinGW-w64 and tested under Wine.
bash "$ROOT/scripts/test_windows.sh" || status=1

build_tree "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_SANITIZE=ON
(cd "$ROOT/build/asan" && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --output-on-failure -j "$JOBS") || status=1

exit $status
