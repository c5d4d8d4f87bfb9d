#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The menu entry and the AppStream description pass their validators, and
# they name each other and the icon consistently.
# Usage: desktop_files_test.sh DESKTOP_FILE METAINFO_FILE ICON_SVG
set -euo pipefail
desktop=$1 metainfo=$2 svg=$3
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
icon=$(sed -n 's/^Icon=//p' "$desktop")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$launchable" = "$(basename "$desktop")" ] || fail "metainfo launches '$launchable', the entry is $(basename "$desktop")"
[ "$icon" = "$id" ] || fail "the entry's icon '$icon' is not the component id '$id'"
[ "$(basename "$svg" .svg)" = "$icon" ] || fail "the scalable icon is $(basename "$svg"), the entry asks for $icon"
grep -q '<description>' "$metainfo" && grep -q '<p xml:lang="bg">' "$metainfo" || fail "no Bulgarian description"
[ "$(grep -c '<screenshot' "$metainfo")" -ge 3 ] || fail "fewer than two screenshots" # <screenshots> + 2
grep -q '<content_rating type="oars-1.1">' "$metainfo" || fail "no content rating"
grep -q '<release version=' "$metainfo" || fail "no release"
grep -q '^Exec=/.*/games/zunt --user-folder$' "$desktop" || fail "the entry does not start the installed game in the player's folder"
echo "desktop entry and metainfo are valid and agree"
