#!/usr/bin/env bash
# Tries the built Debian package on a fresh Debian 12 system: a throwaway
# root made with debootstrap (its base system is kept as a tarball in
# /var/cache/kelvo-package-test, with the downloaded packages, so that later
# runs are quicker). In that root it installs the package with its
# dependencies, checks the data folder's owners and modes, runs kelvo-admin
# as an operator of the group and as a user outside it, starts the program on
# a virtual X display until its login window shows, upgrades to a package of
# a higher version and checks that the bills are kept, removes and purges the
# package and checks that the data stays, and installs it again over the
# kept data. Needs root (chroot); not part of scripts/test.sh.
#
#   scripts/package.sh && scripts/test-package.sh [PACKAGE.deb] [--keep]
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
arch=$(dpkg --print-architecture)
deb=""
keep=no
for argument in "$@"; do
  case "$argument" in
    --keep) keep=yes ;;
    *) deb=$argument ;;
  esac
done
if [ -z "$deb" ]; then
  deb=$(ls -t "$root_dir"/build-deb/kelvo_*_"$arch".deb 2>/dev/null | head -n 1 || true)
fi
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "no package: run scripts/package.sh first, or name the .deb" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y debootstrap
fi

cache=/var/cache/kelvo-package-test
base="$cache/bookworm-$arch.tar"
mkdir -p "$cache/archives/partial"
if [ ! -f "$base" ]; then
  fresh=$(mktemp -d /var/tmp/kelvo-debootstrap.XXXXXX)
  debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian
  tar -C "$fresh" -cf "$base.partial" .
  mv "$base.partial" "$base"
  rm -rf "$fresh"
fi

root=$(mktemp -d /var/tmp/kelvo-package-root.XXXXXX)
started=()
cleanup() {
  for pid in "${started[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  local mounted=no
  for mount in var/cache/apt/archives dev proc; do
    umount "$root/$mount" 2>/dev/null || true
    if mountpoint -q "$root/$mount"; then mounted=yes; fi
  done
  if [ "$mounted" = yes ]; then
    # never delete through a mount of this machine's folders
    echo "the root stays in $root: a folder is still mounted there" >&2
  elif [ "$keep" = yes ]; then
    echo "the root stays in $root"
  else
    rm -rf "$root"
  fi
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
# the root's "/" is open to every user, as on an installed system (the
# archive's top folder keeps the mode of the temporary folder it was made in)
chmod 0755 "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# runs a command in the root (as root, or as USER with as USER)
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
as() {
  local user=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="/home/$user" \
    setpriv --reuid="$user" --regid="$user" --init-groups "$@"
}
apt_in_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o Dpkg::Use-Pty=0 "$@" </dev/null; }

failures=0
pass() { echo "ok   $*"; }
fail() {
  echo "FAIL $*" >&2
  failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
equal() { # equal DESCRIPTION ACTUAL EXPECTED
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: '$2', expected '$3'"; fi
}

data=/var/lib/kelvo
# owner, group and mode of a path in the root
# (the root's names of users and groups, not this machine's)
mode_of() { in_root stat -c '%U:%G %a' "$1"; }

# the bills of the installation's database: generate refuses a database
# that holds bills and names their number, changing nothing
bill_count() {
  local said
  said=$(as station1 kelvo-admin generate "$data" 1 2>&1 || true)
  if [[ $said =~ 已有\ ([0-9]+)\ 张单据 ]]; then echo "${BASH_REMATCH[1]}"; else echo "none ($said)"; fi
}

# The program started by USER on a virtual X display: an operator of the
# group sees the login window as the program's first window, a user outside
# the group never does (a message tells them to ask for the group).
program_starts() { # program_starts USER yes|no
  local user=$1 expected=$2 display=:71 shown=no waited=30
  # what the desktop's menu entry runs, read from the installed entry
  local menu_command
  menu_command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.kelvo.kelvo.desktop")
  [ -n "$menu_command" ] || fail "the menu entry names no command"
  if [ "$expected" = no ]; then waited=8; fi
  setsid chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb "$display" -nolisten tcp \
    >/dev/null 2>&1 &
  started+=($!)
  local xvfb=$!
  sleep 2
  setsid chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="/home/$user" \
    DISPLAY="$display" setpriv --reuid="$user" --regid="$user" --init-groups $menu_command \
    >"$root/tmp/kelvo.out" 2>&1 &
  started+=($!)
  local program=$!
  for _ in $(seq 1 "$waited"); do
    if in_root env DISPLAY="$display" xdotool search --name '^系统登陆$' >/dev/null 2>&1; then
      shown=yes
      break
    fi
    sleep 1
  done
  # the write-ahead log's index of the open database: made by the
  # operator's program, usable by the group
  local wal_index
  wal_index=$(mode_of "$data/kelvodata15.0.db-shm" 2>/dev/null || echo missing)
  kill -- "-$program" "-$xvfb" 2>/dev/null || true
  wait "$program" "$xvfb" 2>/dev/null || true
  started=() # ended: their numbers may be another's by the cleanup
  if [ "$expected" = yes ]; then
    equal "the program shows $user its login window" "$shown" yes
    equal "the open database's files are the group's" "$wal_index" "$user:kelvo 660"
  else
    equal "the program shows $user no login window" "$shown" no
  fi
  if grep -qiE 'fatal|could not|cannot' "$root/tmp/kelvo.out"; then
    fail "the program printed: $(cat "$root/tmp/kelvo.out")"
  fi
}

echo "== install $(basename "$deb") on a fresh Debian 12"
cp "$deb" "$root/tmp/kelvo.deb"
apt_in_root update >/dev/null
apt_in_root install --no-install-recommends /tmp/kelvo.deb >"$root/tmp/install.log" 2>&1 \
  || { cat "$root/tmp/install.log"; exit 1; }
apt_in_root install --no-install-recommends xvfb xdotool >/dev/null 2>&1
equal "the programs are on the path" "$(in_root sh -c 'command -v kelvo; command -v kelvo-admin' | tr '\n' ' ')" \
  "/usr/bin/kelvo /usr/bin/kelvo-admin "
group_id=$(in_root getent group kelvo | cut -d: -f3)
check "the system group kelvo" test -n "$group_id" -a "${group_id:-9999}" -lt 1000
equal "the data folder" "$(mode_of $data)" "root:kelvo 2770"
equal "the settings file" "$(mode_of $data/kelvo.ini)" "root:kelvo 660"
equal "the database" "$(mode_of $data/kelvodata15.0.db)" "root:kelvo 660"
equal "the print styles' folder" "$(mode_of $data/Print)" "root:kelvo 2770"
for style in "$root"/usr/share/kelvo/Print/*.fr3; do
  name=$(basename "$style")
  equal "the print style $name" "$(mode_of "$data/Print/$name")" "root:kelvo 660"
done
equal "the backups' folder" "$(mode_of $data/自动备份数据)" "root:kelvo 2770"
check "the sample style is reached from the data folder" test -f "$root/usr/share/kelvo/Print_bak/Sample.fr3" \
  -a "$(readlink "$root$data/Print_bak")" = /usr/share/kelvo/Print_bak
check "the read-me is reached from the data folder" \
  test "$(readlink "$root$data/自述文件.txt")" = /usr/share/kelvo/自述文件.txt
check "nothing in the data folder for others" \
  test -z "$(find "$root$data" ! -type l -perm /o=rwx)"
for file in usr/share/applications/org.kelvo.kelvo.desktop usr/share/metainfo/org.kelvo.kelvo.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/kelvo.svg usr/share/icons/hicolor/48x48/apps/kelvo.png \
  usr/share/man/man1/kelvo-admin.1.gz usr/share/doc/kelvo/copyright usr/share/doc/kelvo/changelog.gz; do
  check "/$file" test -s "$root/$file"
done

echo "== an operator of the group, and a user outside it"
in_root useradd --create-home --groups kelvo station1
in_root useradd --create-home outsider
if as station1 kelvo-admin list-operators "$data" | grep -q 系统管理员; then
  pass "an operator lists the operators"
else
  fail "an operator lists the operators"
fi
if as outsider kelvo-admin list-operators "$data" >/dev/null 2>&1; then
  fail "a user outside the group reads the data"
else
  pass "a user outside the group cannot read the data"
fi
as station1 kelvo-admin generate "$data" 40 >/dev/null
equal "an operator adds bills" "$(bill_count)" 40
equal "the database stays the group's after the operator's write" "$(mode_of $data/kelvodata15.0.db)" "root:kelvo 660"

echo "== the program"
program_starts outsider no
program_starts station1 yes
# KELVO_HOME wins over the data folder
as station1 kelvo-admin init /home/station1/station >/dev/null
setsid chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/station1 QT_QPA_PLATFORM=offscreen \
  KELVO_HOME=/home/station1/station setpriv --reuid=station1 --regid=station1 --init-groups kelvo \
  >/dev/null 2>&1 &
started+=($!)
elsewhere=$!
for _ in $(seq 1 20); do
  [ -e "$root/home/station1/station/kelvodata15.0.db-shm" ] && break
  sleep 1
done
check "KELVO_HOME names the program directory" test -e "$root/home/station1/station/kelvodata15.0.db-shm"
kill -- "-$elsewhere" 2>/dev/null || true
wait "$elsewhere" 2>/dev/null || true
started=()

echo "== upgrade to a higher version"
version=$(dpkg-deb -f "$deb" Version)
newer_version="$version+1"
check "$newer_version is higher than $version" dpkg --compare-versions "$newer_version" gt "$version"
unpacked=$(mktemp -d)
dpkg-deb -R "$deb" "$unpacked/kelvo"
sed -i "s/^Version: .*/Version: $newer_version/" "$unpacked/kelvo/DEBIAN/control"
dpkg-deb --root-owner-group -b "$unpacked/kelvo" "$root/tmp/kelvo-newer.deb" >/dev/null
rm -rf "$unpacked"
settings_before=$(md5sum <"$root$data/kelvo.ini")
styles_before=$(cat "$root$data"/Print/*.fr3 | md5sum)
apt_in_root install --no-install-recommends /tmp/kelvo-newer.deb >/dev/null 2>&1
equal "the newer package is installed" "$(in_root dpkg-query -W -f='${Version}' kelvo)" "$newer_version"
equal "the bills are kept" "$(bill_count)" 40
equal "the settings file is kept" "$(md5sum <"$root$data/kelvo.ini")" "$settings_before"
equal "the print styles in use are kept" "$(cat "$root$data"/Print/*.fr3 | md5sum)" "$styles_before"
equal "the data folder keeps its mode" "$(mode_of $data)" "root:kelvo 2770"
program_starts station1 yes

echo "== remove, purge, install again"
apt_in_root remove kelvo >/dev/null 2>&1
check "remove: the programs are gone" test ! -e "$root/usr/bin/kelvo" -a ! -e "$root/usr/bin/kelvo-admin"
check "remove: the database and settings stay" test -s "$root$data/kelvodata15.0.db" -a -s "$root$data/kelvo.ini"
in_root dpkg --purge kelvo </dev/null >/dev/null
check "purge: the database, settings and print styles stay" \
  test -s "$root$data/kelvodata15.0.db" -a -s "$root$data/kelvo.ini" -a -s "$root$data/Print/ss_sale1.fr3"
check "purge: the links to the program's files are gone" \
  test ! -L "$root$data/Print_bak" -a ! -L "$root$data/自述文件.txt"
check "purge: the group that owns the data stays" test -n "$(in_root getent group kelvo)"
apt_in_root install --no-install-recommends /tmp/kelvo.deb >/dev/null 2>&1
equal "installing again keeps the database" "$(bill_count)" 40
equal "installing again keeps the settings file" "$(md5sum <"$root$data/kelvo.ini")" "$settings_before"
equal "installing again brings the links back" "$(readlink "$root$data/Print_bak")" /usr/share/kelvo/Print_bak

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
