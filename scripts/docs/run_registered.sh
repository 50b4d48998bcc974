#!/usr/bin/env bash
# run_registered.sh REGSVR LIBRARY COMMAND...: runs COMMAND with the component
# registered in a registry of its own (a temporary file), as a client on a
# machine where it is installed would find it, and removes that registry after.
set -euo pipefail
regsvr="$1" library="$2"
shift 2
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export ORVALEX_REGISTRY="$dir/registry.txt"
export ORVALEX_SYSTEM_REGISTRY="$dir/no-machine-registry.txt"  # never the machine's
"$regsvr" "$library" >/dev/null
cd "$dir"
"$@"
