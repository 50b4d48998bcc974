#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target starts from its seed corpus in fuzz/corpus/<target>/ plus the
# inputs earlier runs found (build/fuzz/corpus/<target>/). A crash, leak or
# time-out is saved under build/fuzz/findings/<target>/ and makes the script
# fail; the last lines give each target's executions and outcome.
# FUZZ_SANITIZERS=undefined builds without the address sanitizer (in
# build/fuzz-undefined), so that the tree's nodes come from shared chunks as
# in a release build; the default is address,undefined.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

SECONDS_EACH="${1:-60}"
shift || true
SANITIZERS="${FUZZ_SANITIZERS:-address,undefined}"
BUILD="$ROOT/build/fuzz"
[ "$SANITIZERS" = "address,undefined" ] || BUILD="$ROOT/build/fuzz-${SANITIZERS//,/-}"
CXX_FUZZ="$(command -v clang++-14 || command -v clang++)"
CC_FUZZ="$(command -v clang-14 || command -v clang)"

cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$CC_FUZZ" -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
    -DORVALEX_WERROR="${ORVALEX_WERROR:-OFF}" -DORVALEX_FUZZ_SANITIZERS="$SANITIZERS" >/dev/null
cmake --build "$BUILD"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

status=0
summary=()
for target in "${targets[@]}"; do
    binary="$BUILD/${target}_fuzzer"
    corpus="$BUILD/corpus/$target"
    findings="$BUILD/findings/$target"
    log="$BUILD/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "== $target: ${SECONDS_EACH}s"
    outcome="ok"
    if ! ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1" \
        "$binary" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
        outcome="FAILED (see $log and $findings/)"
        status=1
        grep -E "ERROR|check failed|SUMMARY" "$log" | head -5 || true
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    summary+=("$(printf '%-18s %12s runs  %s' "$target" "${runs:-?}" "$outcome")")
done

echo "== fuzz summary (${SECONDS_EACH}s per target)"
printf '%s\n' "${summary[@]}"
exit $status
