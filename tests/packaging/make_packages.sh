#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the two .deb packages of a build once for every package test
# (a CTest fixture): BUILD_DIR/test-packages/zunt_*.deb and zunt-site_*.deb.
# Usage: make_packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$build/test-packages
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; echo "FAIL: cpack failed" >&2; exit 1; }
mv "$out"/cpack/*.deb "$out/"
rm -rf "$out/cpack"
ls "$out"/zunt_*.deb "$out"/zunt-site_*.deb
