#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every option that zunt-site --help lists is described in its manual page
# (an option heading of its own), and the page describes no option that
# --help does not list.
# Usage: man_options_test.sh ZUNT_SITE MANUAL_PAGE
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
site=$1 page=$2
help=$("$site" --help) || fail "zunt-site --help ends with status $?"
listed=$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[ -n "$listed" ] || fail "zunt-site --help lists no option"
# Headings: the line after .TP, its first word the option in roff (\-\-name).
described=$(awk 'prev == ".TP" { print } { prev = $0 }' "$page" |
    sed -n 's/^\.B[IR]* \(\\-\\-[a-z][a-z\\-]*\).*/\1/p' | sed 's/\\-/-/g' | sort -u)
missing=$(comm -23 <(echo "$listed") <(echo "$described"))
extra=$(comm -13 <(echo "$listed") <(echo "$described"))
[ -z "$missing" ] || fail "the manual page does not describe:" $missing
[ -z "$extra" ] || fail "the manual page describes options --help does not list:" $extra
echo "the manual page describes the $(wc -l <<<"$listed") options of --help"
