#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# piuparts on the two packages (made once by packages_made) in a Debian 12
# base: install and purge; install, remove and install again; and, from an
# earlier version of both in a repository of the test's own, install then
# upgrade to these packages, then purge. piuparts fails on a maintainer
# script that fails, a file left behind or changed, a process left running.
#
# The base is made by mmdebstrap from the apt sources this machine uses,
# with what the packages depend on already in it, once per build folder
# (<build>/piuparts-base, named for its recipe); piuparts reaches the same
# sources for anything else. Needs root, piuparts and mmdebstrap, and skips
# where any is missing or the sources cannot be reached.
# Usage: piuparts_test.sh BUILD_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
build=$(cd "$1" && pwd)

[ "$(id -u)" -eq 0 ] || skip "piuparts works in a chroot and needs root"
command -v piuparts >/dev/null || skip "piuparts missing (scripts/deps installs it)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap missing (scripts/deps installs it)"
game=$(echo "$build"/test-packages/zunt_*.deb) site=$(echo "$build"/test-packages/zunt-site_*.deb)
[ -f "$game" ] && [ -f "$site" ] || fail "no packages in $build/test-packages (the packages_made test makes them)"

work=$(mktemp -d /tmp/zunt-piuparts.XXXXXX)
[ -n "${ZUNT_KEEP_PIUPARTS:-}" ] && echo "kept in $work" || trap 'rm -rf "$work"' EXIT

# The machine's own apt sources, as files mmdebstrap pastes into the base.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eq '^(deb |Types:)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || skip "this machine has no apt sources to make the base from"

# The base: Debian 12 with what both packages depend on (the first of each
# choice, without versions). Its name is the hash of this recipe.
depends=$(for deb in "$game" "$site"; do dpkg-deb -f "$deb" Depends; done |
    tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/[[:space:]]//g' | grep . | sort -u | paste -sd, -)
key=$( (echo "$depends"; cat "${sources[@]}") | sha256sum | cut -c1-16)
cache=$build/piuparts-base
base=$cache/debian12-$key.tar.gz
if [ ! -f "$base" ]; then
    rm -rf "$cache" && mkdir -p "$cache"
    echo "making the base (once per build folder): $depends"
    start=$(date +%s)
    mmdebstrap --variant=minbase --include="$depends" bookworm "$work/base.tar.gz" "${sources[@]}" \
        >"$work/mmdebstrap.log" 2>&1 || {
        tail -40 "$work/mmdebstrap.log"
        grep -Eq 'Could not resolve|Temporary failure|Failed to fetch|Unable to connect' "$work/mmdebstrap.log" &&
            skip "the apt sources cannot be reached to make the base"
        fail "mmdebstrap failed"
    }
    mv "$work/base.tar.gz" "$base"
    echo "the base took $(($(date +%s) - start)) s"
fi

# The earlier version: the same packages as version <version>~earlier, in a
# repository piuparts's apt reads.
repo=$work/repo
mkdir -p "$repo"
for deb in "$game" "$site"; do
    tree=$work/tree
    rm -rf "$tree"
    dpkg-deb -R "$deb" "$tree"
    version=$(dpkg-deb -f "$deb" Version)
    sed -i "s/^Version: .*/Version: $version~earlier/" "$tree/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$tree" "$repo/" >/dev/null
done
(cd "$repo" && dpkg-scanpackages --multiversion . /dev/null >Packages 2>/dev/null)
[ "$(grep -c '^Package: ' "$repo/Packages")" = 2 ] || fail "the earlier repository holds: $(cat "$repo/Packages")"

# piuparts writes its own sources from a mirror: the machine's for bookworm.
mirror=$(for f in "${sources[@]}"; do
    awk '/^deb / && $3 == "bookworm" { print $2; exit }
         /^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ && uri { print uri; exit }' "$f"
done | head -1)
[ -n "$mirror" ] || skip "no apt source of this machine names bookworm"

start=$(date +%s)
status=0
piuparts --basetgz "$base" --distribution bookworm --mirror "$mirror" \
    --bindmount "$repo" --extra-repo "deb [trusted=yes] file://$repo ./" \
    --install-remove-install --no-eatmydata --no-adequate --warn-on-debsums-errors \
    --log-file "$work/piuparts.log" "$game" "$site" >/dev/null 2>&1 || status=$?
echo "piuparts took $(($(date +%s) - start)) s"
grep -E 'ERROR|FAIL|PASS' "$work/piuparts.log" |
    sed 's/^/  piuparts: /' | cut -c1-200 | tail -40
[ "$status" -eq 0 ] || { tail -60 "$work/piuparts.log"; fail "piuparts ends with status $status"; }
# Every test ran: install and purge, remove and install again, and the
# upgrade from the earlier version.
for passed in 'PASS: Installation and purging test' 'Reinstalling after remove' \
    'PASS: Installation, upgrade and purging tests' 'PASS: All tests'; do
    grep -q "$passed" "$work/piuparts.log" || fail "piuparts's log lacks '$passed'"
done
echo "piuparts: both packages install, remove, purge and upgrade cleanly"
