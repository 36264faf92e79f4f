#!/usr/bin/env bash
# Drives the backup from the launcher under Xvfb as a user would (xdotool),
# saving screenshots in build/tests/screens/backup-walk-*.png: the window
# opens from the launcher's Backup, "All Albums" is ticked and counted, and
# a backup named "Walk" goes to the removable letter R: (a card reader's,
# see tools/kem.sh) holding a 4 MB memory volume: the size message is
# answered Yes, the disk-full question comes when the volume is full, the
# medium is emptied (a fresh one) and OK goes on into Walk#2. Needs root
# for the memory volume (without it the walk stops after the counts).
#   plugins/backup/tests/walk.sh [build folder]   (after bash test.sh)
# Run it when no test runs: it uses the prefix and the card letter R:.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=backup-walk WALK_SAY=walk
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/backup-walk"
CARD="$BUILD/cards/r/card"
shot() { import -window root "$SHOTS/backup-walk-$1.png"; say "screenshot backup-walk-$1.png"; }

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
walk_display
MOUNTED=
cleanup() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
  [ -n "$MOUNTED" ] && umount -l "$CARD"
  kem_prefix_leave; kill $WALK_XVFB 2>/dev/null
}
trap cleanup EXIT

walk_install backup-walk

# The album world of the prefix's user: two albums of 700 KB pictures,
# 6.3 MB in all, and a calendar day.
docs="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
[ -d "$docs" ] || docs=$(find "$WINEPREFIX/drive_c/users" -maxdepth 2 -type d -name Documents | head -1)
albums="$docs/Lumetra Duvuzo/Album"
rm -rf "$albums" "$docs/Lumetra Duvuzo/Calendar"
for a in Trip:5 Family:4; do
  name=${a%%:*}; count=${a##*:}
  mkdir -p "$albums/$name"
  printf '[AlbumInfo]\r\nAlbumType=2\r\n' > "$albums/$name/kemalbum.inf"
  for i in $(seq 1 "$count"); do
    convert -size 640x480 plasma: -attenuate 0.3 +noise Gaussian -quality 100 "$albums/$name/IMG_$name$i.jpg"
    truncate -s 700K "$albums/$name/IMG_$name$i.jpg"
  done
done
say "albums: $(du -sh "$albums" | cut -f1)"

# A 4 MB memory volume on the card letter's folder.
mkdir -p "$CARD"
if [ "$(id -u)" = 0 ] && ! mountpoint -q "$CARD" && mount -t tmpfs -o size=4m walk_card "$CARD" 2>/dev/null; then
  MOUNTED=1
else
  say "no memory volume could be mounted on $CARD (root is needed): the run is left out"
fi

cd "$PROGRAM"
WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/backup-walk-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" '[ -n "$(window "^Menu$")" ]' 30
launcher=$(window "^Menu$")
sleep 1
shot 1-launcher
click_in "$launcher" 584 180
check "the backup window opens" '[ -n "$(window "^Backup$")" ]' 20
frame=$(window "^Backup$")
sleep 1
shot 2-open

# "All Albums" ticked: counted (9 pictures, 6.15 MB).
xdotool mousemove 44 145 sleep 0.2 click 1
sleep 3
shot 3-ticked
# The name, and the drive list opened.
xdotool mousemove 1160 122 sleep 0.2 click 1 sleep 0.2 type --delay 50 Walk
xdotool mousemove 1178 228 sleep 0.2 click 1
sleep 1
shot 4-drives
xdotool mousemove 1139 273 sleep 0.2 click 1
sleep 0.5
[ -n "$MOUNTED" ] || { say "stopped before the run"; exit $fails; }
# Backup: 6.15 MB onto 4 MB, removable: the size message, answered Yes.
xdotool mousemove 1173 995 sleep 0.2 click 1
check "the size message asks" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 20
sleep 0.5
shot 5-size
xdotool key Return
# The volume fills: the disk-full question. The medium is emptied (a fresh
# one) and the run goes on after OK.
check "the size message is answered" '[ -z "$(window "^Lumetra Duvuzo$")" ]' 10
check "the disk-full question comes" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 60
sleep 0.5
shot 6-disk-full
first=$(ls "$CARD/Walk#1/Trip" "$CARD/Walk#1/Family" 2>/dev/null | grep -c jpg)
same=0
for f in "$CARD"/Walk#1/*/*.jpg; do
  cmp -s "$f" "$albums/${f#$CARD/Walk#1/}" && same=$((same + 1))
done
check "Walk#1 holds whole copies before the question ($first)" '[ "$first" -ge 4 ] && [ "$same" = "$first" ]'
check "nothing half-written is left on the full medium" '[ -z "$(find "$CARD" -name "*.tmp")" ]'
rm -rf "$CARD"/*
xdotool key Return
check "the run ends" '[ -z "$(window "^Lumetra Duvuzo$")" ] && [ "$(xdotool search --onlyvisible --name "^Backup$" | wc -l)" = 1 ]' 60
sleep 1
shot 7-done
second=0
for f in "$CARD"/Walk#2/*/*.jpg; do
  cmp -s "$f" "$albums/${f#$CARD/Walk#2/}" && second=$((second + 1))
done
check "Walk#2 holds the other $((9 - first)) pictures whole" '[ "$second" = $((9 - first)) ]'
check "no other volume was made" '[ "$(ls "$CARD")" = "Walk#2" ]'

xdotool key --window "$frame" alt+F4 2>/dev/null
say "$fails failures"
exit $fails
