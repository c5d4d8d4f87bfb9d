#!/usr/bin/env bash
# Makes the .deb, installs it into a throw-away root with dpkg, checks that
# every file lands where the menu entry and the metainfo say, and starts the
# installed game from that root as the menu entry does: it plays in the
# player's folder, filled from the installed defaults, with the installed web
# engine library. Needs an X display (run-under-x).
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/zunt-package-test.XXXXXX)
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/zunt_*.deb)

# The dependencies: what the programs link, and the platform plugins.
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6webenginewidgets6 libsqlite3-0 qt6-qpa-plugins libc6; do
    case ", $depends," in *", $need"[\ ,]*) ;; *) fail "Depends lacks $need: $depends" ;; esac
done

# dpkg in a root of its own; the maintainer scripts run outside it, with
# ldconfig stubbed out so that nothing of this machine changes.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$work/stub"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
printf '#!/bin/sh\nexit 0\n' >"$work/stub/ldconfig"
chmod +x "$work/stub/ldconfig"
PATH=$work/stub:$PATH dpkg --root="$root" --log=/dev/null --force-depends \
    --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
dpkg --root="$root" -s zunt | grep -q '^Status: install ok installed' || fail "not installed"

# Where the metainfo and the menu entry point.
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
desktop=$root/usr/share/applications/$launchable
[ -f "$desktop" ] || fail "no menu entry $launchable"
icon=$(sed -n 's/^Icon=//p' "$desktop")
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
[ "${exec_line%% *}" = "$binary" ] || fail "the entry runs '${exec_line%% *}', the metainfo provides '$binary'"
for f in usr/bin/"$binary" usr/bin/zunt-words usr/bin/zunt-site \
         usr/share/zunt/Options.ini usr/share/zunt/Words1.zunt usr/share/zunt/Words2.zunt \
         usr/share/icons/hicolor/scalable/apps/"$icon".svg \
         usr/share/man/man6/zunt.6.gz usr/share/man/man1/zunt-words.1.gz usr/share/man/man1/zunt-site.1.gz; do
    [ -e "$root/$f" ] || fail "missing /$f"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "missing the ${size} px icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done
plugin=$(find "$root/usr/lib" -name libzunt-webengine.so | head -1)
[ -n "$plugin" ] || fail "no web engine library"
[ "$id" = "$icon" ] || fail "icon '$icon' is not named for the component '$id'"

"$root/usr/bin/zunt" --version | grep -q '^zunt ' || fail "--version"

# The menu entry's start: the player's folder is made from the installed
# defaults, and the game plays there with the installed web engine library.
home=$work/home
mkdir -p "$home"
(cd / && HOME=$home XDG_DATA_HOME= ZUNT_SITE_BASE_URL=http://127.0.0.1:9 \
    exec "$root/usr/bin/${exec_line%% *}" ${exec_line#* }) >"$work/game.log" 2>&1 &
game_pid=$!
folder=$home/.local/share/zunt
for _ in $(seq 200); do
    grep -q "$plugin" "/proc/$game_pid/maps" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the installed game ended"; }
    sleep 0.1
done
grep -q "$plugin" "/proc/$game_pid/maps" || fail "the installed game did not load $plugin"
[ "$(readlink "/proc/$game_pid/cwd")" = "$folder" ] || fail "the game does not play in $folder"
for f in Words1.zunt Words2.zunt; do
    cmp -s "$folder/$f" "$root/usr/share/zunt/$f" || fail "$f is not the installed default"
done
echo "the .deb installs and its game plays in the player's folder"
