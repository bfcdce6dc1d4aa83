#!/usr/bin/env bash
# Checks the Debian package as users get it, on a minimal Debian 12: installs it with apt in a
# debootstrap chroot (a tarball of one made by `debootstrap --variant=minbase bookworm`), runs
# `tessara --version`, `tessara encode -f png`, `man tessara` and the main window under Xvfb,
# then removes the package and looks for anything it left.
# Usage (root): scripts/package-check.sh build/tessara_VERSION_amd64.deb BASE.tgz
set -euo pipefail
deb=$(realpath "$1")
base=$2
root=$(mktemp -d /tmp/tessara-package-check.XXXXXX)
cleanup() {
    for m in proc sys; do umount -l "$root/$m" 2>/dev/null || true; done
    umount -R -l "$root/dev" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xzf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount -t sysfs sys "$root/sys"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euo pipefail -c '
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
before=$(mktemp); find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort > "$before"
apt-get install -y -qq --no-install-recommends man-db xvfb xauth x11-utils >/dev/null
find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort > "$before"
echo "== apt install ./$(basename /tmp/*.deb)"
apt-get install -y -qq /tmp/*.deb > /tmp/install.log 2>&1 || { tail -20 /tmp/install.log; exit 1; }
grep -E "^(Setting up|Unpacking) " /tmp/install.log | wc -l | xargs echo "packages set up:"
echo "== tessara --version"; tessara --version
cd /tmp && echo "== tessara encode -f png -o hello.png HELLO" && tessara encode -f png -o hello.png HELLO && ls -l hello.png
echo "== man tessara"; man -P cat tessara 2>/dev/null | head -n 12; man -P cat tessara 2>/dev/null | wc -l | xargs echo "lines:"
echo "== the main window under Xvfb"
xvfb-run -a sh -c "tessara --user-data & pid=\$!; sleep 4; xwininfo -root -tree | grep -i -E \"tessara|二维码\" | head -n 3; kill \$pid"
ls -la /root/.local/share/tessara
echo "== apt purge tessara"
apt-get purge -y -qq tessara > /dev/null
after=$(mktemp); find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort > "$after"
echo "left behind by the package (besides its dependencies, which apt autoremove takes):"
comm -13 "$before" "$after" | grep -v -E "^/root/.local/share/tessara" | grep -i tessara || echo "  nothing"
apt-get autoremove -y -qq --purge > /dev/null
'
