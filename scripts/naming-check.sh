#!/usr/bin/env bash
# Checks the naming rule (src/engine/README.md, "Names") over every translation unit of src/ and
# server/ with clang-tidy's readability-identifier-naming, using BUILD_DIR's compile_commands.json.
#   bash scripts/naming-check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: naming-check.sh BUILD_DIR}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
root=$PWD
mapfile -t files < <(sed -n 's/.*"file": "\(.*\)".*/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(src|server)/" | sort -u)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet > "$out" 2> /dev/null || status=$?
if grep -q "readability-identifier-naming" "$out"; then
  grep -E "(warning|error):" "$out" | sort -u
  echo "naming check failed"
  exit 1
fi
[[ $status -eq 0 ]] || { cat "$out"; echo "clang-tidy failed ($status)"; exit 1; }
echo "naming check: ${#files[@]} files, all names follow the rule"
