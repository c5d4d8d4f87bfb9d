#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Boots a throw-away Debian 12 virtual machine with systemd as its init and
# no PostgreSQL at all, installs the zunt-site package (made once by
# packages_made) there, starts the installed unit as zunt-site@8081 and
# zunt-site@8082 under that systemd, sandbox and all, on its default SQLite
# store, and checks that the service serves, stores an upload, throttles a
# sign-in flood on both instances at once and really runs confined; that an
# upgrade restarts the running instances, a removal stops them and a purge
# takes the user away; then installs PostgreSQL (from packages kept in the
# image) and moves the site to it as the deployment notes say
# (unit_vm_check.sh, run inside).
#
# The machine's disk is made once from the apt sources this machine uses and
# kept in the build folder (vm-image/), named for its recipe; each run boots
# it with its writes thrown away. The check and the package reach the machine
# on a second disk (a tar archive), its log comes back on a third; the machine
# has no network. Needs root (the image's files belong to several users),
# qemu-system-x86 and mmdebstrap, skips where any is missing; uses KVM where
# the processor virtualises for it and emulates the machine elsewhere (about
# 4 minutes a run emulated, half of it installing PostgreSQL; 2 minutes more
# to make the image).
# Usage: unit_vm_test.sh BUILD_DIR
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)

[ "$(id -u)" -eq 0 ] || skip "the machine's image holds files of several users and needs root to make"
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 missing (scripts/deps installs it)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap missing (scripts/deps installs it)"

work=$(mktemp -d /tmp/zunt-unit-vm.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The site's package.
deb=$(echo "$build"/test-packages/zunt-site_*.deb)
[ -f "$deb" ] || fail "no zunt-site package in $build/test-packages (the packages_made test makes them)"

# The image: Debian 12 with its kernel, systemd, curl and what the package
# depends on (the first of each choice, without versions), so that dpkg -i
# needs no network; PostgreSQL only as packages kept in /var/local/zunt-pg,
# not installed. Its name is the hash of this recipe.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/[[:space:]]//g' | grep . | sort -u)
packages=$(printf '%s\n' systemd-sysv linux-image-amd64 initramfs-tools curl procps $depends |
    sort -u | paste -sd, -)
# The machine's own apt sources, as files mmdebstrap pastes into the image.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -Eq '^(deb |Types:)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || skip "this machine has no apt sources to make the image from"
runner=$(
    cat <<'EOF'
#!/bin/sh
# Runs the check handed in on the disk "check" once the boot is done, writes
# its log to the disk "result" and powers the machine off.
mkdir -p /run/check
tar -xf /dev/disk/by-id/virtio-check -C /run/check
systemctl is-system-running --wait >/run/check/boot.state 2>&1
sh /run/check/check.sh >/run/check/log 2>&1
echo "check exit status: $?" >>/run/check/log
cat /run/check/log >/dev/disk/by-id/virtio-result
sync
systemctl poweroff
EOF
)
service=$(
    cat <<'EOF'
[Unit]
Description=The check handed in on the second disk
After=local-fs.target
[Service]
Type=exec
ExecStart=/usr/local/sbin/zunt-check-runner
StandardOutput=journal+console
[Install]
WantedBy=multi-user.target
EOF
)
hooks=(
    'mkdir -p "$1/var/local/zunt-pg/partial" && chroot "$1" apt-get install -y -q --download-only -o Dir::Cache::archives=/var/local/zunt-pg postgresql-15 >/dev/null && rm -rf "$1/var/local/zunt-pg/partial"'
    'install -m 0755 "$1/../runner" "$1/usr/local/sbin/zunt-check-runner"'
    'install -m 0644 "$1/../service" "$1/etc/systemd/system/zunt-check.service"'
    'chroot "$1" systemctl enable zunt-check.service'
    'echo zunt-vm >"$1/etc/hostname"'
    'echo "LABEL=root / ext4 defaults 0 1" >"$1/etc/fstab"'
)
key=$( (printf '%s\n' "$packages" "$runner" "$service" "${hooks[@]}"; cat "${sources[@]}") | sha256sum | cut -c1-16)
cache=$build/vm-image
image=$cache/debian12-$key
if [ ! -f "$image.img" ]; then
    rm -rf "$cache" && mkdir -p "$cache"
    tree=$work/tree
    echo "making the machine's image (once per build folder): $packages"
    printf '%s\n' "$runner" >"$work/runner"
    printf '%s\n' "$service" >"$work/service"
    mmdebstrap --variant=apt --include="$packages" "${hooks[@]/#/--customize-hook=}" \
        bookworm "$tree" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1 || {
        tail -40 "$work/mmdebstrap.log"
        # Without the mirror there is no image to make: that is the machine's
        # lack, not the unit's fault.
        grep -Eq 'Could not resolve|Temporary failure|Failed to fetch|Unable to connect' "$work/mmdebstrap.log" &&
            skip "the apt sources cannot be reached to make the machine's image"
        fail "mmdebstrap failed"
    }
    cp "$(ls "$tree"/boot/vmlinuz-* | tail -1)" "$work/vmlinuz"
    cp "$(ls "$tree"/boot/initrd.img-* | tail -1)" "$work/initrd"
    truncate -s 3G "$work/root.img"
    mkfs.ext4 -q -L root -d "$tree" "$work/root.img" || fail "mkfs.ext4 failed"
    mv "$work/vmlinuz" "$image.vmlinuz"
    mv "$work/initrd" "$image.initrd"
    mv "$work/root.img" "$image.img"
    rm -rf "$tree"
fi

# The check's disk and the result's.
mkdir "$work/check"
cp "$here/unit_vm_check.sh" "$work/check/check.sh"
cp "$deb" "$work/check/zunt-site.deb"
tar -cf "$work/check.tar" -C "$work/check" .
truncate -s 4M "$work/result.img"

# KVM where the processor virtualises for it; otherwise (a KVM that runs
# only guests built for it, or none) the machine is emulated, which takes
# about a minute longer.
if [ -r /dev/kvm ] && [ -w /dev/kvm ] && grep -qwE 'vmx|svm' /proc/cpuinfo; then
    accel=(-accel kvm -cpu host)
else
    accel=(-accel tcg,thread=multi -cpu max)
fi
start=$(date +%s)
timeout 600 qemu-system-x86_64 -machine q35 "${accel[@]}" -m 1024 -smp 2 \
    -display none -monitor none -serial "file:$work/console.log" -nic none -no-reboot \
    -kernel "$image.vmlinuz" -initrd "$image.initrd" \
    -append "root=LABEL=root rw console=ttyS0 panic=-1 systemd.show_status=0" \
    -drive "file=$image.img,format=raw,if=none,snapshot=on,id=root" \
    -device virtio-blk-pci,drive=root \
    -drive "file=$work/check.tar,format=raw,if=none,readonly=on,id=check" \
    -device virtio-blk-pci,drive=check,serial=check \
    -drive "file=$work/result.img,format=raw,if=none,id=result" \
    -device virtio-blk-pci,drive=result,serial=result ||
    { tail -60 "$work/console.log"; fail "the machine did not power off within 10 minutes"; }
echo "the machine ran for $(($(date +%s) - start)) s (${accel[1]})"

tr -d '\0' <"$work/result.img" >"$work/result.log"
sed 's/^/  vm: /' "$work/result.log"
[ -s "$work/result.log" ] || { tail -60 "$work/console.log"; fail "the machine wrote no result"; }
grep -qx 'check exit status: 0' "$work/result.log" || fail "the check inside the machine failed"
echo "the installed unit runs under systemd without PostgreSQL: it serves, stores, throttles and is confined; upgrade, removal and purge handle its instances; it moves to PostgreSQL"
