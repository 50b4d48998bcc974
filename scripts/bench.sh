#!/usr/bin/env bash
# Benchmarks side by side with the peers. Installs the peers from Debian
# packages, builds optimised in build/bench, runs every comparison program
# (each implementation in the same process, interleaved, with repetitions;
# first the component through its interface, then its internal functions)
# and the doubling checks, then prints the report: RATIO and MEMORY lines,
# a readable table, the scaling figures and the targets, and writes a chart
# of parse throughput against document size (build/bench/parse_throughput.svg).
#
#   scripts/bench.sh                 1, 10 and 100 MB; doubling up to 1 GB (about 25 minutes)
#   scripts/bench.sh --quick         1 and 10 MB, doubling up to 64 MB (about 4 minutes)
#   scripts/bench.sh --only parse    only the workloads whose name contains "parse"
#
# bench/README.md describes the workloads and how to read the figures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

QUICK=0
ONLY=""
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) QUICK=1 ;;
        --only) ONLY="$2"; shift ;;
        *) echo "usage: $0 [--quick] [--only SUBSTRING]" >&2; exit 2 ;;
    esac
    shift
done

PEER_PACKAGES=(libpugixml-dev libxml2-dev libtinyxml2-dev librapidxml-dev libexpat1-dev zlib1g-dev
               libssl-dev libicu-dev libbenchmark-dev python3-lxml)
# Packages whose XML files serve as real documents.
REAL_DOC_PACKAGES=(shared-mime-info iso-codes xkb-data)
ensure_packages "${BUILD_PACKAGES[@]}" "${PYTHON_PACKAGES[@]}" "${PEER_PACKAGES[@]}" "${REAL_DOC_PACKAGES[@]}"

OUT="$ROOT/build/bench"
cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALEX_BENCH=ON -DORVALEX_TESTS=OFF \
    "${PYTHON_CMAKE_ARGS[@]}" >/dev/null
PROGRAMS=(api_peers xml_peers xpath_peers zip_peers crypt_peers convert_peers linear_cost cpp_api_walk)
for p in "${PROGRAMS[@]}"; do
    if [ -f "$ROOT/bench/$p.cpp" ]; then
        cmake --build "$OUT" --target "bench_$p" >"$OUT/build_$p.log" 2>&1 ||
            echo "bench: bench_$p did not build (see $OUT/build_$p.log)" >&2
    fi
done

if [ "$QUICK" = 1 ]; then
    SIZES="1,10"
    LINEAR_ARGS=(--max-mb 64 --budget-ms 1000)
else
    SIZES="1,10,100"
    LINEAR_ARGS=(--max-mb 1024 --budget-ms 4000)
fi
ARGS=(--sizes "$SIZES")
if [ -n "$ONLY" ]; then ARGS+=(--only "$ONLY"); fi

REAL=()
add_real() { if [ -r "$2" ]; then REAL+=(--real "$1=$2"); fi; }
add_real mime /usr/share/mime/packages/freedesktop.org.xml
add_real iso639 /usr/share/xml/iso-codes/iso_639-3.xml
add_real xkb /usr/share/X11/xkb/rules/evdev.xml

# One processor, so that the scheduler does not move the measurement around.
PIN=()
if command -v taskset >/dev/null; then PIN=(taskset -c "$(( $(nproc) - 1 ))"); fi

RESULTS="$OUT/results.txt"
: >"$RESULTS"
run() {
    local prog="$OUT/bench/bench_$1"
    shift
    if [ ! -x "$prog" ]; then
        echo "SKIP $(basename "$prog") the program did not build" >>"$RESULTS"
        return
    fi
    echo "bench: running $(basename "$prog")" >&2
    local status=0
    "${PIN[@]}" "$prog" "$@" >>"$RESULTS" 2>>"$OUT/bench.log" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "SKIP $(basename "$prog") stopped with status $status (137: killed, perhaps for memory)" >>"$RESULTS"
    fi
}
# SaveXml and its peers once more on a file system in memory, where fsync
# costs nothing: the same work without the disk's share.
TMPFS=()
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then TMPFS=(--tmpfs-dir /dev/shm); fi
run api_peers "${ARGS[@]}" "${REAL[@]}" "${TMPFS[@]}"
run xml_peers "${ARGS[@]}" "${REAL[@]}"
# XPath on 50 MB documents (10 MB with --quick).
if [ "$QUICK" = 1 ]; then XPATH_SIZES=10; else XPATH_SIZES=50; fi
run xpath_peers --sizes "$XPATH_SIZES" ${ONLY:+--only "$ONLY"}
run zip_peers "${ARGS[@]}"
run crypt_peers "${ARGS[@]}"
if [ -f "$ROOT/bench/convert_peers.cpp" ]; then run convert_peers "${ARGS[@]}"; fi
if [ -z "$ONLY" ]; then run linear_cost "${LINEAR_ARGS[@]}"; fi
# orvalex.hpp against raw vtable calls, and the Python module against lxml and
# ElementTree, on a 50 MB document (10 MB when quick).
BINDING_MB="$([ "$QUICK" = 1 ] && echo 10 || echo 50)"
if [ -z "$ONLY" ] || [[ cpp-walk-load == *"$ONLY"* ]]; then run cpp_api_walk --sizes "$BINDING_MB"; fi
PYTHON_BUILT=0
if cmake --build "$OUT" --target orvalex_python bench_write_doc >"$OUT/build_python.log" 2>&1; then PYTHON_BUILT=1; fi
python_bench() {
    local script="$1"
    shift
    if [ "$PYTHON_BUILT" != 1 ]; then
        echo "SKIP $script the Python module did not build (see $OUT/build_python.log)" >>"$RESULTS"
        return
    fi
    echo "bench: running $script" >&2
    local status=0
    PYTHONPATH="$OUT/bindings/python" ORVALEX_REGISTRY="$OUT/registry.txt" "${PIN[@]}" /usr/bin/python3 \
        "$ROOT/bench/$script" "$@" >>"$RESULTS" 2>>"$OUT/bench.log" || status=$?
    if [ "$status" -ne 0 ]; then echo "SKIP $script stopped with status $status" >>"$RESULTS"; fi
}
if [ -z "$ONLY" ] || [[ python-walk-load == *"$ONLY"* ]]; then python_bench python_walk.py --mb "$BINDING_MB"; fi
# The Python module against lxml and ElementTree on the documents of bench_api_peers.
python_bench python_peers.py --write-doc "$OUT/bench/bench_write_doc" "${ARGS[@]}" "${REAL[@]}"

python3 "$ROOT/bench/report.py" "$RESULTS" "$OUT/parse_throughput.svg" | tee "$OUT/report.txt"
