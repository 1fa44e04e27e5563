#!/usr/bin/env bash
# Builds the Debian package build-deb/kelvo_<version>_<arch>.deb from the
# sources: configures build-deb/ for the installation prefix /usr, builds the
# two programs, installs them with the files of packaging/ into a staging
# folder, adds the maintainer scripts and a control file whose run-time
# dependencies dpkg-shlibdeps reads from the programs, and checks the
# package with lintian (an error fails the build).
#
#   scripts/package.sh            # the package of the version in CMakeLists.txt
#   KELVO_PACKAGE_VERSION=15.0.5253.39090 scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-deb"

"$root/scripts/install-deps.sh"
# the tools that make and check the package
tools=(dpkg-dev lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

version=${KELVO_PACKAGE_VERSION:-$(sed -n 's/^project(kelvo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}
arch=$(dpkg --print-architecture)
maintainer=${KELVO_MAINTAINER:-"Kelvo developers <kelvo@example.com>"}
deb="$out/kelvo_${version}_${arch}.deb"

# Only the two programs are built, not the tests; the linker makes the
# relocations read-only (relro, now) as Debian's programs have them.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
cmake --build "$out" --parallel "$(nproc)" --target kelvo kelvo-admin

stage="$out/stage"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$out"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage"/usr/bin/kelvo "$stage"/usr/bin/kelvo-admin
gzip -9n "$stage"/usr/share/man/man1/*.1

doc="$stage/usr/share/doc/kelvo"
mkdir -p "$doc"
install -m 0644 "$root/packaging/debian/copyright" "$doc/copyright"
ln -s ../../kelvo/自述文件.txt "$doc/自述文件.txt"
# one entry for this version, dated by the sources' last commit
when=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
{
  printf 'kelvo (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * The weighing bill program, version %s.\n\n' "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "@$when")"
} | gzip -9n > "$doc/changelog.gz"

# files read by everyone, programs and folders runnable by everyone
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*

mkdir -p "$stage/DEBIAN"
install -m 0755 "$root/packaging/debian/postinst" "$root/packaging/debian/postrm" "$stage/DEBIAN/"

# dpkg-shlibdeps wants a source package's control file beside it
shlib_dir=$(mktemp -d)
trap 'rm -rf "$shlib_dir"' EXIT
mkdir -p "$shlib_dir/debian"
printf 'Source: kelvo\n\nPackage: kelvo\nArchitecture: any\n' > "$shlib_dir/debian/control"
shlibs=$(cd "$shlib_dir" && dpkg-shlibdeps -O "$stage/usr/bin/kelvo" "$stage/usr/bin/kelvo-admin" \
  | sed -n 's/^shlibs:Depends=//p')

(cd "$stage" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k2) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)

cat > "$stage/DEBIAN/control" <<CONTROL
Package: kelvo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: $shlibs, adduser, fonts-noto-cjk, fonts-liberation2
Recommends: qt6-translations-l10n, postgresql-client
Section: misc
Priority: optional
Description: weighing bill program for weighing stations
 Operators of a weighing station enter, keep, search and print the weighing
 bills (计量单) of the vehicles crossing the weighbridge, with print styles
 laid out in the program's report designer. The bills are kept in an
 encrypted database in /var/lib/kelvo, shared by the operators of the group
 kelvo, or in one PostgreSQL database shared by several stations.
 .
 The package holds the program (in the desktop's menu as 计量单打印软件,
 "Weighing Bills") and the administration tool kelvo-admin. The user
 interface is Simplified Chinese.
CONTROL

rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb"
echo "$deb"

# the menu entry and the AppStream data, where the machine has the checkers
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$stage"/usr/share/applications/*.desktop
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$stage"/usr/share/metainfo/*.metainfo.xml
fi

# the package's check: errors fail, warnings are shown
if ! lintian --fail-on error --tag-display-limit 0 "$deb"; then
  echo "lintian found errors in $deb" >&2
  exit 1
fi
