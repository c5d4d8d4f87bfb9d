#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The metainfo names the home page and the screenshots only where the build
# sets their addresses, and validates either way.
# Usage: metainfo_test.sh METAINFO_TEMPLATE METAINFO_SCRIPT
set -euo pipefail
template=$1 script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# homepage | screenshots | the <url> expected | the first image expected
while IFS='|' read -r homepage screenshots url image; do
    out=$work/metainfo.xml
    cmake -DIN="$template" -DOUT="$out" -DVERSION=1.0 -DHOMEPAGE="$homepage" \
        -DSCREENSHOTS="$screenshots" -P "$script"
    appstreamcli validate --no-net "$out" >"$work/validate.log" 2>&1 ||
        { cat "$work/validate.log"; fail "'$homepage' '$screenshots' does not validate"; }
    got_url=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$out")
    got_image=$(sed -n 's|.*<image type="source"[^>]*>\(.*\)</image>.*|\1|p' "$out" | head -1)
    [ "$got_url" = "$url" ] || fail "home page '$homepage': <url> is '$got_url'"
    [ "$got_image" = "$image" ] || fail "screenshots '$screenshots': the first image is '$got_image'"
    grep -q '@' "$out" && fail "a placeholder is left: $(grep '@' "$out")"
done <<'CASES'
https://zunt.example.org/|https://zunt.example.org/screenshots|https://zunt.example.org/|https://zunt.example.org/screenshots/main-menu.png
https://zunt.example.org/?a=1&b=2|https://cdn.example.net/zunt/|https://zunt.example.org/?a=1&amp;b=2|https://cdn.example.net/zunt/main-menu.png
https://zunt.example.org/||https://zunt.example.org/|
|https://cdn.example.net/shots||https://cdn.example.net/shots/main-menu.png
|||
CASES
echo "the metainfo names what is set and validates"
