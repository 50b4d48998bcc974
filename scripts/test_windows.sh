#!/usr/bin/env bash
# Builds the Windows component with MinGW-w64 twice, as the 32-bit (x86, i686)
# and the 64-bit (x64, x86_64) OrvalexXml.dll, packs both into
# OrvalexXml-3.0.0.msi with wixl, and tests them under Wine in a fresh 64-bit
# prefix, where 32-bit programs run through WOW64:
#   - the cross-compiled GoogleTest suites of both builds (x64 under wine64,
#     x86 under wine);
#   - each DLL's file format, its exports and imports;
#   - regsvr32 of both: the 64-bit DLL in the native registry view, the
#     32-bit one in the WOW64 view, one type library with win32 and win64;
#     a DLL given to the regsvr32 of the other bitness lands in its own view;
#   - every VBScript and JScript test under both cscripts (system32 is the
#     64-bit host, syswow64 the 32-bit one); each run must print its sentinel
#     line, Wine's loader must report that the host loaded the DLL of its own
#     bitness, and both hosts must print the same;
#   - the C++ client of both builds; the stored texts of the binary,
#     compression and encryption members across Linux's oxml and both builds;
#     unregistration of one bitness and then of the other;
#   - the MSI in another fresh prefix: install, both hosts, the registry it
#     writes against what regsvr32 writes, uninstall (files and registry as
#     before), reinstall into a path with spaces and non-ASCII letters,
#     uninstall after the files were deleted by hand, and an upgrade to a
#     later version with the same upgrade code.
# Closes with "N passed, N failed"; exits non-zero when anything failed.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# Every check runs and is counted, whatever failed before it.
set +e

started=$SECONDS
WINDOWS_PACKAGES=(wine wine32:i386 wine64 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
                  mingw-w64-tools libwine-dev libz-mingw-w64-dev googletest cmake ninja-build
                  wixl msitools)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update
fi
ensure_packages "${WINDOWS_PACKAGES[@]}" "${BUILD_PACKAGES[@]}"

BUILD="$ROOT/build/windows"
ARCHES=(x86 x64)
MSI="$BUILD/OrvalexXml-3.0.0.msi"
# Folders of script tests that both cscripts run: every .vbs and .js file in
# them (not below) is a test whose last line of output must be the sentinel
# "ALL CHECKS PASSED". Add a folder here to have its scripts run.
SCRIPT_TEST_DIRS=("$ROOT/tests/windows/scripts")

toolchain() { case "$1" in x86) echo "$ROOT/cmake/mingw-i686.cmake" ;; x64) echo "$ROOT/cmake/mingw-x86_64.cmake" ;; esac; }
objdump_of() { case "$1" in x86) echo i686-w64-mingw32-objdump ;; x64) echo x86_64-w64-mingw32-objdump ;; esac; }
# Debian's wine wrapper starts the 32-bit loader, which runs even
# system32\cscript.exe as the 32-bit one: 64-bit programs need wine64.
loader() { case "$1" in x86) echo wine ;; x64) echo /usr/lib/wine/wine64 ;; esac; }
system_dir() { case "$1" in x86) echo 'C:\windows\syswow64' ;; x64) echo 'C:\windows\system32' ;; esac; }
view() { case "$1" in x86) echo /reg:32 ;; x64) echo /reg:64 ;; esac; }
run() { local arch="$1"; shift; "$(loader "$arch")" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

# The two cross builds and the Linux build's oxml (for the stored texts across
# the builds), side by side, sharing the machine's cores.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
jobs=$(((jobs + 1) / 2))
mkdir -p "$BUILD"
build_windows() {  # build_windows ARCH
    cmake -S "$ROOT/cmake/windows" -B "$BUILD/$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$1")" -DORVALEX_WERROR="${ORVALEX_WERROR:-OFF}" \
          >"$BUILD/$1.configure.log" 2>&1 &&
        cmake --build "$BUILD/$1" -j "$jobs" -- -k 0 >"$BUILD/$1.build.log" 2>&1
}
OXML="$BUILD/linux/tools/oxml/oxml"
build_oxml() {
    cmake -S "$ROOT" -B "$BUILD/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVALEX_TESTS=OFF >/dev/null &&
        cmake --build "$BUILD/linux" -j "$jobs" --target oxml >"$BUILD/linux-build.log" 2>&1 || rm -f "$OXML"
}
build_windows x86 &
x86_build=$!
build_windows x64 &
x64_build=$!
build_oxml
for arch in "${ARCHES[@]}"; do
    pid="${arch}_build"
    if wait "${!pid}"; then
        pass "$arch cross build"
    else
        fail "$arch cross build (see $BUILD/$arch.build.log):"
        grep -E "error|FAILED:" "$BUILD/$arch.configure.log" "$BUILD/$arch.build.log" | head -20
    fi
done

# The public header stands on its own, in C++ and in C, as a client's first include.
for arch in "${ARCHES[@]}"; do
    triple=i686-w64-mingw32
    [ "$arch" = x64 ] && triple=x86_64-w64-mingw32
    if echo '#include <OrvalexXml.h>' | "$triple-g++" -x c++ -fsyntax-only -I"$ROOT/include" - &&
        echo '#include <OrvalexXml.h>' | "$triple-gcc" -x c -std=c11 -fsyntax-only -I"$ROOT/include" -; then
        pass "$arch OrvalexXml.h compiles as the first include, in C++ and C"
    else
        fail "$arch OrvalexXml.h does not compile as the first include"
    fi
done

# The MSI, from the two DLLs.
rm -f "$MSI"
if [ -e "$BUILD/x86/OrvalexXml.dll" ] && [ -e "$BUILD/x64/OrvalexXml.dll" ]; then
    if bash "$ROOT/installer/build_msi.sh" "$BUILD/x86/OrvalexXml.dll" "$BUILD/x64/OrvalexXml.dll" "$MSI" \
            >"$BUILD/msi.log" 2>&1; then
        pass "wixl: $(basename "$MSI")"
    else
        fail "wixl (see $BUILD/msi.log):"
        tail -20 "$BUILD/msi.log"
    fi
fi

export WINEARCH=win64 WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
fresh_prefix() {  # fresh_prefix DIR: a new 64-bit prefix, made the current one
    wineserver -k >/dev/null 2>&1
    export WINEPREFIX="$1"
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    # Each cscript registers its own type library when it first starts: that
    # happens here, before any snapshot of the registry.
    printf 'WScript.Echo("ready");\n' >"$BUILD/ready.js"
    local arch
    for arch in "${ARCHES[@]}"; do
        run "$arch" "$(system_dir "$arch")\\cscript.exe" //nologo "$(windows_path "$BUILD/ready.js")" >/dev/null 2>&1
    done
    wineserver -w
}
# registry_snapshot FILE: the prefix's registry as text, once the server has
# written it out, without the times Wine stamps on keys, and without the
# value Wine itself rewrites whenever a program starts.
registry_snapshot() {
    wineserver -w
    sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^"DriverDateData"=/d' \
        "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" >"$1"
}
# registry_left BEFORE DURING AFTER: the keys and values that appeared between
# the snapshots BEFORE and DURING and are still there in AFTER; empty keys of
# Windows Installer's own books (which stay, as on Windows) left out.
registry_left() {
    python3 - "$@" <<'PY'
import sys
def entries(path):
    found, key = set(), None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("["):
            key = line
            found.add((key, ""))
        elif key and line and not line.startswith("#"):
            found.add((key, line))
    return found
before, during, after = (entries(p) for p in sys.argv[1:4])
books = ("[Software\\\\Classes\\\\Installer\\\\",
         "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\")
left = (during - before) & after
for key, value in sorted(left):
    if not value and key.startswith(books) and not any(k == key and v for k, v in after):
        continue
    print(key + (" " + value if value else ""))
PY
}
fresh_prefix "$BUILD/wine-prefix"

# The GoogleTest suites, each a program of its own.
for arch in "${ARCHES[@]}"; do
    for exe in "$BUILD/$arch"/tests/test_*.exe; do
        [ -e "$exe" ] || continue
        name="$(basename "$exe" .exe)"
        log="$BUILD/$arch/tests/$name.log"
        # Tests that check Linux platform behaviour (POSIX error texts, what the
        # Linux conversion engine gives where this Wine's MLang cannot convert).
        excluded="$(sed -n "s/^$name \([^ #]*\).*/\1/p" "$ROOT/tests/windows/linux_only_tests.txt" | paste -sd:)"
        (cd "$BUILD/$arch/tests" && timeout 600 "$(loader "$arch")" "$exe" ${excluded:+--gtest_filter=-$excluded} >"$log" 2>&1)
        status=$?
        if [ "$status" -eq 0 ]; then
            pass "$arch $name: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
        else
            fail "$arch $name (exit $status, see $log):"
            grep -E '^\[  FAILED  \]|Failure' "$log" | head -20
        fi
        grep -E '^\[ NOTE' "$log" | sort -u
    done
    for suite in $(sed -n 's/^set(WINDOWS_SUITES \(.*\))$/\1/p' "$ROOT/tests/windows/CMakeLists.txt") win32_backends type_library control; do
        [ -e "$BUILD/$arch/tests/test_$suite.exe" ] || fail "$arch test_$suite.exe was not built"
    done
done

missing_dll=""
for arch in "${ARCHES[@]}"; do
    dll="$BUILD/$arch/OrvalexXml.dll"
    if [ ! -e "$dll" ]; then
        missing_dll="$missing_dll $arch"
        continue
    fi
    # The file format of the bitness, exactly the four entry points, and only
    # system DLLs imported.
    format="$("$(objdump_of "$arch")" -f "$dll" | sed -n 's/.*file format \(.*\)$/\1/p')"
    expected_format="$([ "$arch" = x64 ] && echo pei-x86-64 || echo pei-i386)"
    if [ "$format" = "$expected_format" ]; then pass "$arch file format: $format"; else fail "$arch file format: $format"; fi
    exports="$("$(objdump_of "$arch")" -p "$dll" |
               sed -n 's/^\s*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_@]*\)$/\1/p' | sort | tr '\n' ' ')"
    if [ "$exports" = "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ]; then
        pass "$arch exports: $exports"
    else
        fail "$arch exports: $exports"
    fi
    imports="$("$(objdump_of "$arch")" -p "$dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
    foreign=""
    for import in $imports; do
        case "$import" in
            kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|ole32.dll|oleaut32.dll|wininet.dll|\
            msvcrt.dll|ws2_32.dll|shell32.dll|shlwapi.dll|api-ms-win-*) ;;
            *) foreign="$foreign $import" ;;
        esac
    done
    if [ -z "$foreign" ]; then pass "$arch imports: $imports"; else fail "$arch imports not of the system:$foreign"; fi
done
[ -z "$missing_dll" ] || fail "OrvalexXml.dll was not built for:$missing_dll (its registration, script and installer tests did not run)"

NODE_CLSID='{5C7B8860-236F-4BEA-B3D9-859189F4A66E}'
LIBID='{56C5B577-AEB7-488D-9C38-3F2D03D520CB}'
# registry_value ARCH KEY [NAME]: a value as a program of that bitness reads it
# (empty when missing).
registry_value() {
    local args=(/ve)
    [ -n "${3:-}" ] && args=(/v "$3")
    # reg writes in the console's code page, 437 here.
    /usr/lib/wine/wine64 reg query "$2" "${args[@]}" "$(view "$1")" 2>/dev/null | tr -d '\r' |
        iconv -f CP437 -t UTF-8 | sed -n 's/^    .*    REG_[A-Z_]*    \(.*\)$/\1/p' | head -1
}
registry_key_exists() {  # registry_key_exists ARCH KEY
    /usr/lib/wine/wine64 reg query "$2" "$(view "$1")" >/dev/null 2>&1
}

# check_registered_views X86_PATH X64_PATH WHAT: each view's classes name the
# DLL of its bitness, and the one type library names both.
check_registered_views() {
    local arch expected server typelib ok=1 found=""
    for arch in "${ARCHES[@]}"; do
        expected="$1"
        [ "$arch" = x64 ] && expected="$2"
        server="$(registry_value "$arch" "HKCR\\CLSID\\$NODE_CLSID\\InprocServer32")"
        typelib="$(registry_value "$arch" "HKCR\\TypeLib\\$LIBID\\1.0\\409\\$([ "$arch" = x64 ] && echo win64 || echo win32)")"
        found="$found $arch: $server;"
        [ "$server" = "$expected" ] && [ "$typelib" = "$expected" ] || ok=0
    done
    if [ "$ok" = 1 ]; then pass "$3:$found type library win32 and win64"; else fail "$3:$found (expected $1 and $2)"; fi
}

# run_script ARCH DIR SCRIPT [ARGS...]: runs a script under the host of that
# bitness; sets script_output (its output) and script_loaded (the
# OrvalexXml.dll files Wine's loader reports having loaded).
run_script() {
    local arch="$1" dir="$2" script="$3"
    shift 3
    local trace
    trace="$(mktemp)"
    script_output="$(cd "$dir" && WINEDEBUG=-all,+loaddll timeout 300 "$(loader "$arch")" \
                     "$(system_dir "$arch")\\cscript.exe" //nologo "$script" "$@" 2>"$trace" | tr -d '\r')"
    # The trace writes a backslash as \\ and a letter outside ASCII as \XXXX.
    script_loaded="$(sed -n 's/.*Loaded L"\([^"]*[\\/]OrvalexXml\.dll\)".*/\1/Ip' "$trace" | sort -u |
                     python3 -c 'import re, sys
for line in sys.stdin:
    print(re.sub(r"\\(\\|[0-9a-f]{4})", lambda m: "\\" if m.group(1) == "\\" else chr(int(m.group(1), 16)), line.rstrip("\n")))' |
                     paste -sd' ')"
    rm -f "$trace"
}
# script_test ARCH DIR SCRIPT EXPECTED_DLL [ARGS...]: a script test, which must
# end with the sentinel, under a host that loaded the DLL it was meant to.
script_test() {
    local arch="$1" dir="$2" script="$3" expected="$4"
    shift 4
    run_script "$arch" "$dir" "$script" "$@"
    local checks
    checks="$(printf '%s\n' "$script_output" | sed -n 's/^\([0-9]* checks\), 0 failed$/\1/p')"
    if [ "$(printf '%s\n' "$script_output" | tail -1)" != "ALL CHECKS PASSED" ]; then
        fail "$arch $script:"
        printf '%s\n' "$script_output" | tail -20
    elif [ "$script_loaded" != "$expected" ]; then
        fail "$arch $script: the host loaded [$script_loaded], expected [$expected]"
    else
        pass "$arch $script${checks:+: $checks}; loaded $script_loaded"
    fi
}

# run_script_tests X86_DLL X64_DLL: every script test under both hosts, and
# the same output from both.
run_script_tests() {
    local dir script name arch x86_output
    for dir in "${SCRIPT_TEST_DIRS[@]}"; do
        for script in "$dir"/*.vbs "$dir"/*.js; do
            [ -e "$script" ] || continue
            name="$(basename "$script")"
            for arch in "${ARCHES[@]}"; do
                script_test "$arch" "$dir" "$name" "$([ "$arch" = x64 ] && echo "$2" || echo "$1")"
                # What a script could not check on this Wine, and what it checked instead.
                [ "$arch" = x64 ] || printf '%s\n' "$script_output" | grep '^NOTE' | sort -u
                if [ "$arch" = x86 ]; then
                    x86_output="$script_output"
                elif [ "$script_output" != "$x86_output" ]; then
                    fail "$name prints differently under the 64-bit and the 32-bit host:"
                    diff <(printf '%s\n' "$x86_output") <(printf '%s\n' "$script_output") | head -20
                fi
            done
        done
    done
}

client() {  # client ARCH PHASE: the C++ client's tests of that phase
    local log="$BUILD/$1/tests/com_client.$2.log"
    if [ ! -e "$BUILD/$1/tests/com_client.exe" ]; then
        fail "$1 com_client.exe was not built"
    elif (cd "$BUILD/$1/tests" && timeout 120 "$(loader "$1")" com_client.exe --gtest_filter="$2.*" >"$log" 2>&1); then
        pass "$1 com_client $2: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
    else
        fail "$1 com_client $2 (see $log):"
        grep -E '^\[  FAILED  \]|Failure' "$log" | head -20
    fi
    [ -e "$log" ] && grep -E '^\[ NOTE' "$log" | sort -u
}

if [ -z "$missing_dll" ]; then
    X86_DLL="$(windows_path "$BUILD/x86/OrvalexXml.dll")"
    X64_DLL="$(windows_path "$BUILD/x64/OrvalexXml.dll")"

    # A DLL given to the regsvr32 of the other bitness: that regsvr32 hands it
    # to the one of the DLL's bitness (as on Windows), so it lands in its own
    # view and never in the other one.
    registry_snapshot "$BUILD/registry.before"
    for arch in "${ARCHES[@]}"; do
        other="$([ "$arch" = x64 ] && echo x86 || echo x64)"
        dll="$([ "$arch" = x64 ] && echo "$X64_DLL" || echo "$X86_DLL")"
        output="$(run "$other" regsvr32 "$dll" 2>&1 | tr -d '\r')"
        server="$(registry_value "$arch" "HKCR\\CLSID\\$NODE_CLSID\\InprocServer32")"
        elsewhere="$(registry_value "$other" "HKCR\\CLSID\\$NODE_CLSID\\InprocServer32")"
        if [ "$server" = "$dll" ] && [ -z "$elsewhere" ]; then
            pass "the $arch DLL through the $other regsvr32 lands in the $arch view only ($output)"
        else
            fail "the $arch DLL through the $other regsvr32: $arch view [$server], $other view [$elsewhere] ($output)"
        fi
        run "$arch" regsvr32 /s /u "$dll" >/dev/null 2>&1
    done

    # Registration, each DLL by the regsvr32 of its bitness.
    for arch in "${ARCHES[@]}"; do
        dll="$([ "$arch" = x64 ] && echo "$X64_DLL" || echo "$X86_DLL")"
        if run "$arch" regsvr32 /s "$dll" >/dev/null 2>&1; then pass "$arch regsvr32"; else fail "$arch regsvr32"; fi
    done
    check_registered_views "$X86_DLL" "$X64_DLL" "regsvr32 of both"
    registry_snapshot "$BUILD/registry.regsvr32"

    run_script_tests "$X86_DLL" "$X64_DLL"

    # --- The documentation's Windows examples (examples/vbscript, examples/jscript,
    # examples/cpp-windows): each must print exactly what its page says it
    # prints, under the host of either bitness, which must load its own DLL.
    for example in "$ROOT"/examples/vbscript/*.vbs "$ROOT"/examples/jscript/*.js; do
        [ -e "$example" ] || continue
        rel="examples/$(basename "$(dirname "$example")")/$(basename "$example")"
        for arch in "${ARCHES[@]}"; do
            trace="$BUILD/example.trace"
            expected="$([ "$arch" = x64 ] && echo "$X64_DLL" || echo "$X86_DLL")"
            if (cd "$(dirname "$example")" &&
                TRACE="$trace" python3 "$ROOT/scripts/docs/snippets.py" check-example "$ROOT/docs" "$rel" -- \
                    sh -c 'WINEDEBUG=-all,+loaddll exec "$@" 2>"$TRACE"' sh \
                    timeout 120 "$(loader "$arch")" "$(system_dir "$arch")\\cscript.exe" //nologo \
                    "$(basename "$example")" "Z:$ROOT/examples/data") &&
                grep -qF "Loaded L\"${expected//\\/\\\\}\"" "$trace"; then
                pass "$arch $rel prints what its page says"
            else
                fail "$arch $rel"
            fi
        done
    done
    for arch in "${ARCHES[@]}"; do
        hello="$BUILD/$arch/docs-hello.exe"
        compiler="$([ "$arch" = x64 ] && echo x86_64-w64-mingw32-g++ || echo i686-w64-mingw32-g++)"
        if "$compiler" -std=c++17 -static -I"$ROOT/include" "$ROOT/examples/cpp-windows/hello.cpp" \
               -o "$hello" -lole32 -loleaut32 -luuid &&
           python3 "$ROOT/scripts/docs/snippets.py" check-example "$ROOT/docs" examples/cpp-windows/hello.cpp -- \
               timeout 120 "$(loader "$arch")" "$hello"; then
            pass "$arch examples/cpp-windows/hello.cpp prints what its page says"
        else
            fail "$arch examples/cpp-windows/hello.cpp"
        fi
    done
    # --- end of the documentation's examples
    for arch in "${ARCHES[@]}"; do client "$arch" Registered; done

    # Stored texts across the builds: what the Linux build's oxml stores
    # (put-binary --zip --encrypt, compress, encrypt) each Windows build reads,
    # and what each Windows build stores oxml and the other bitness read.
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
        for arch in "${ARCHES[@]}"; do
            other="$([ "$arch" = x64 ] && echo x86 || echo x64)"
            run_script "$arch" "$ROOT/tests/windows/interop" stored_texts.js \
                "$(windows_path "$dir/from_linux.xml")" Linux "$(windows_path "$dir/from_$arch.xml")" "Windows $arch"
            if [ "$(printf '%s\n' "$script_output" | tail -1)" = "ALL CHECKS PASSED" ]; then
                pass "the $arch build reads what oxml on Linux stored"
            else
                fail "the $arch build reads what oxml on Linux stored:"
                printf '%s\n' "$script_output" | tail -20
                cat "$dir/oxml.log"
            fi
            if (cd "$dir" &&
                "$OXML" get-binary "from_$arch.xml" --tag bin --out "back_$arch.bin" --unzip --decrypt --password-file password.txt &&
                cmp -s "back_$arch.bin" data.bin &&
                "$OXML" decompress "from_$arch.xml" --tag zipped | grep -q "<zipped>compressed text from Windows $arch</zipped>" &&
                "$OXML" decrypt "from_$arch.xml" --tag secret --password-file password.txt |
                    grep -q "<secret>encrypted text from Windows $arch</secret>") 2>>"$dir/oxml.log"; then
                pass "oxml on Linux reads what the $arch build stored"
            else
                fail "oxml on Linux reads what the $arch build stored (see $dir)"
            fi
        done
        for arch in "${ARCHES[@]}"; do
            other="$([ "$arch" = x64 ] && echo x86 || echo x64)"
            run_script "$arch" "$ROOT/tests/windows/interop" stored_texts.js \
                "$(windows_path "$dir/from_$other.xml")" "Windows $other" "$(windows_path "$dir/again_$arch.xml")" "Windows $arch"
            if [ "$(printf '%s\n' "$script_output" | tail -1)" = "ALL CHECKS PASSED" ]; then
                pass "the $arch build reads what the $other build stored"
            else
                fail "the $arch build reads what the $other build stored:"
                printf '%s\n' "$script_output" | tail -20
            fi
        done
    else
        fail "oxml was not built for Linux: the stored texts were not checked across the builds"
    fi

    # Unregistering the 32-bit DLL leaves the 64-bit classes and the win64 type
    # library in place (the ProgIDs, which both views share, go with it); then
    # the 64-bit one leaves the registry as before registration, but for the
    # "registered_dll" record.
    if run x86 regsvr32 /s /u "$X86_DLL" >/dev/null 2>&1; then pass "x86 regsvr32 /u"; else fail "x86 regsvr32 /u"; fi
    if [ "$(registry_value x64 "HKCR\\CLSID\\$NODE_CLSID\\InprocServer32")" = "$X64_DLL" ] &&
        [ "$(registry_value x64 "HKCR\\TypeLib\\$LIBID\\1.0\\409\\win64")" = "$X64_DLL" ] &&
        ! registry_key_exists x86 "HKCR\\CLSID\\$NODE_CLSID" &&
        ! registry_key_exists x86 "HKCR\\TypeLib\\$LIBID\\1.0\\409\\win32"; then
        pass "after x86 regsvr32 /u the x64 registration stays"
    else
        fail "after x86 regsvr32 /u the x64 registration does not stay as it was"
    fi
    if run x64 regsvr32 /s /u "$X64_DLL" >/dev/null 2>&1; then pass "x64 regsvr32 /u"; else fail "x64 regsvr32 /u"; fi
    registry_snapshot "$BUILD/registry.after"
    left="$(registry_left "$BUILD/registry.before" "$BUILD/registry.regsvr32" "$BUILD/registry.after" |
            grep -v '^\[Software\\\\\(Wow6432Node\\\\\)\?Orvalex Software, Inc\.\\\\OrvalexXml\.OrvalexXml\]')"
    if [ -z "$left" ]; then pass "unregistration leaves the keys as before"; else fail "unregistration leaves these keys changed:"; printf '%s\n' "$left" | head -20; fi
    for arch in "${ARCHES[@]}"; do client "$arch" Unregistered; done
fi

# The installer, in a fresh prefix.
if [ -e "$MSI" ]; then
    MSI_WIN="$(windows_path "$MSI")"
    fresh_prefix "$BUILD/wine-prefix-msi"
    registry_snapshot "$BUILD/registry.msi-before"
    # The files under C:, but for the empty folder where Windows Installer
    # keeps its books.
    installed_files() { find . -path ./windows/Installer -empty -prune -o -print | sort; }
    files_before="$(cd "$WINEPREFIX/drive_c" && installed_files)"
    # uninstall_key MSI: the package's entry in Add/Remove Programs.
    uninstall_key() {
        printf 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s' \
            "$(msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')"
    }
    # msi_install_test DIR_ON_C WHAT [MSI VERSION]: installs the package (by
    # default this one, 3.0.0) into C:\DIR_ON_C (the default folder when it is
    # "Program Files\OrvalexXml") and checks the files, the registry views, the
    # Add/Remove Programs entry and both hosts.
    installed_snapshots=()
    msi_install_test() {
        local folder="C:\\$1" unix="$WINEPREFIX/drive_c/${1//\\//}" args=() msi="${3:-$MSI}" expected="${4:-3.0.0}"
        [ "$1" = 'Program Files\OrvalexXml' ] || args=("INSTALLDIR=$folder\\")
        if run x64 msiexec /i "$(windows_path "$msi")" /qn "${args[@]}" >>"$BUILD/msiexec.log" 2>&1; then
            pass "msiexec /i ($2)"
        else
            fail "msiexec /i ($2): exit $?"
        fi
        if [ -f "$unix/x86/OrvalexXml.dll" ] && [ -f "$unix/x64/OrvalexXml.dll" ] &&
            cmp -s "$unix/x64/OrvalexXml.dll" "$BUILD/x64/OrvalexXml.dll" &&
            cmp -s "$unix/x86/OrvalexXml.dll" "$BUILD/x86/OrvalexXml.dll"; then
            pass "the two DLLs in $folder\\x86 and \\x64"
        else
            fail "the two DLLs are not in $folder\\x86 and \\x64"
        fi
        check_registered_views "$folder\\x86\\OrvalexXml.dll" "$folder\\x64\\OrvalexXml.dll" "the installer's registration ($2)"
        local product version name location
        product="$(uninstall_key "$msi")"
        version="$(registry_value x64 "$product" DisplayVersion)"
        name="$(registry_value x64 "$product" DisplayName)"
        location="$(registry_value x64 "$product" InstallLocation)"
        if [ "$version" = "$expected" ] && [ "$name" = OrvalexXml ] && [ "$location" = "$folder\\" ]; then
            pass "Add/Remove Programs: $name $version in $location"
        else
            fail "Add/Remove Programs: [$product] [$name] [$version] [$location]"
        fi
        local arch
        for arch in "${ARCHES[@]}"; do
            script_test "$arch" "$ROOT/tests/windows/installer" installed.js "$folder\\$arch\\OrvalexXml.dll"
        done
        local snapshot="$BUILD/registry.msi-installed.${#installed_snapshots[@]}"
        registry_snapshot "$snapshot"
        installed_snapshots+=("$snapshot")
    }
    # msi_uninstall_test WHAT [MSI]: uninstalls the package; nothing that the
    # installs since the last uninstall wrote may stay.
    msi_uninstall_test() {
        if run x64 msiexec /x "$(windows_path "${2:-$MSI}")" /qn >>"$BUILD/msiexec.log" 2>&1; then pass "msiexec /x ($1)"; else fail "msiexec /x ($1)"; fi
        registry_snapshot "$BUILD/registry.msi-after"
        local left="" snapshot
        for snapshot in "${installed_snapshots[@]}"; do
            left="$left$(registry_left "$BUILD/registry.msi-before" "$snapshot" "$BUILD/registry.msi-after")"
        done
        installed_snapshots=()
        if [ -z "$left" ]; then pass "the registry after uninstall is as before install ($1)"; else fail "the registry after uninstall differs ($1):"; printf '%s\n' "$left" | head -20; fi
        left="$(diff <(printf '%s\n' "$files_before") <(cd "$WINEPREFIX/drive_c" && installed_files))"
        if [ -z "$left" ]; then pass "the files after uninstall are as before install ($1)"; else fail "the files after uninstall differ ($1):"; printf '%s\n' "$left" | head -20; fi
    }

    msi_install_test 'Program Files\OrvalexXml' "default folder"
    # What the installer writes is what regsvr32 of both DLLs writes, but for
    # the paths (and the type library's HELPDIR, a folder of either DLL).
    if [ -e "$BUILD/registry.regsvr32" ]; then
        ours() {  # ours SNAPSHOT: our keys and values, paths in a common form
            awk '/^\[/{keep = ($0 ~ /5C7B8860-236F-4BEA-B3D9-859189F4A66E|C26DD353-0EDE-4214-BC69-C58F3AAB6D6C|56C5B577-AEB7-488D-9C38-3F2D03D520CB|471CB294-CA3B-4D13-879F-C9D1D905A9B8|4BDB57DE-B1A5-4A5A-A956-B479786057A8|F2401CF2-3464-4D00-8141-A2375F786FC5|OrvalexXml\./)} keep' "$1" |
                sed -e 's/^@="[^"]*\\\\\(x86\|x64\)\\\\OrvalexXml\.dll\(, 101\)\?"$/@="DIR\\\\\1\\\\OrvalexXml.dll\2"/' \
                    -e 's/^"registered_dll"="[^"]*\\\\\(x86\|x64\)\\\\OrvalexXml\.dll"$/"registered_dll"="DIR\\\\\1\\\\OrvalexXml.dll"/' |
                awk '/HELPDIR\]$/{print; getline; print "@=HELPDIR"; next} 1'
        }
        left="$(diff <(ours "$BUILD/registry.regsvr32") <(ours "${installed_snapshots[0]}"))"
        if [ -z "$left" ]; then pass "the installer registers what regsvr32 registers"; else fail "the installer's registry differs from regsvr32's:"; printf '%s\n' "$left" | head -30; fi
    fi
    msi_uninstall_test "default folder"

    # Reinstalling works; here into a folder whose name has spaces and
    # letters outside ASCII.
    msi_install_test 'Program Files\Orvalex Xml Ünïcödé Ω' "a folder with spaces and non-ASCII letters"
    msi_uninstall_test "a folder with spaces and non-ASCII letters"

    # The files deleted by hand: uninstalling still removes the registry entries.
    msi_install_test 'Program Files\OrvalexXml' "reinstall"
    rm -rf "$WINEPREFIX/drive_c/Program Files/OrvalexXml"
    msi_uninstall_test "after the files were deleted by hand"

    # A later version with the same upgrade code replaces this one (one entry
    # in Add/Remove Programs, the new files and registration), and this one
    # then refuses to install over it.
    upgrade="$BUILD/upgrade"
    rm -rf "$upgrade" && mkdir -p "$upgrade"
    sed 's/ Version="3\.0\.0"/ Version="3.0.1"/' "$ROOT/installer/OrvalexXml.wxs" >"$upgrade/OrvalexXml.wxs"
    if bash "$ROOT/installer/build_msi.sh" "$BUILD/x86/OrvalexXml.dll" "$BUILD/x64/OrvalexXml.dll" \
            "$upgrade/OrvalexXml-3.0.1.msi" "$upgrade/OrvalexXml.wxs" >"$upgrade/wixl.log" 2>&1; then
        msi_install_test 'Program Files\OrvalexXml' "3.0.0, before the upgrade"
        msi_install_test 'Program Files\OrvalexXml' "the upgrade to 3.0.1" "$upgrade/OrvalexXml-3.0.1.msi" 3.0.1
        if registry_key_exists x64 "$(uninstall_key "$MSI")"; then
            fail "3.0.0 is still in Add/Remove Programs after the upgrade"
        else
            pass "the upgrade removed 3.0.0 from Add/Remove Programs"
        fi
        run x64 msiexec /i "$MSI_WIN" /qn >>"$BUILD/msiexec.log" 2>&1
        status=$?
        if [ "$status" -ne 0 ] && [ "$(registry_value x64 "$(uninstall_key "$upgrade/OrvalexXml-3.0.1.msi")" DisplayVersion)" = 3.0.1 ] &&
            ! registry_key_exists x64 "$(uninstall_key "$MSI")"; then
            pass "3.0.0 refuses to install over 3.0.1 (exit $status)"
        else
            fail "3.0.0 over 3.0.1: exit $status"
        fi
        msi_uninstall_test "3.0.1" "$upgrade/OrvalexXml-3.0.1.msi"
    else
        fail "wixl of the 3.0.1 package (see $upgrade/wixl.log)"
    fi
fi

echo "Windows stage took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
