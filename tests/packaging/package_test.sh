#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the two .deb packages (the game, the site), holds each to lintian,
# installs both with dpkg into a throw-away root, checks every file the menu
# entry, the metainfo and the unit name, holds the installed unit to
# systemd-analyze, starts the installed site and the installed game (from the
# menu entry's Exec line, in a fresh home), then removes and purges both and
# looks for anything left behind.
#
# The throw-away root is this machine's own file system seen through overlays
# whose upper layers live in memory: dpkg inside it checks the packages'
# dependencies against what is really installed, the maintainer scripts run
# in it as on a real system, and nothing of the machine changes. Needs root
# (mount namespaces, chroot) and an X display (run-under-x).
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "${1:-}" != --inside ]; then
    build=$1
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the package test installs into a throw-away root and needs root"
        exit 77
    fi
    work=$(mktemp -d /tmp/zunt-package-test.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack failed"; }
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

# lintian: no error and no warning; the rest is listed.
for deb in "$game" "$site"; do
    lintian -E -I -L +pedantic --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    sed 's/^/  lintian: /' "$work/lintian.log"
    if grep -q '^[EW]: ' "$work/lintian.log"; then
        fail "lintian finds errors or warnings in $(basename "$deb")"
    fi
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
         usr/share/man/man6/zunt.6.gz usr/share/man/man1/zunt-words.1.gz usr/share/man/man1/zunt-site.1.gz \
         usr/share/doc/zunt/copyright usr/share/doc/zunt/changelog.gz \
         usr/share/doc/zunt-site/copyright usr/share/doc/zunt-site/changelog.gz \
         usr/share/doc/zunt-site/examples/nginx/zunt-site.conf; do
    [ -e "$root/${f#/}" ] || fail "missing /${f#/}"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "missing the ${size} px icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not $size x $size"
done
# The game's package holds no part of the site, nor the site's the game.
inside dpkg -L zunt | grep -q zunt-site && fail "the game's package holds the site"
inside dpkg -L zunt-site | grep -Eq '/usr/games|libzunt-webengine' && fail "the site's package holds the game"
# Man pages mandoc reads without a complaint.
for page in man6/zunt.6.gz man1/zunt-words.1.gz man1/zunt-site.1.gz; do
    mandoc -T lint -W all "$root/usr/share/man/$page" || fail "mandoc finds fault with $page"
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
awk -v e="$exposure" 'BEGIN { exit !(e <= 1.0) }' ||
    { grep '✗' "$work/security.log"; fail "the unit's exposure $exposure is above 1.0"; }

# The installed site as its unit runs it: as its own user, with the key the
# package made, its store in the state folder.
start_inside chroot --userspec=zunt-site:zunt-site / /usr/bin/zunt-site --quiet \
    --db "$state/zunt-site.sqlite" --upload-key-file "$key" 127.0.0.1 0 >"$work/site.log" 2>&1
site_pid=$!
for _ in $(seq 100); do
    grep -q 'listening on' "$work/site.log" && break
    kill -0 "$site_pid" 2>/dev/null || { cat "$work/site.log"; fail "the installed site ended"; }
    sleep 0.1
done
port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/site.log")
[ -n "$port" ] || { cat "$work/site.log"; fail "the installed site does not listen"; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /app/stats.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
head -1 <&3 | grep -q '^HTTP/1.1 200' || fail "the installed site does not answer its top list"
exec 3<&-

# The menu entry's start in a fresh home: the player's folder is made from
# the installed defaults, and the game plays there with the installed web
# engine library, which it loads at its sign-in page on the installed site.
mkdir -p "$root/home/player"
start_inside env HOME=/home/player DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" QTWEBENGINE_DISABLE_SANDBOX=1 \
    ZUNT_SITE_BASE_URL="http://127.0.0.1:$port" sh -c "cd / && exec $exec_line" >"$work/game.log" 2>&1
game_pid=$!
folder=$root/home/player/.local/share/zunt
plugin=/usr/lib/games/zunt/libzunt-webengine.so
for _ in $(seq 200); do
    grep -q "$plugin" "/proc/$game_pid/maps" 2>/dev/null && break
    kill -0 "$game_pid" 2>/dev/null || { cat "$work/game.log"; fail "the installed game ended"; }
    sleep 0.1
done
grep -q "$plugin" "/proc/$game_pid/maps" || { cat "$work/game.log"; fail "the installed game did not load $plugin"; }
[ "$(readlink "/proc/$game_pid/cwd")" = "$folder" ] || fail "the game does not play in $folder"
for f in Words1.zunt Words2.zunt; do
    cmp -s "$folder/$f" "$root/usr/share/games/zunt/$f" || fail "$f is not the installed default"
done
kill "$game_pid" && wait "$game_pid" || true
rm -rf "$root/home/player"
kill "$site_pid" && wait "$site_pid" || true
[ -f "$root$state/zunt-site.sqlite" ] || fail "the installed site stores nothing in $state"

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
