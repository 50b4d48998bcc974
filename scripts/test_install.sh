#!/usr/bin/env bash
# The product as its users get it.
#
# 1. A staged install: `cmake --install` of a Release build tree into a
#    temporary prefix, with the build tree moved away meanwhile. The prefix
#    holds no path of the build or source tree; every library has its soname
#    and only run paths relative to itself; the component exports its four
#    entry points and the platform library only its API. A CMake consumer
#    (find_package), a Makefile consumer (pkg-config) and the C example each
#    create a node object by ProgID (registered with the installed regsvr in a
#    registry of the test's own), load a document, find an element and print
#    it. The prefix is then moved, and its oxml still works.
# 2. The Debian package (scripts/package.sh): its contents (dpkg-deb -c) and
#    lintian (no error); then, as root on a machine without the package,
#    dpkg -i, a client run by an unprivileged user who has no registration of
#    their own (and the Python module of python3-orvalex imported by that
#    user), a reinstall that keeps the registration, and dpkg --purge,
#    after which no file of the package and no registry is left. If anything
#    fails in between, the package is purged again on the way out.
#
# Usage: scripts/test_install.sh [BUILD_TREE]   (default: build/release)
# ORVALEX_SKIP_DPKG=1 leaves out the installation of the Debian package.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
INSTALL_TEST_PACKAGES=(dpkg-dev file binutils lintian make pkg-config util-linux)
ensure_packages "${BUILD_PACKAGES[@]}" "${INSTALL_TEST_PACKAGES[@]}"

BUILD="$(realpath -m "${1:-$ROOT/build/release}")"
build_tree "$BUILD" -DCMAKE_BUILD_TYPE=Release

WORK="$(mktemp -d /tmp/orvalex-install.XXXXXX)"
SAMPLE="$ROOT/tests/data/sample_catalog.xml"
TITLE='<title>Learning XML &amp; Friends</title>'
MOVED_BUILD=""
PACKAGE_INSTALLED=0
failures=0

cleanup() {
    if [ "$PACKAGE_INSTALLED" = 1 ]; then
        echo "test_install: purging the package installed by this test" >&2
        dpkg --purge python3-orvalex orvalexxml >/dev/null 2>&1 || true
        rm -rf /var/lib/orvalex
    fi
    if [ -n "$MOVED_BUILD" ] && [ -d "$MOVED_BUILD" ]; then mv "$MOVED_BUILD" "$BUILD"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# check DESCRIPTION EXPECTED ACTUAL
check() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        fail "$1: expected [$2], got [$3]"
    fi
}
# check_contains DESCRIPTION NEEDLE TEXT
check_contains() {
    case "$3" in
        *"$2"*) echo "ok: $1" ;;
        *) fail "$1: [$2] not in [$3]" ;;
    esac
}

# --- 1. The staged install -------------------------------------------------
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
MOVED_BUILD="$BUILD.moved-away.$$"
mv "$BUILD" "$MOVED_BUILD"

LIBDIR="$(dirname "$(find "$PREFIX" -name liborvalexplatform.so.3)")"
LIBSUBDIR="${LIBDIR#"$PREFIX"/}"
check "no build or source path in the installed files" "" \
    "$(grep -rlF "$ROOT" "$PREFIX" || true)"
check "nothing flat in include/" "orvalex" "$(ls "$PREFIX/include")"
for header in orvalex/OrvalexXml.h orvalex/OrvalexXml_i.c orvalex/orvalex.hpp orvalex/platform/windows.h; do
    check "include/$header installed" "yes" "$([ -f "$PREFIX/include/$header" ] && echo yes)"
done
for lib in liborvalexplatform.so.3 liborvalexxml.so.3; do
    check "$lib soname" "$lib" \
        "$(readelf -d "$LIBDIR/$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
done
for file in "$PREFIX"/bin/* "$LIBDIR"/*.so.3; do
    paths="$(readelf -d "$file" | sed -n 's/.*Library r\(un\)\{0,1\}path: \[\(.*\)\]/\2/p')"
    absolute="$(echo "$paths" | tr ':' '\n' | grep -v '^$ORIGIN' | grep -v '^$' || true)"
    check "$(basename "$file"): run paths relative to itself ($paths)" "" "$absolute"
done
check "the component exports its four entry points only" \
    "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" \
    "$(nm -D --defined-only "$LIBDIR/liborvalexxml.so.3" | awk '{print $3}' | sort | xargs)"
check "the platform library exports its API only" "" \
    "$(nm -D --defined-only "$LIBDIR/liborvalexplatform.so.3" | awk '{print $3}' | grep -v '^[A-Z]' || true)"

export ORVALEX_REGISTRY="$WORK/registry.txt"
export ORVALEX_SYSTEM_REGISTRY="$WORK/no-machine-registry.txt"

# The consumers, built against the prefix only.
cmake -S "$ROOT/tests/install/cmake_consumer" -B "$WORK/cmake_consumer" -G Ninja \
    -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null
cmake --build "$WORK/cmake_consumer" >/dev/null
cmake -S "$ROOT/examples/c" -B "$WORK/cmake_c" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null
cmake --build "$WORK/cmake_c" >/dev/null
mkdir -p "$WORK/make_c"
PKG_CONFIG_PATH="$LIBDIR/pkgconfig" make -s -C "$WORK/make_c" -f "$ROOT/examples/c/Makefile" \
    VPATH="$ROOT/examples/c" >/dev/null
pc_libs="$(PKG_CONFIG_PATH="$LIBDIR/pkgconfig" pkg-config --libs orvalexxml)"
check "pkg-config --libs" "-lorvalexxml_i -lorvalexplatform" "$(echo "$pc_libs" | sed 's/^-L[^ ]* //' | xargs)"
check "pkg-config's library directory is the prefix's" "$LIBDIR" \
    "$(realpath -m "$(echo "$pc_libs" | sed -n 's/^-L\([^ ]*\).*/\1/p')")"
echo '#include <orvalex.hpp>' >"$WORK/hpp_client.cpp"
if c++ -std=c++17 -fsyntax-only $(PKG_CONFIG_PATH="$LIBDIR/pkgconfig" pkg-config --cflags orvalexxml) \
    "$WORK/hpp_client.cpp"; then
    echo "ok: the installed orvalex.hpp compiles with pkg-config's flags"
else
    fail "the installed orvalex.hpp does not compile with pkg-config's flags"
fi
check "the CMake consumer links the prefix's platform library" "$LIBDIR/liborvalexplatform.so.3" \
    "$(ldd "$WORK/cmake_consumer/client" | sed -n 's/.*liborvalexplatform.so.3 => \([^ ]*\).*/\1/p')"

unregistered="$(LD_LIBRARY_PATH="$LIBDIR" "$WORK/make_c/find_element" "$SAMPLE" title 2>&1 || true)"
check_contains "without a registration: the ProgID is unknown, and what to do" \
    "(0x800401F3): the component is not registered, see regsvr(1)" "$unregistered"

"$PREFIX/bin/regsvr" -s "$LIBDIR/liborvalexxml.so.3"
check "CMake consumer (C++)" '<book id="7">Dune</book>' "$("$WORK/cmake_consumer/client")"
check "C example built with CMake" "$TITLE" "$("$WORK/cmake_c/find_element" "$SAMPLE" title)"
check "C example built with pkg-config" "$TITLE" \
    "$(LD_LIBRARY_PATH="$LIBDIR" "$WORK/make_c/find_element" "$SAMPLE" title)"

shown="$("$PREFIX/bin/oxml" show "$SAMPLE")"
mv "$PREFIX" "$WORK/moved"
check "oxml of a moved prefix" "$shown" "$("$WORK/moved/bin/oxml" show "$SAMPLE")"
rm "$WORK/moved/$LIBSUBDIR/liborvalexxml.so.3"
missing="$(ORVALEX_REGISTRY="$WORK/empty-registry.txt" "$WORK/moved/bin/oxml" show "$SAMPLE" 2>&1 || true)"
check_contains "oxml without its component says so" "no OrvalexXml class is registered" "$missing"

mv "$MOVED_BUILD" "$BUILD"
MOVED_BUILD=""
unset ORVALEX_REGISTRY ORVALEX_SYSTEM_REGISTRY

# --- 2. The Debian package -------------------------------------------------
PACKAGES="$(bash "$ROOT/scripts/package.sh" "$BUILD" "$WORK/package")"
DEB="$(echo "$PACKAGES" | grep '/orvalexxml_' || true)"
# The Python module's package comes from a build tree that has the module.
PYDEB=""
if compgen -G "$BUILD/bindings/python/orvalex/_native*.so" >/dev/null; then
    PYDEB="$(echo "$PACKAGES" | grep '/python3-orvalex_' || true)"
    check "Python package file name" "python3-orvalex_3.0.0_$(dpkg --print-architecture).deb" \
        "$(basename "${PYDEB:-none}")"
    pycontents="$(dpkg-deb -c "$PYDEB" | awk '{print $6}')"
    if echo "$pycontents" | grep -q '^./usr/lib/python3/dist-packages/orvalex/_native.*\.so$'; then
        echo "ok: the Python package holds the module in Debian's directory for Python modules"
    else
        fail "the Python package lacks ./usr/lib/python3/dist-packages/orvalex/_native*.so"
    fi
    check_contains "the Python package depends on the component's package" "orvalexxml (= 3.0.0)" \
        "$(dpkg-deb -f "$PYDEB" Depends)"
fi
check "package file name" "orvalexxml_3.0.0_$(dpkg --print-architecture).deb" "$(basename "$DEB")"
contents="$(dpkg-deb -c "$DEB" | awk '{print $6}')"
for path in ./usr/bin/oxml ./usr/bin/regsvr "./usr/$LIBSUBDIR/liborvalexxml.so.3" \
    "./usr/$LIBSUBDIR/liborvalexplatform.so.3" ./usr/include/orvalex/OrvalexXml.h ./usr/include/orvalex/orvalex.hpp \
    ./usr/include/orvalex/platform/windows.h "./usr/$LIBSUBDIR/pkgconfig/orvalexxml.pc" \
    "./usr/$LIBSUBDIR/cmake/OrvalexXml/OrvalexXmlConfig.cmake" \
    ./usr/share/doc/orvalexxml/copyright ./usr/share/man/man1/oxml.1.gz \
    ./usr/share/man/man1/regsvr.1.gz ./usr/share/bash-completion/completions/oxml; do
    if echo "$contents" | grep -qxF "$path"; then echo "ok: the package holds $path"; else fail "the package lacks $path"; fi
done
if echo "$contents" | grep -q '^./usr/include/[^/]*\.h$'; then fail "a header lies flat in /usr/include"; fi
if lintian_out="$(lintian --fail-on error "$DEB" $PYDEB 2>&1)"; then
    echo "ok: lintian finds no error"
else
    fail "lintian: $lintian_out"
fi
echo "$lintian_out" | grep -v 'root privileges' | sed 's/^/  lintian: /' || true

if [ "${ORVALEX_SKIP_DPKG:-0}" = 1 ]; then
    echo "skipped: installing the package (ORVALEX_SKIP_DPKG=1)"
elif [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package (needs root)"
elif dpkg-query -W -f='${Status}' orvalexxml 2>/dev/null | grep -q installed || [ -e /var/lib/orvalex ]; then
    echo "skipped: installing the package (this machine has orvalexxml or its registry already)"
else
    # An unprivileged user's client, built against the installed package by
    # pkg-config's default path, in a folder that user may read.
    PUBLIC="$WORK/public"
    mkdir -p "$PUBLIC"
    cp "$SAMPLE" "$PUBLIC/sample.xml"
    chmod 755 "$WORK"
    as_nobody() {
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/bin:/bin HOME=/nonexistent "$@"
    }

    PACKAGE_INSTALLED=1
    dpkg -i "$DEB" >/dev/null
    check "the machine-wide registry names the component" "1" \
        "$(grep -c '^\[HKEY_CLASSES_ROOT\\OrvalexXml.OrvalexXml\]$' /var/lib/orvalex/registry.txt)"
    check "the machine-wide registry is readable by all" "644" "$(stat -c %a /var/lib/orvalex/registry.txt)"
    make -s -C "$PUBLIC" -f "$ROOT/examples/c/Makefile" VPATH="$ROOT/examples/c" >/dev/null
    chmod -R a+rX "$PUBLIC"
    check "a user's C client creates the object by ProgID" "$TITLE" \
        "$(as_nobody "$PUBLIC/find_element" "$PUBLIC/sample.xml" title)"
    check "a user's oxml" "$shown" "$(as_nobody oxml show "$PUBLIC/sample.xml")"
    if [ -n "$PYDEB" ]; then
        dpkg -i "$PYDEB" >/dev/null
        # Debian's directory first: /usr/local may hold a module installed from the build tree.
        check "a user's Python imports the packaged module" \
            "/usr/lib/python3/dist-packages/orvalex/__init__.py x" \
            "$(as_nobody PYTHONPATH=/usr/lib/python3/dist-packages /usr/bin/python3 -c \
                "import orvalex; print(orvalex.__file__, orvalex.loads(b'<r><a>x</a></r>').children[0].content)" 2>&1)"
    fi
    before="$(cat /var/lib/orvalex/registry.txt)"
    refused="$(as_nobody regsvr -u --system "/usr/$LIBSUBDIR/liborvalexxml.so.3" 2>&1 || echo "status $?")"
    check_contains "regsvr --system refuses a user" "run it as root" "$refused"
    check_contains "regsvr --system refuses a user with status 2" "status 2" "$refused"
    check "the refusal leaves the machine-wide registry alone" "$before" "$(cat /var/lib/orvalex/registry.txt)"
    dpkg -i "$DEB" >/dev/null
    check "a reinstall keeps the registration" "$TITLE" \
        "$(as_nobody "$PUBLIC/find_element" "$PUBLIC/sample.xml" title)"
    dpkg -L orvalexxml >"$WORK/package-files"
    if [ -n "$PYDEB" ]; then dpkg -L python3-orvalex >>"$WORK/package-files"; fi
    dpkg --purge python3-orvalex orvalexxml >/dev/null
    PACKAGE_INSTALLED=0
    left="$(while read -r f; do if [ -f "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <"$WORK/package-files")"
    check "no file of the package is left after purging" "" "$left"
    check "no machine-wide registry is left after purging" "absent" \
        "$([ -e /var/lib/orvalex ] && echo present || echo absent)"
fi

if [ "$failures" -ne 0 ]; then
    echo "test_install: $failures check(s) failed" >&2
    exit 1
fi
echo "test_install: all checks passed"
