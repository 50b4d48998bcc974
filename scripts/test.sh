#!/usr/bin/env bash
# Checks that the includes keep to the layer order and that the sources are
# formatted, then builds and runs the whole test suite: optimised, the
# installed product and the Debian package, the threading tests under
# ThreadSanitizer, the fuzz targets briefly, the Windows component under
# Wine, and everything under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${PYTHON_PACKAGES[@]}" clang-format

JOBS="$(nproc)"
status=0
SANITIZER_FLAGS=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
                 -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

# Each stage's CPU time (user+sys of the programs it ran), for keeping the
# whole suite within its budget: the shell's waited-for children, from its
# own /proc entry (cutime + cstime, fields 16 and 17), in seconds.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / hz }' "/proc/$$/stat"; }
STAGE_START="$(cpu_seconds)"
stage_done() {
    local now
    now="$(cpu_seconds)"
    echo "test.sh: $1 took $((now - STAGE_START)) CPU-seconds"
    STAGE_START="$now"
}

# The includes keep to the layer order (src/README.md); the sources are formatted.
bash "$ROOT/scripts/check_layers.sh" || status=1
bash "$ROOT/scripts/check_format.sh" || status=1
stage_done "the layer and format checks"

# Warnings in our own code fail every build below.
export ORVALEX_WERROR=ON

build_tree "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DORVALEX_WERROR=ON "${PYTHON_CMAKE_ARGS[@]}"
(cd "$ROOT/build/release" && ctest --output-on-failure -j "$JOBS") || status=1
stage_done "the Release build and its tests"

# The Python module, installed for the system's python3 (its site directory
# under /usr/local, with the component library beside it), then imported
# from elsewhere as a user would.
cmake --install "$ROOT/build/release" --component python >/dev/null || status=1
PY_REGISTRY="$(mktemp -d)"
(cd / && env -u PYTHONPATH ORVALEX_REGISTRY="$PY_REGISTRY/registry.txt" /usr/bin/python3 -c \
    "import orvalex; assert orvalex.loads(b'<r><a>x</a></r>').children[0].content == 'x'") || {
    echo "test.sh: the installed Python module does not import" >&2
    status=1
}
rm -rf "$PY_REGISTRY"
stage_done "the installed Python module"

# The installed product: a staged install and its consumers, and the Debian package.
bash "$ROOT/scripts/test_install.sh" "$ROOT/build/release" || status=1
stage_done "the install and package tests"

# The documentation site: a strict build, every member with a reference entry, no broken link.
# (Its runnable blocks, examples and stored-format commands run in the ctest suites.)
bash "$ROOT/scripts/docs.sh" || status=1
stage_done "the documentation site"

# ThreadSanitizer: only the suite that runs objects on several threads at once.
cmake -S "$ROOT" -B "$ROOT/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_TSAN=ON \
    -DORVALEX_WERROR=ON "${SANITIZER_FLAGS[@]}" >/dev/null
cmake --build "$ROOT/build/tsan" --target test_threads
TSAN_OPTIONS="halt_on_error=1" "$ROOT/build/tsan/tests/test_threads" || status=1
stage_done "ThreadSanitizer"

# Fuzz targets: built with clang and run a few seconds each, so that they keep building and running;
# then again without the address sanitizer, so that the tree's nodes come from shared chunks.
"$ROOT/scripts/fuzz.sh" 5 || status=1
FUZZ_SANITIZERS=undefined "$ROOT/scripts/fuzz.sh" 5 || status=1
stage_done "the fuzz targets"

# The Windows component: cross-built with MinGW-w64 and tested under Wine.
ORVALEX_OXML="$ROOT/build/release/tools/oxml/oxml" bash "$ROOT/scripts/test_windows.sh" || status=1
stage_done "the Windows stage"

# -O1 with line tables only: what the sanitizers need for their reports, at
# half the compile time of -O2 -g.
build_tree "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALEX_SANITIZE=ON -DORVALEX_WERROR=ON \
    "${SANITIZER_FLAGS[@]}"
(cd "$ROOT/build/asan" && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    ctest --output-on-failure -j "$JOBS") || status=1
stage_done "the ASan+UBSan build and its tests"

exit $status
