#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# licensecheck finds a licence in every source file of the tree: code,
# scripts, build files, manual pages, configuration and documents; not in
# the data (word lists, fuzz corpora, pictures) nor in the licence and
# copyright texts themselves.
# Usage: licence_test.sh SOURCE_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
src=$1
command -v licensecheck >/dev/null || { echo "SKIP: licensecheck missing (scripts/deps installs it)"; exit 77; }
cd "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files)
else
    files=$(find . -type f -not -path './.git/*' -not -path './build*' | sed 's|^\./||')
fi
sources=$(grep -Ev '^(LICENSE|\.gitignore|\.clang-format|data/|fuzz/corpus/|packaging/debian/changelog\.in$|packaging/debian/copyright-[^/]*\.in$)|\.(png|jpg|ico)$' <<<"$files")
count=$(grep -c . <<<"$sources")
[ "$count" -gt 100 ] || fail "only $count source files found in $src"
status=0
report=$(tr '\n' '\0' <<<"$sources" | xargs -0 licensecheck --check '.*' --lines 8 --) || status=$?
[ "$status" -eq 0 ] || fail "licensecheck ends with status $status"
unlicensed=$(grep -v ': \*No copyright\* MIT License$\|: MIT License$' <<<"$report" || true)
[ -z "$unlicensed" ] || fail "files without the MIT licence:
$unlicensed"
[ "$(grep -c . <<<"$report")" -eq "$count" ] || fail "licensecheck reports on $(grep -c . <<<"$report") of $count files"
echo "licensecheck finds the MIT licence in all $count source files"
