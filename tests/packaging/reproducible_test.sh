#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same commit, copied into other folders and built there under umask 077
# (a builder who keeps everything private), gives the same two packages as
# the test's own build (packages_made), byte for byte: once with
# SOURCE_DATE_EPOCH unset, once set to the changelog's date. Where they
# differ, diffoscope says where. Only the packaged programs are built
# (ZUNT_TESTS and ZUNT_BENCH off), with the build's own settings. The copy's
# source and build folders lie under another root, as the originals lie to
# each other (moc's files name headers by their path from the build folder).
# Usage: reproducible_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
ls "$build"/test-packages/zunt_*.deb "$build"/test-packages/zunt-site_*.deb >/dev/null ||
    fail "no packages in $build/test-packages (the packages_made test makes them)"
work=$(mktemp -d /tmp/zunt-reproducible.XXXXXX)
# ZUNT_KEEP_REPRODUCIBLE=1 keeps the copies and packages for a look.
[ -n "${ZUNT_KEEP_REPRODUCIBLE:-}" ] && echo "kept in $work" || trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# The build's own settings: its build type and every ZUNT_ cache value, with
# the tests and benchmarks left out.
settings=(-DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")")
while IFS= read -r line; do
    settings+=("-D$line")
done < <(grep -E '^ZUNT_[A-Z0-9_]+:(STRING|BOOL)=' "$build/CMakeCache.txt" | grep -Ev '^ZUNT_(TESTS|BENCH):')
settings+=(-DZUNT_TESTS=OFF -DZUNT_BENCH=OFF)

# The tree as a checkout has it: the files git knows (with their changes),
# else every file but build folders.
cd "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files --cached --others --exclude-standard)
else
    files=$(find . -type f -not -path './.git/*' -not -path './build*' | sed 's|^\./||')
fi

(
    umask 077
    copy=$work/elsewhere$src copy_build=$work/elsewhere$build
    mkdir -p "$copy"
    tr '\n' '\0' <<<"$files" | xargs -0 cp --parents --no-preserve=mode -t "$copy"
    # Executable files stay executable, for the owner only, as umask 077 leaves them.
    tr '\n' '\0' <<<"$files" | while IFS= read -r -d '' f; do
        if [ -x "$src/$f" ]; then chmod u+x "$copy/$f"; fi
    done
    rm -rf "$copy_build"
    cmake -S "$copy" -B "$copy_build" -G Ninja "${settings[@]}" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; fail "the copy does not configure"; }
    start=$(date +%s)
    cmake --build "$copy_build" -j "$jobs" >"$work/build.log" 2>&1 ||
        { tail -50 "$work/build.log"; fail "the copy does not build"; }
    echo "the copy built in $(($(date +%s) - start)) s with $jobs jobs"
    env -u SOURCE_DATE_EPOCH cpack --config "$copy_build/CPackConfig.cmake" -B "$work/unset" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
    epoch=$(dpkg-parsechangelog -l "$copy_build/packaging/game/changelog" -S Timestamp)
    SOURCE_DATE_EPOCH=$epoch cpack --config "$copy_build/CPackConfig.cmake" -B "$work/set" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
)

status=0
for deb in "$build"/test-packages/*.deb; do
    name=$(basename "$deb")
    for kind in unset set; do
        other=$work/$kind/$name
        [ -f "$other" ] || { status=1; echo "no $name from the copy (SOURCE_DATE_EPOCH $kind)"; continue; }
        if ! cmp -s "$deb" "$other"; then
            status=1
            echo "$name differs from the copy's (SOURCE_DATE_EPOCH $kind):"
            if command -v diffoscope >/dev/null; then
                diffoscope --text - --max-report-size 200000 "$deb" "$other" | head -200 || true
            fi
        fi
    done
    # Folders any user can enter, whatever the umask they were built under.
    modes=$(dpkg-deb -c "$work/unset/$name" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print }')
    [ -z "$modes" ] || { status=1; echo "folders of $name built under umask 077 that are not 0755:"; echo "$modes"; }
done
[ "$status" -eq 0 ] || fail "the packages depend on the folder, the umask or the environment they were built in"
echo "the packages are the same from another folder under umask 077, with and without SOURCE_DATE_EPOCH"
