#!/usr/bin/env bash
# Builds OrvalexXml-3.0.0.msi from the 32-bit and the 64-bit OrvalexXml.dll
# with wixl (Debian's wixl package) from OrvalexXml.wxs:
#   bash installer/build_msi.sh X86_DLL X64_DLL [OUTPUT.msi [SOURCE.wxs]]
# SOURCE.wxs (by default OrvalexXml.wxs beside this script) names another
# package source, such as a copy with another version.
# The package is a 64-bit one (wixl -a x64): it holds both DLLs and needs a
# 64-bit Windows.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    echo "usage: $0 X86_DLL X64_DLL [OUTPUT.msi [SOURCE.wxs]]" >&2
    exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
x86="$(realpath "$1")"
x64="$(realpath "$2")"
output="$(realpath -m "${3:-OrvalexXml-3.0.0.msi}")"
source="$(realpath "${4:-$here/OrvalexXml.wxs}")"
# machine DLL: the machine field of a PE file's header (14c i386, 8664 x86-64).
machine() {
    local offset
    offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}
check() {  # check DLL MACHINE WHAT
    [ -f "$1" ] || { echo "$0: no such file: $1" >&2; exit 1; }
    [ "$(machine "$1")" = "$2" ] || { echo "$0: $1 is not the $3 DLL" >&2; exit 1; }
}
check "$x86" 014c 32-bit
check "$x64" 8664 64-bit
# The Interface keys of the type library, from the IDL it is compiled from.
generated="$(mktemp -d)"
trap 'rm -rf "$generated"' EXIT
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Include xmlns="http://schemas.microsoft.com/wix/2006/wi">'
    awk -f "$here/idl_interfaces.awk" "$here/../src/com/orvalex_xml.idl"
    echo '</Include>'
} >"$generated/interfaces.wxi"
# wixl takes a File's Source relative to the current folder, never absolute.
cd /
wixl -a x64 -I "$generated" -D X86Dll="${x86#/}" -D X64Dll="${x64#/}" -o "$output" "$source"
