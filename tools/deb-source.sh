#!/usr/bin/env bash
# Fetches Debian's source package PACKAGE with apt-get and unpacks it (with
# Debian's patches) into DEST, once: a DEST that holds an unpacked tree is
# left as it is, so the build folder caches it.
#   deb-source.sh PACKAGE DEST
# apt-get source needs a deb-src entry; where the system has none, one for
# the release it runs is added (as the build runs as root, or through sudo).
set -euo pipefail
pkg=$1
dest=$2
[ -f "$dest/.kem-unpacked" ] && exit 0

log() { printf '== %s\n' "$*" >&2; }
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
  . /etc/os-release
  list=/etc/apt/sources.list.d/kem-deb-src.sources
  log "adding the deb-src entry $list for $VERSION_CODENAME"
  $SUDO tee "$list" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $SUDO apt-get update -qq
elif ! apt-get source --print-uris "$pkg" >/dev/null 2>&1; then
  # Entries without their index yet.
  $SUDO apt-get update -qq
fi

mkdir -p "$(dirname "$dest")"
work=$(mktemp -d "${dest%/}.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
log "fetching the source package $pkg"
(cd "$work" && apt-get source --download-only -qq "$pkg" >"$work/apt.log" 2>&1) ||
  { cat "$work/apt.log" >&2; echo "deb-source.sh: apt-get source $pkg failed" >&2; exit 1; }
dsc=$(ls "$work"/*.dsc | head -n 1)
rm -rf "$dest"
# apt-get has checked every file against the archive's signed index.
dpkg-source -q --no-check -x "$dsc" "$work/tree" >/dev/null
mv "$work/tree" "$dest"
touch "$dest/.kem-unpacked"
