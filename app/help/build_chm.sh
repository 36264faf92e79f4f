#!/usr/bin/env bash
# Compiles the help project into the help file.
# Usage: build_chm.sh PROJECT_DIR WORK_DIR OUTPUT
#
# chmcmd writes each context id's page into the file's map as the
# project's own folder joined to the page's name (an absolute path of the
# build machine, which no help viewer finds inside the file). So the
# project is compiled in a mount namespace whose root is a copy of the
# project (with /usr bound into it for the compiler and its libraries):
# there the folder is "/" and the map names "/page.htm", the page's path
# inside the file. chmcmd reports missing files and broken sections as
# errors or warnings and still exits with 0; either fails the build.
set -euo pipefail
project=$(cd "$1" && pwd)
work=$2
output=$3
chmcmd=$(command -v chmcmd) || { echo "chmcmd not found (Debian's fp-utils)" >&2; exit 1; }
chmcmd=$(readlink -f "$chmcmd")
hhp=$(cd "$project" && ls *.hhp)

# /usr is bound into the copy only inside the compiler's own namespace; never
# clear a folder that has it bound here.
if mountpoint -q "$work/root/usr" 2>/dev/null; then
  echo "$work/root/usr is a mount point; not clearing $work" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/root/usr"
cp -r "$project"/. "$work/root/"
ln -s usr/lib "$work/root/lib"
[ -d /usr/lib64 ] && ln -s usr/lib64 "$work/root/lib64"
root=$(cd "$work/root" && pwd)

set +e
unshare --user --map-root-user --mount sh -c '
  mount --rbind /usr "$1/usr" && cd "$1" && exec chroot "$1" "$2" "/$3"' sh "$root" "$chmcmd" "$hhp" \
  >"$work/chmcmd.log" 2>&1
rc=$?
set -e
cat "$work/chmcmd.log"
if [ $rc -ne 0 ]; then
  echo "chmcmd failed ($rc)" >&2
  exit 1
fi
if grep -qE '^(Error|Warning):' "$work/chmcmd.log"; then
  echo "chmcmd reported errors or warnings for the help project" >&2
  exit 1
fi
name=$(sed -n 's/^Compiled file=//p' "$project/$hhp" | tr -d '\r')
[ -s "$root/$name" ] || { echo "chmcmd wrote no $name" >&2; exit 1; }
cp "$root/$name" "$output.tmp"
mv -f "$output.tmp" "$output"
