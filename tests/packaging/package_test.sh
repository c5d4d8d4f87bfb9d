#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Holds the two .deb packages (the game, the site; made once by the
# packages_made fixture) to lintian, installs both with dpkg into a
# throw-away root, checks every file the menu entry, the metainfo, the unit
# and the deployment notes name, holds the installed unit to systemd-analyze,
# runs the unit's own command line as its user on the fresh install, starts
# the installed game from its menu entry (in a fresh home) with the
# installed site address empty and naming the test's site, then removes and
# purges both and looks for anything left behind.
#
# The throw-away root is this machine's own file system seen through overlays
# whose upper layers live in memory: dpkg inside it checks the packages'
# dependencies against what is really installed, the maintainer scripts run
# in it as on a real system, and nothing of the machine changes. Needs root
# (mount namespaces, chroot) and an X display with a window manager
# (run-under-x); xdotool clicks and types into the game.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1:-}" != --inside ]; then
    build=$(cd "$1" && pwd)
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the package test installs into a throw-away root and needs root"
        exit 77
    fi
    work=$(mktemp -d /tmp/zunt-package-test.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/out"
    cp "$build"/test-packages/*.deb "$work/out/" || fail "no packages in $build/test-packages (the packages_made test makes them)"
    # Everything started from here on ends with this namespace.
    unshare --mount --propagation private --pid --fork --mount-proc \
        "$0" --inside "$build" "$work"
    exit
fi
build=$2 work=$3
game=$work/out/zunt_*.deb site=$work/out/zunt-site_*.deb
game=$(echo $game) site=$(echo $site)
[ -f "$game" ] && [ -f "$site" ] || fail "cpack made $(ls "$work/out"/*.deb | xargs -n1 basename)"
version=$(dpkg-deb -f "$game" Version)

# The control fields: one description each without list separators, the
# maintainer and home page of the build, and the site's libraries only in the
# site's package.
for deb in "$game" "$site"; do
    name=$(dpkg-deb -f "$deb" Package)
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$name has another version"
    dpkg-deb -f "$deb" Description | grep -q '^ *;' && fail "$name's description has lines that begin with ';'"
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$(sed -n 's/^ZUNT_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")" ] ||
        fail "$name's maintainer is not the build's"
done
game_depends=$(dpkg-deb -f "$game" Depends)
site_depends=$(dpkg-deb -f "$site" Depends)
for need in libqt6widgets6 qt6-qpa-plugins libc6; do
    [[ ", $game_depends," == *", $need"[\ ,]* ]] || fail "the game's Depends lacks $need: $game_depends"
done
for need in libpq5 libsodium23 libsqlite3-0 adduser; do
    [[ ", $site_depends," == *", $need"[\ ,]* ]] || fail "the site's Depends lacks $need: $site_depends"
done
[[ "$game_depends" != *libpq* && "$game_depends" != *libsodium* ]] ||
    fail "the game depends on the site's libraries: $game_depends"

# lintian: no error and no warning (its exit status says so, and its list
# holds none); the rest is listed.
for deb in "$game" "$site"; do
    status=0
    lintian --fail-on error,warning -E -I -L +pedantic --tag-display-limit 0 "$deb" \
        >"$work/lintian.log" 2>&1 || status=$?
    sed 's/^/  lintian: /' "$work/lintian.log"
    [ "$status" -eq 0 ] || fail "lintian ends with status $status on $(basename "$deb")"
    if grep -q '^[EW]: ' "$work/lintian.log"; then
        fail "lintian finds errors or warnings in $(basename "$deb")"
    fi
done
# The font packages compiled into the game are named, with their versions.
built_using=$(dpkg-deb -f "$game" Built-Using)
for font in fonts-paratype fonts-vollkorn fonts-yanone-kaffeesatz; do
    [[ "$built_using" == *"$font (= $(dpkg-query -W -f='${source:Version}' "$font"))"* ]] ||
        fail "Built-Using lacks $font at its version: $built_using"
done

# The throw-away root: /usr, /etc and /var of this machine under overlays
# with upper layers in memory, the machine's top-level links, its devices,
# and /tmp (the X display and the session bus).
root=$work/root layers=$work/layers
mkdir -p "$root" "$layers"
mount -t tmpfs tmpfs "$layers"
for d in usr etc var; do
    mkdir -p "$layers/upper/$d" "$layers/work/$d" "$root/$d"
    mount -t overlay overlay \
        -o "lowerdir=/$d,upperdir=$layers/upper/$d,workdir=$layers/work/$d" "$root/$d"
done
for link in /*; do
    [ -L "$link" ] && cp -P "$link" "$root/"
done
mkdir -p "$root/proc" "$root/dev" "$root/sys" "$root/run" "$root/tmp" "$root/home" "$root/root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount -t tmpfs tmpfs "$root/run"
mount --bind /tmp "$root/tmp"
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# The same in the background, $! its process.
start_inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@" & }

cp "$game" "$site" "$root/run/"
inside dpkg --log=/dev/null -i "/run/$(basename "$game")" "/run/$(basename "$site")" \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
for p in zunt zunt-site; do
    inside dpkg -s "$p" | grep -q '^Status: install ok installed' || fail "$p is not installed"
done

# Every file the menu entry and the metainfo name.
metainfo=$root$(inside dpkg -L zunt | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
desktop=$root/usr/share/applications/$launchable
[ -f "$desktop" ] || fail "no menu entry $launchable"
icon=$(sed -n 's/^Icon=//p' "$desktop")
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
program=${exec_line%% *}
[ "$program" = "/usr/games/$binary" ] || fail "the entry runs '$program', the metainfo provides '$binary'"
[ "$id" = "$icon" ] || fail "icon '$icon' is not named for the component '$id'"
grep -Eq '127\.0\.0\.1|localhost|\[::1\]' "$metainfo" && fail "the metainfo names a loopback address"
for f in "$program" usr/games/zunt-words usr/bin/zunt-site \
         usr/share/games/zunt/Options.ini usr/share/games/zunt/Words1.zunt usr/share/games/zunt/Words2.zunt \
         usr/share/icons/hicolor/scalable/apps/"$icon".svg usr/lib/games/zunt/libzunt-webengine.so \
         usr/share/man/man6/zunt.6.gz usr/share/man/man6/zunt-words.6.gz usr/share/man/man1/zunt-site.1.gz \
         usr/share/doc/zunt/copyright usr/share/doc/zunt/changelog.gz \
         usr/share/doc/zunt-site/copyright usr/share/doc/zunt-site/changelog.gz \
         usr/share/doc/zunt-site/README.md etc/zunt/site-address etc/zunt-site/site.conf; do
    [ -e "$root/${f#/}" ] || fail "missing /${f#/}"
done
# Every file the deployment notes tell the reader to copy, where they say it is.
readme=$root/usr/share/doc/zunt-site/README.md
examples=$(sed -n 's|^ *cd \(/usr/share/doc/zunt-site/[^ ]*\)$|\1|p' "$readme")
[ -n "$examples" ] || fail "the deployment notes name no folder to copy from"
copied=$(sed -n '/^ *cd \/usr\/share\/doc\/zunt-site\//,/^$/p' "$readme" |
    grep -E '^ *install ' | grep -oE '[A-Za-z0-9_.-]+\.conf' | sort -u)
[ "$(echo "$copied" | wc -l)" -ge 3 ] || fail "the deployment notes copy only: $copied"
for f in $copied; do
    [ -f "$root$examples/$f" ] || fail "the deployment notes copy $examples/$f, which the package lacks"
done
# The configuration files are conffiles; the installed game names no site
# unless the build gives one.
[ "$(inside dpkg-query -W -f='${Conffiles}' zunt | awk 'NF { print $1 }')" = /etc/zunt/site-address ] ||
    fail "zunt's conffiles: $(inside dpkg-query -W -f='${Conffiles}' zunt)"
[ "$(inside dpkg-query -W -f='${Conffiles}' zunt-site | awk 'NF { print $1 }')" = /etc/zunt-site/site.conf ] ||
    fail "zunt-site's conffiles: $(inside dpkg-query -W -f='${Conffiles}' zunt-site)"
package_site=$(sed -n 's/^ZUNT_PACKAGE_SITE_ADDRESS:STRING=//p' "$build/CMakeCache.txt")
[ "$(cat "$root/etc/zunt/site-address")" = "$package_site" ] ||
    fail "/etc/zunt/site-address holds '$(cat "$root/etc/zunt/site-address")', the build names '$package_site'"
# Folders any user can enter, whatever the builder's umask.
bad_modes=$(for deb in "$game" "$site"; do dpkg-deb -c "$deb"; done | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"')
[ -z "$bad_modes" ] || fail "folders that are not 0755: $bad_modes"
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "missing the ${size} px icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done
# The game's package holds no part of the site, nor the site's the game.
inside dpkg -L zunt | grep -q zunt-site && fail "the game's package holds the site"
inside dpkg -L zunt-site | grep -Eq '/usr/games|libzunt-webengine' && fail "the site's package holds the game"
# Man pages mandoc reads without a complaint.
for page in man6/zunt.6.gz man6/zunt-words.6.gz man1/zunt-site.1.gz; do
    mandoc -T lint -W all "$root/usr/share/man/$page" || fail "mandoc finds fault with $page"
done

# No installed program names a folder of the building machine or /usr/local:
# they find their data and the web engine library relative to themselves.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for p in usr/games/zunt usr/games/zunt-words usr/lib/games/zunt/libzunt-webengine.so usr/bin/zunt-site; do
    for folder in "$build" "$source_dir" /usr/local; do
        if strings -a "$root/$p" | grep -qF "$folder"; then
            fail "/$p names $folder: $(strings -a "$root/$p" | grep -F "$folder" | head -3)"
        fi
    done
done

# The three programs tell the package's version.
for p in /usr/games/zunt /usr/games/zunt-words /usr/bin/zunt-site; do
    [ "$(inside "$p" --version)" = "$(basename "$p") $version" ] ||
        fail "$p --version says '$(inside "$p" --version)', the package is $version"
done

# The unit: what it names is there, its sandbox scores SAFE, verify is clean.
unit=/usr/lib/systemd/system/zunt-site@.service
[ -f "$root$unit" ] || fail "no unit $unit"
exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$root$unit")
[ -x "$root$exec_start" ] || fail "the unit starts '$exec_start', which is not there"
key=$(grep -o -- '--upload-key-file [^ ]*' "$root$unit" | cut -d' ' -f2)
state=$(sed -n 's/^WorkingDirectory=//p' "$root$unit")
[ "$state" = /var/lib/zunt-site ] || fail "the unit works in '$state'"
inside getent passwd zunt-site >/dev/null || fail "no system user zunt-site"
[ "$(inside stat -c '%U:%G %a' "$state")" = "zunt-site:zunt-site 750" ] ||
    fail "$state is $(inside stat -c '%U:%G %a' "$state")"
[ "$(inside stat -c '%U:%G %a' "$key")" = "root:zunt-site 640" ] ||
    fail "the key file $key is $(inside stat -c '%U:%G %a' "$key")"
grep -Eq '^[0-9a-f]{32}$' "$root$key" || fail "the key file holds no key"
inside systemd-analyze verify "$unit" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "systemd-analyze verify finds fault with the unit"; }
[ -s "$work/verify.log" ] && { cat "$work/verify.log"; fail "systemd-analyze verify complains"; }
inside systemd-analyze security --offline=yes "$unit" >"$work/security.log" 2>&1 || true
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$work/security.log")
[ -n "$exposure" ] || { cat "$work/security.log"; fail "no exposure level"; }
echo "the unit's exposure level: $exposure"
awk -v e="$exposure" 'BEGIN { exit !(e <= 0.9) }' ||
    { grep '✗' "$work/security.log"; fail "the unit's exposure $exposure is above 0.9"; }
# Each setting the sandbox leaves open, and no other: a hardening line that
# goes shows up here, however little it weighs in the overall level.
open_settings=$(sed -n 's/^✗ \([^ ]*\) .*/\1/p' "$work/security.log" | sort)
expected=$(printf '%s\n' 'DeviceAllow=' 'IPAddressDeny=' 'PrivateNetwork=' 'RestrictAddressFamilies=~AF_(INET|INET6)' \
    'RestrictAddressFamilies=~AF_UNIX' 'RootDirectory=/RootImage=' | sort)
[ "$open_settings" = "$expected" ] ||
    fail "the sandbox leaves open:
$open_settings
where it should leave only:
$expected"

# The installed site as its unit runs it: the unit's own command line, with
# its environment and settings file, as its user in its working folder, on
# the fresh install (no database made by hand). %i, the port, is 0 here: a
# free one.
unit_value() { sed -n "s/^$1=//p" "$root$unit"; }
command_line=$(sed -n '/^ExecStart=/,/[^\\]$/p' "$root$unit" | sed 's/^ExecStart=//; s/\\$//' | tr '\n' ' ')
env_line=$(unit_value Environment)
env_file=$(unit_value EnvironmentFile)
env_file=${env_file#-}
[ -n "$env_file" ] && [ -f "$root$env_file" ] || fail "the unit reads no settings file ('$env_file')"
for v in $env_line; do export "${v?}"; done
set -a
# shellcheck disable=SC1090
. "$root$env_file"
set +a
[ "${ZUNT_SITE_DB:-}" = "$state/zunt-site.sqlite" ] || fail "the unit's store is '${ZUNT_SITE_DB:-}', not the SQLite file in $state"
command_line=${command_line//'${ZUNT_SITE_DB}'/$ZUNT_SITE_DB}
command_line=${command_line//%i/0}
[[ "$command_line" != *'$'* && "$command_line" != *%* ]] || fail "the unit's command line keeps '$command_line'"
echo "the unit's command: $command_line"
# shellcheck disable=SC2086
start_inside sh -c "cd $state && exec chroot --userspec=zunt-site:zunt-site / $command_line" >"$work/site.log" 2>&1
site_pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/site.log" && break
    kill -0 "$site_pid" 2>/dev/null || { cat "$work/site.log"; fail "the installed site ended"; }
    sleep 0.1
done
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/site.log")
[ -n "$port" ] || { cat "$work/site.log"; fail "the installed site does not listen"; }
get() { # PATH -> the status line's code
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
    head -1 <&3 | cut -d' ' -f2
    exec 3<&-
}
for page in / /app/stats.php; do
    [ "$(get "$page")" = 200 ] || fail "the installed site does not answer $page"
done
upload_key=$(cat "$root$key")
[ "$(get "/app/receive.php?key=$upload_key&user=PackagePlayer&score=40&words=2")" = 200 ] ||
    fail "the installed site refuses an upload with the package's key"
[ -f "$root$state/zunt-site.sqlite" ] || fail "the installed site stores nothing in $state"
scores=$(inside chroot --userspec=zunt-site:zunt-site / /usr/bin/zunt-site --dump-scores --db "$state/zunt-site.sqlite")
[ "$scores" = "$(printf '40\t2\tPackagePlayer')" ] || fail "the store in $state holds '$scores', not the upload"

# The menu entry's start in a fresh home: the player's folder is made from
# the installed defaults, and the game plays there. With
# /etc/zunt/site-address empty it plays offline by choice: no sign-in page
# (the web engine is never even loaded), no notice, New Game asks for a name.
# Naming the test's site, the installed web engine library shows its sign-in
# page, style sheet and all.
folder=$root/home/player/.local/share/zunt
plugin=/usr/lib/games/zunt/libzunt-webengine.so
start_game() { # LOG
    mkdir -p "$root/home/player"
    start_inside env HOME=/home/player DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
        DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" QTWEBENGINE_DISABLE_SANDBOX=1 \
        sh -c "cd / && exec $exec_line" >"$1" 2>&1
    game_pid=$!
}
stop_game() {
    kill "$game_pid" && wait "$game_pid" || true
}
# The game's visible windows of a title, one id a line.
windows() { xdotool search --all --onlyvisible --pid "$game_pid" --name "^$1\$" 2>/dev/null || true; }
wait_for() { # WHAT CONDITION...
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" && return 0
        kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the installed game ended while waiting for $what"; }
        sleep 0.1
    done
    cat "$work/game.log"
    fail "timed out waiting for $what"
}
engine_loaded() { grep -q "$plugin" "/proc/$game_pid/maps" 2>/dev/null; }
one_window() { [ "$(windows "$1" | wc -l)" -eq 1 ]; }

: >"$root/etc/zunt/site-address"
start_game "$work/game.log"
wait_for "the main menu" one_window ZUNT
menu=$(windows ZUNT)
[ "$(readlink "/proc/$game_pid/cwd")" = "$folder" ] || fail "the game does not play in $folder"
for f in Words1.zunt Words2.zunt; do
    cmp -s "$folder/$f" "$root/usr/share/games/zunt/$f" || fail "$f is not the installed default"
done
sleep 1 # what a start with a site would show by now: the page, or a notice
[ -z "$(windows 'ZUNT – Message')" ] || fail "the game without a site raises a notice"
[ "$(windows ZUNT)" = "$menu" ] || fail "the main menu is not the only window"
engine_loaded && fail "the game without a site loads the web engine for a page"
# New Game: the name field; a name and Enter start the play screen, which
# takes the menu's place.
xdotool mousemove --window "$menu" 123 115 click 1
sleep 0.5
[ "$(windows ZUNT)" = "$menu" ] || fail "New Game without a site starts a game without asking for a name"
xdotool mousemove --window "$menu" 324 183 click 1 type --delay 50 Ann
xdotool key Return
played() { [ -n "$(windows ZUNT)" ] && [ "$(windows ZUNT)" != "$menu" ]; }
wait_for "the play screen after the name" played
grep -Eq 'zunt: ' "$work/game.log" && { cat "$work/game.log"; fail "the game without a site complains"; }
engine_loaded && fail "the game without a site loads the web engine"
stop_game

# The test's site named: its sign-in page over the menu.
echo "http://127.0.0.1:$port" >"$root/etc/zunt/site-address"
lines_before=$(wc -l <"$work/site.log")
start_game "$work/game2.log"
signed_in_page() {
    tail -n +"$((lines_before + 1))" "$work/site.log" | grep -q 'GET /app/login.php 200' &&
        tail -n +"$((lines_before + 1))" "$work/site.log" | grep -q 'GET /site.css 200'
}
wait_for "the installed web engine library" engine_loaded
wait_for "the sign-in page from the named site" signed_in_page
[ -z "$(windows 'ZUNT – Message')" ] || fail "the game raises a notice although its site answers"
stop_game
: >"$root/etc/zunt/site-address"
rm -rf "$root/home/player"
kill "$site_pid" && wait "$site_pid" || true

# A removal leaves the site's state, key and user; a purge takes them and
# every other file of both packages away.
inside dpkg --log=/dev/null -r zunt-site >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
[ -f "$root$state/zunt-site.sqlite" ] && [ -f "$root$key" ] || fail "the removal took the site's state"
inside getent passwd zunt-site >/dev/null || fail "the removal took the system user"
inside dpkg --log=/dev/null --purge zunt zunt-site >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
inside getent passwd zunt-site >/dev/null && fail "the purge left the system user"
inside getent group zunt-site >/dev/null && fail "the purge left the system group"
# What is left in the upper layers is either dpkg's and the caches' own
# bookkeeping, or a file the packages left behind.
left=$(cd "$layers/upper" && find . -mindepth 2 \( -type f -o -type l -o -type c -o -type d \) | sed 's|^\./||' |
    while read -r f; do
        case "$f" in
        var/lib/dpkg/* | var/log/* | var/cache/* | var/lib/dpkg | var/log | var/cache) continue ;;
        etc/passwd- | etc/group- | etc/shadow- | etc/gshadow- | etc/.pwd.lock) continue ;;
        */icon-theme.cache | usr/share/applications/mimeinfo.cache) continue ;;
        esac
        if [ -d "$layers/upper/$f" ] && [ -d "/$f" ]; then continue; fi # a folder on the way
        if [ -f "$layers/upper/$f" ] && [ -f "/$f" ] && cmp -s "$layers/upper/$f" "/$f"; then continue; fi
        echo "/$f"
    done)
[ -z "$left" ] || fail "the purge left: $left"
echo "both packages are lintian clean, install, serve and play, and purge without a trace"
