#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs as root inside the throw-away machine of unit_vm_test.sh, beside
# zunt-site.deb, on a machine without PostgreSQL: installs the package,
# starts the installed unit under systemd on its default store and checks
# that the service serves, stores, throttles and runs confined; that an
# upgrade restarts the running instances, a removal stops them and a purge
# takes user, group and state away; then installs PostgreSQL from the
# packages kept in /var/local/zunt-pg and moves the site to it as the
# deployment notes say.
set -eu
port=8081
site=http://127.0.0.1:$port
unit=zunt-site@$port.service
fail() {
    echo "FAIL: $*"
    journalctl -u "$unit" --no-pager | tail -20
    exit 1
}
cd "$(dirname "$0")"
db=/var/lib/zunt-site/zunt-site.sqlite
pg='postgresql://zunt-site@/zunt?host=/var/run/postgresql'

echo "boot: $(cat boot.state 2>/dev/null)"
systemctl --failed --no-legend | grep . && fail "units failed at boot"
if dpkg-query -W -f='${Status}\n' 'postgresql*' 2>/dev/null | grep -q 'install ok installed'; then
    fail "PostgreSQL is installed"
fi

dpkg -i zunt-site.deb >dpkg.log 2>&1 || { cat dpkg.log; fail "dpkg -i failed"; }

# Waits up to a minute for instance $1 to answer; gives up at once when its
# process has ended (systemd restarting it counts as ending).
answers() {
    deadline=$(($(date +%s) + 60))
    while [ "$(date +%s)" -lt "$deadline" ]; do
        curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0
        [ "$(systemctl show -p NRestarts --value "zunt-site@$1")" = 0 ] || return 1
        systemctl is-active --quiet "zunt-site@$1" || return 1
        sleep 0.2
    done
    return 1
}

systemctl start "$unit" || fail "systemctl start failed"
answers $port || fail "the service does not answer"

status() { curl -s -o /dev/null -w '%{http_code}' "$@"; }

# Pages.
for page in / /app/stats.php /app/login.php /book.php; do
    code=$(status "$site$page")
    [ "$code" = 200 ] || fail "GET $page is answered $code"
done

# An upload with the key the package made is stored in the database, and the
# list of unverified scores shows it after a restart; one with another key is
# refused.
key=$(cat /etc/zunt-site/upload.key)
code=$(status "$site/app/receive.php?key=$key&user=VmPlayer&score=50&words=3")
[ "$code" = 200 ] || fail "the upload is answered $code"
[ "$(status "$site/app/receive.php?key=0$key&user=Intruder&score=1&words=1")" = 403 ] ||
    fail "an upload with a wrong key is not refused"
scores=$(runuser -u zunt-site -- zunt-site --dump-scores --db "$db")
[ "$(printf '%s\n' "$scores" | grep -c .)" = 1 ] && printf '%s\n' "$scores" | grep -qx "$(printf '50\t3\tVmPlayer')" ||
    fail "the store $db holds '$scores', not the one upload"
systemctl restart "$unit"
answers $port || fail "the service does not answer after a restart"
curl -s -o scores.html "$site/app/unverified.php"
grep -q VmPlayer scores.html || fail "the list of unverified scores lost the upload over a restart"

# A sign-in flood on one name, wrong passwords sent as fast as they are
# answered: five go through, then 429 with a Retry-After that grows with each
# failure let through. The counts are in the database, so a second instance
# throttles the same name: it is asked at once when the first one's wait is
# long enough (3 s or more) that it cannot run out in between, whatever the
# machine's speed.
systemctl start zunt-site@8082.service || fail "zunt-site@8082 does not start"
answers 8082 || fail "zunt-site@8082 does not answer"
curl -s -c jar -o login.html "$site/app/login.php"
grep -q zunt_csrf jar || fail "no CSRF cookie from the sign-in page"
csrf=$(sed -n 's/.*name="csrf" value="\([0-9a-f]*\)".*/\1/p' login.html | head -1)
[ -n "$csrf" ] || fail "no CSRF token in the sign-in form"
signin() {
    curl -s -b jar -o /dev/null -D headers -w '%{http_code}' \
        --data "csrf=$csrf&action=signin&name=VmPlayer&password=wrong-password" "$1/app/login.php"
}
codes= retry=0
for _ in $(seq 100); do
    code=$(signin "$site")
    codes="$codes $code"
    [ "$code" = 200 ] && continue
    [ "$code" = 429 ] || fail "a wrong sign-in is answered $code"
    retry=$(sed -n 's/^[Rr]etry-[Aa]fter: *\([0-9]*\).*/\1/p' headers)
    [ "${retry:-0}" -ge 1 ] || fail "the throttled answer has no Retry-After"
    [ "$retry" -ge 3 ] && break
    sleep 0.3
done
code=$(signin http://127.0.0.1:8082)
echo "sign-in answers:$codes; then the second instance: $code"
case "$codes" in
" 200 200 200 200 200 "*) ;;
*) fail "the first five wrong sign-ins are not let through:$codes" ;;
esac
[ "$retry" -ge 3 ] || fail "the wait never grows to 3 s:$codes"
[ "$code" = 429 ] || fail "the second instance answers the throttled name with $code"
systemctl stop zunt-site@8082.service

# The sandbox is really in force on the running process.
pid=$(systemctl show -p MainPID --value "$unit")
[ "$pid" -gt 0 ] || fail "no main process"
st=/proc/$pid/status
[ "$(stat -c %U "/proc/$pid")" = zunt-site ] || fail "the service runs as $(stat -c %U "/proc/$pid")"
grep -q '^NoNewPrivs:[[:space:]]*1$' "$st" || fail "no_new_privs is not set"
grep -q '^Seccomp:[[:space:]]*2$' "$st" || fail "no system call filter"
grep -q '^CapEff:[[:space:]]*0*$' "$st" || fail "the service holds capabilities"
grep -q '^CapBnd:[[:space:]]*0*$' "$st" || fail "the service's bounding set is not empty"
[ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/1/ns/user)" ] || fail "no user namespace of its own"
[ "$(readlink "/proc/$pid/ns/mnt")" != "$(readlink /proc/1/ns/mnt)" ] || fail "no mount namespace of its own"
[ "$(systemctl show -p NRestarts --value "$unit")" = 0 ] || fail "the service restarted by itself"
systemctl is-active --quiet "$unit" || fail "the service is no longer active"
if journalctl -u "$unit" --no-pager | grep -Ei 'seccomp|permission denied|operation not permitted'; then
    fail "the sandbox denied the service something"
fi
# systemd's own rating of the running instance.
exposure=$(systemd-analyze security --no-pager "$unit" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p')
echo "exposure level of the running $unit: ${exposure:-none}"
[ -n "$exposure" ] && awk -v e="$exposure" 'BEGIN { exit !(e <= 0.9) }' ||
    fail "the running instance's exposure is '$exposure', not 0.9 or less"
echo "served, stored, throttled, confined"

# An upgrade (the same package again: dpkg hands postinst the version it
# replaces) restarts the instances that run, on the new program, and starts
# none that did not run.
systemctl start zunt-site@8082.service
answers 8082 || fail "zunt-site@8082 does not answer"
pid1=$(systemctl show -p MainPID --value zunt-site@8081) pid2=$(systemctl show -p MainPID --value zunt-site@8082)
dpkg -i zunt-site.deb >dpkg.log 2>&1 || { cat dpkg.log; fail "the upgrade failed"; }
for p in 8081 8082; do
    answers $p || fail "zunt-site@$p does not answer after the upgrade"
done
[ "$(systemctl show -p MainPID --value zunt-site@8081)" != "$pid1" ] &&
    [ "$(systemctl show -p MainPID --value zunt-site@8082)" != "$pid2" ] ||
    fail "the upgrade did not restart the running instances"
systemctl is-active --quiet zunt-site@8083 && fail "the upgrade started an instance that did not run"
# A removal stops them all: none runs on from the removed program.
dpkg -r zunt-site >dpkg.log 2>&1 || { cat dpkg.log; fail "dpkg -r failed"; }
for p in 8081 8082; do
    systemctl is-active --quiet zunt-site@$p && fail "zunt-site@$p runs on after the removal"
done
pgrep -u zunt-site >/dev/null && fail "processes of zunt-site run on after the removal: $(pgrep -a -u zunt-site)"
[ -f "$db" ] || fail "the removal took the store"
# A purge takes the state, the key, the settings, the user and the group.
dpkg --purge zunt-site >dpkg.log 2>&1 || { cat dpkg.log; fail "dpkg --purge failed"; }
grep -i 'could not be removed' dpkg.log && fail "the purge left the user or group"
getent passwd zunt-site >/dev/null && fail "the purge left the user"
getent group zunt-site >/dev/null && fail "the purge left the group"
[ -e /var/lib/zunt-site ] && fail "the purge left /var/lib/zunt-site"
[ -e /etc/zunt-site ] && fail "the purge left /etc/zunt-site: $(ls -A /etc/zunt-site)"
echo "upgraded, removed and purged with its instances"

# PostgreSQL, as the deployment notes set it up: its role and database, and
# the store named in the settings file; the next start uses it.
dpkg -i /var/local/zunt-pg/*.deb >pg.log 2>&1 || { tail -20 pg.log; fail "PostgreSQL does not install"; }
systemctl is-active --quiet postgresql@15-main || systemctl start postgresql@15-main
dpkg -i zunt-site.deb >dpkg.log 2>&1 || { cat dpkg.log; fail "dpkg -i failed"; }
runuser -u postgres -- createuser zunt-site
runuser -u postgres -- createdb -O zunt-site zunt
sed -i "s|^#ZUNT_SITE_DB=postgresql:.*|ZUNT_SITE_DB=$pg|" /etc/zunt-site/site.conf
grep -q "^ZUNT_SITE_DB=$pg\$" /etc/zunt-site/site.conf || fail "site.conf has no PostgreSQL line to take up"
systemctl start "$unit" || fail "systemctl start failed on PostgreSQL"
answers $port || fail "the service on PostgreSQL does not answer"
key=$(cat /etc/zunt-site/upload.key)
[ "$(status "$site/app/receive.php?key=$key&user=PgPlayer&score=30&words=2")" = 200 ] ||
    fail "the upload on PostgreSQL is refused"
scores=$(runuser -u zunt-site -- zunt-site --dump-scores --db "$pg")
[ "$scores" = "$(printf '30\t2\tPgPlayer')" ] || fail "the PostgreSQL database holds '$scores'"
[ -e "$db" ] && fail "the site on PostgreSQL still made $db"
# A clean stop.
systemctl stop "$unit"
[ "$(systemctl show -p Result --value "$unit")" = success ] || fail "the service did not stop cleanly"
echo "moved to PostgreSQL"
