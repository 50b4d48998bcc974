#!/usr/bin/env bash
# Shared setup of the project's scripts: installs the Debian packages a script
# needs when they are missing, and configures and builds a build tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
                zlib1g-dev libicu-dev libxml2-dev libcurl4-openssl-dev libssl-dev
                ca-certificates openssl python3
                clang libclang-rt-14-dev llvm  # the fuzz targets (libFuzzer)
                shared-mime-info iso-codes xml-core)  # real XML documents the tests read

# The Python module (bindings/python) and its tests: Debian's interpreter,
# pybind11 and pytest; xml-core adds real documents to the tests.
PYTHON_PACKAGES=(python3-dev pybind11-dev python3-pytest xml-core)
# Build it for Debian's own interpreter, whatever else is first on PATH.
PYTHON_CMAKE_ARGS=()
if [ -x /usr/bin/python3 ]; then PYTHON_CMAKE_ARGS=(-DPython3_EXECUTABLE=/usr/bin/python3); fi

# ensure_packages PKG...: installs the packages that dpkg does not list as installed.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# build_tree DIR [CMAKE ARGS...]: configures DIR with Ninja (once) and builds it.
build_tree() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -- -k 0
}
