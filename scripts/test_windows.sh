#!/usr/bin/env bash
# Builds the Windows component with MinGW-w64 (i686, win32 threads) and tests
# it under Wine in a fresh 32-bit prefix: the cross-compiled GoogleTest
# suites, then, when OrvalexXml.dll was built, its exports and imports,
# registration with regsvr32, the VBScript and JScript tests under cscript
# (each must print its sentinel line), the C++ client, the stored texts of
# the binary, compression and encryption members across this build and the
# Linux build's oxml, and unregistration.
# Closes with "N passed, N failed"; exits non-zero when anything failed.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# Every check runs and is counted, whatever failed before it.
set +e

started=$SECONDS
WINDOWS_PACKAGES=(wine wine32:i386 wine64 g++-mingw-w64-i686-win32 mingw-w64-tools libwine-dev
                  libz-mingw-w64-dev googletest cmake ninja-build)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update
fi
ensure_packages "${WINDOWS_PACKAGES[@]}"

BUILD="$ROOT/build/windows"
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

cmake -S "$ROOT/cmake/windows" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DORVALEX_WERROR="${ORVALEX_WERROR:-OFF}" >/dev/null
if cmake --build "$BUILD" -- -k 0 >"$BUILD/build.log" 2>&1; then
    pass "cross build"
else
    fail "cross build (see $BUILD/build.log):"
    grep -E "error|FAILED:" "$BUILD/build.log" | head -20
fi

# The Linux build's oxml, for the stored texts across the two builds.
ensure_packages "${BUILD_PACKAGES[@]}"
OXML="$BUILD/linux/tools/oxml/oxml"
cmake -S "$ROOT" -B "$BUILD/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALEX_TESTS=OFF >/dev/null &&
    cmake --build "$BUILD/linux" --target oxml >"$BUILD/linux-build.log" 2>&1 || rm -f "$OXML"

export WINEARCH=win32 WINEPREFIX="$BUILD/wine-prefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# The GoogleTest suites, each a program of its own.
for exe in "$BUILD"/tests/test_*.exe; do
    [ -e "$exe" ] || continue
    name="$(basename "$exe" .exe)"
    log="$BUILD/tests/$name.log"
    # Tests that check Linux platform behaviour (POSIX error texts, what the
    # Linux conversion engine gives where this Wine's MLang cannot convert).
    excluded="$(sed -n "s/^$name \([^ #]*\).*/\1/p" "$ROOT/tests/windows/linux_only_tests.txt" | paste -sd:)"
    if (cd "$BUILD/tests" && timeout 600 wine "$exe" ${excluded:+--gtest_filter=-$excluded} >"$log" 2>&1); then
        pass "$name: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
    else
        fail "$name (see $log):"
        grep -E '^\[  FAILED  \]|Failure' "$log" | head -20
    fi
    grep -E '^\[ NOTE' "$log" | sort -u
done
for suite in $(sed -n 's/^set(WINDOWS_SUITES \(.*\))$/\1/p' "$ROOT/tests/windows/CMakeLists.txt") win32_backends type_library control; do
    [ -e "$BUILD/tests/test_$suite.exe" ] || fail "test_$suite.exe was not built"
done

DLL="$BUILD/OrvalexXml.dll"
if [ ! -e "$DLL" ]; then
    fail "OrvalexXml.dll was not built: its export, registration and script tests did not run"
else
    # Exactly the four entry points, and only system DLLs imported.
    exports="$(i686-w64-mingw32-objdump -p "$DLL" |
               sed -n 's/^\s*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' | sort | tr '\n' ' ')"
    if [ "$exports" = "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ]; then
        pass "exports: $exports"
    else
        fail "exports: $exports"
    fi
    imports="$(i686-w64-mingw32-objdump -p "$DLL" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
    foreign=""
    for dll in $imports; do
        case "$dll" in
            kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|ole32.dll|oleaut32.dll|wininet.dll|\
            msvcrt.dll|ws2_32.dll|shell32.dll|shlwapi.dll|api-ms-win-*) ;;
            *) foreign="$foreign $dll" ;;
        esac
    done
    if [ -z "$foreign" ]; then pass "imports: $imports"; else fail "imports not of the system:$foreign"; fi

    if wine regsvr32 /s "$DLL" >/dev/null 2>&1; then pass "regsvr32"; else fail "regsvr32"; fi
    for script in "$ROOT"/tests/windows/scripts/*.vbs "$ROOT"/tests/windows/scripts/*.js; do
        [ -e "$script" ] || continue
        name="$(basename "$script")"
        # cscript exits 0 even on a script error: the last line must be the sentinel.
        output="$(cd "$ROOT/tests/windows/scripts" && timeout 120 wine cscript //nologo "$name" 2>&1 | tr -d '\r')"
        if [ "$(printf '%s\n' "$output" | tail -1)" = "ALL CHECKS PASSED" ]; then
            checks="$(printf '%s\n' "$output" | sed -n 's/^\([0-9]* checks\), 0 failed$/\1/p')"
            pass "$name${checks:+: $checks}"
        else
            fail "$name:"
            printf '%s\n' "$output" | tail -20
        fi
        # What a script could not check on this Wine, and what it checked instead.
        printf '%s\n' "$output" | grep '^NOTE' | sort -u
    done
    # --- The documentation's Windows examples (examples/vbscript, examples/jscript,
    # examples/cpp-windows): each must print exactly what its page says it prints.
    for example in "$ROOT"/examples/vbscript/*.vbs "$ROOT"/examples/jscript/*.js; do
        [ -e "$example" ] || continue
        rel="examples/$(basename "$(dirname "$example")")/$(basename "$example")"
        if (cd "$(dirname "$example")" &&
            python3 "$ROOT/scripts/docs/snippets.py" check-example "$ROOT/docs" "$rel" -- \
                timeout 120 wine cscript //nologo "$(basename "$example")" "Z:$ROOT/examples/data"); then
            pass "$rel prints what its page says"
        else
            fail "$rel"
        fi
    done
    hello="$BUILD/docs-hello.exe"
    if i686-w64-mingw32-g++ -std=c++17 -static -I"$ROOT/include" "$ROOT/examples/cpp-windows/hello.cpp" \
           -o "$hello" -lole32 -loleaut32 -luuid &&
       python3 "$ROOT/scripts/docs/snippets.py" check-example "$ROOT/docs" examples/cpp-windows/hello.cpp -- \
           timeout 120 wine "$hello"; then
        pass "examples/cpp-windows/hello.cpp prints what its page says"
    else
        fail "examples/cpp-windows/hello.cpp"
    fi
    # --- end of the documentation's examples

    client() {  # client PHASE: the C++ client's tests of that phase
        local log="$BUILD/tests/com_client.$1.log"
        if [ ! -e "$BUILD/tests/com_client.exe" ]; then
            fail "com_client.exe was not built"
        elif (cd "$BUILD/tests" && timeout 120 wine com_client.exe --gtest_filter="$1.*" >"$log" 2>&1); then
            pass "com_client $1: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
        else
            fail "com_client $1 (see $log):"
            grep -E '^\[  FAILED  \]|Failure' "$log" | head -20
        fi
        [ -e "$log" ] && grep -E '^\[ NOTE' "$log" | sort -u
    }
    client Registered

    # Stored texts across the builds: what the Linux build's oxml stores
    # (put-binary --zip --encrypt, compress, encrypt) the Windows build reads,
    # and what the Windows build stores oxml reads.
    if [ -x "$OXML" ]; then
        dir="$BUILD/interop"
        rm -rf "$dir" && mkdir -p "$dir"
        printf '<doc><bin/><zipped>compressed text from Linux</zipped><secret>encrypted text from Linux</secret></doc>' >"$dir/linux.xml"
        python3 -c "import sys; open(sys.argv[1], 'wb').write('interop payload \u00e9'.encode('utf-16-le'))" "$dir/data.bin"
        printf 'pass word\n' >"$dir/password.txt"
        (cd "$dir" &&
            "$OXML" put-binary linux.xml --tag bin --in data.bin --zip --encrypt --password-file password.txt >step1.xml &&
            "$OXML" compress step1.xml --tag zipped >step2.xml &&
            "$OXML" encrypt step2.xml --tag secret --password-file password.txt >from_linux.xml) 2>"$dir/oxml.log"
        output="$(cd "$ROOT/tests/windows/interop" && timeout 120 wine cscript //nologo stored_texts.js \
                  "Z:$dir/from_linux.xml" "Z:$dir/from_windows.xml" 2>&1 | tr -d '\r')"
        if [ "$(printf '%s\n' "$output" | tail -1)" = "ALL CHECKS PASSED" ]; then
            pass "the Windows build reads what oxml on Linux stored"
        else
            fail "the Windows build reads what oxml on Linux stored:"
            printf '%s\n' "$output" | tail -20
            cat "$dir/oxml.log"
        fi
        if (cd "$dir" &&
            "$OXML" get-binary from_windows.xml --tag bin --out back.bin --unzip --decrypt --password-file password.txt &&
            cmp -s back.bin data.bin &&
            "$OXML" decompress from_windows.xml --tag zipped | grep -q '<zipped>compressed text from Windows</zipped>' &&
            "$OXML" decrypt from_windows.xml --tag secret --password-file password.txt |
                grep -q '<secret>encrypted text from Windows</secret>') 2>>"$dir/oxml.log"; then
            pass "oxml on Linux reads what the Windows build stored"
        else
            fail "oxml on Linux reads what the Windows build stored (see $dir)"
        fi
    else
        fail "oxml was not built for Linux: the stored texts were not checked across the builds"
    fi
    if wine regsvr32 /s /u "$DLL" >/dev/null 2>&1; then pass "regsvr32 /u"; else fail "regsvr32 /u"; fi
    client Unregistered
fi

echo "Windows stage took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
