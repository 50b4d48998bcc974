#!/usr/bin/env bash
# Builds and runs the whole test suite: optimised, the threading tests under
# ThreadSanitizer, and everything under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

JOBS="$(nproc)"
status=0

build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
(cd "$ROOT/build/release" && ctest --output-on-failure -j "$JOBS") || status=1

build_tree "$ROOT/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_TSAN=ON
(cd "$ROOT/build/tsan" && TSAN_OPTIONS="halt_on_error=1" \
    ctest --output-on-failure -j "$JOBS" -R 'Threads') || status=1

build_tree "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_SANITIZE=ON
(cd "$ROOT/build/asan" && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --output-on-failure -j "$JOBS") || status=1

exit $status
