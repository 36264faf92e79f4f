#!/usr/bin/env bash
# Starts the real program under Xvfb as a new user and drives the camera
# transfer with xdotool; screenshots in build/tests/screens/xfr-*.png.
#   plugins/transfer/tests/drive_transfer.sh [build folder]
# The simulated camera holds a few pictures (one with a sound, one shot at
# 00:30 in summer); "From Camera" finds it and shows its thumbnails; the
# calendar with "Sort by Shooting Date" takes them; "Browse images now."
# opens the browser on the first day album. Then "From Media" on card R:
# (typed after the folder dialog is closed) into the group "Photos", which
# asks for a new album, and a camera picture dragged onto an album. Every
# copied file's sha256 is its source's, the calendar files lie in the day
# folder of their exiftool date, and the temporary folders are empty.
# Run it when no test runs (it stops the prefix's server when it is done).
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=xfr WALK_SAY=drive WALK_SHOT_PAUSE=0
source "$SRC/tools/walk-lib.sh" "${1:-}"
export TZ=Europe/Berlin
PROGRAM="$BUILD/drive-xfr"
CAMERA="$BUILD/drive-camera"
CARD="$BUILD/cards/r/card"

rm -rf "$PROGRAM" "$CAMERA" "$HOME/Lumetra Duvuzo"
cp -r "$BUILD/bin" "$PROGRAM"
# The camera: five pictures with thumbnails and dates, one of them with a
# sound, one shot at 00:30 on a summer day.
python3 "$SRC/plugins/transfer/bench/make_camera.py" "$CAMERA" 4 >/dev/null
python3 - "$CAMERA" <<'EOF'
import os, sys, wave
folder = os.path.join(sys.argv[1], "DCIM", "100BENCH")
data = open(os.path.join(folder, "IMG_0001.JPG"), "rb").read()
# The same picture shot at 00:30 on 14 July.
at = data.find(b"2024:")
open(os.path.join(folder, "IMG_0005.JPG"), "wb").write(data[:at] + b"2024:07:14 00:30:00" + data[at + 19:])
w = wave.open(os.path.join(folder, "IMG_0002.WAV"), "wb")
w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000); w.writeframes(bytes(range(256)) * 20); w.close()
# Each download step waits a little, so that the windows of the search and
# of the thumbnails stay long enough to be photographed.
open(os.path.join(sys.argv[1], "camera.ini"), "w").write("[camera]\nDelay=150\n")
EOF
rm -rf "$CARD"/*
mkdir -p "$CARD/DCIM/100CARD"
for n in 1 2 3; do
  convert -size 640x480 "plasma:" -quality 90 "$CARD/DCIM/100CARD/CARD_000$n.JPG"
  exiftool -q -overwrite_original "-DateTimeOriginal=2023:0$n:1$n 10:00:00" "$CARD/DCIM/100CARD/CARD_000$n.JPG"
done

walk_display
trap 'kem_prefix_leave; kill $WALK_XVFB 2>/dev/null; rm -rf "$CARD/DCIM"' EXIT
walk_install drive-xfr
"$KEM_WINE" reg add 'HKCU\Software\camlink' /v CameraFolder /t REG_SZ /d 'Y:\drive-camera\' /f </dev/null >/dev/null 2>&1
files_in() { find "$1" -type f 2>/dev/null | wc -l; }
calendar_root() { echo "$HOME/Lumetra Duvuzo/Calendar"; }
ALBUMS="$HOME/Lumetra Duvuzo/Album"
calendar_files() { [ -n "$(calendar_root)" ] && find "$(calendar_root)" -type f -iname "*.jpg" 2>/dev/null; }
work_folder() { find "$WINEPREFIX/drive_c/users" -maxdepth 6 -type d -name "ROZAvaz" | head -1; }

cd "$PROGRAM"
WINEDEBUG=${DRIVE_DEBUG:--all} "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-xfr-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" 'wait_for "^Menu$" 30'
launcher=$(window "^Menu$")
sleep 1
shot 01-launcher

# "From Camera" (window 110,133 - 224,187).
click_in "$launcher" 167 160
check "the search window shows" 'wait_for "^Searching...$" 20'
shot 02-searching
check "the thumbnails are fetched with progress" 'wait_for "^Getting thumbnails...$" 20'
shot 02-getting-thumbnails
check "the transfer window opens" 'wait_for "^Transfer Images$" 20'
frame=$(window "^Transfer Images$")
check "the camera's thumbnails are written" '[ "$(files_in "$(work_folder)")" -ge 6 ]' 60
sleep 3
shot 03-thumbnails

# The destination: the calendar, by shooting date (the combo box of the
# right pane, then its second entry).
xdotool mousemove 800 138 sleep 0.3 click 1
sleep 1
shot 04-combo
xdotool key Down sleep 0.2 key Return
sleep 1
shot 05-calendar
# Transfer (the button under the calendar); the end offers "Browse images
# now.".
xdotool mousemove 334 914 sleep 0.3 click 1
dialog() {   # the transfer's progress dialog: the small "Transfer Images"
  local w
  for w in $(xdotool search --onlyvisible --name "^Transfer Images$" 2>/dev/null); do
    xwininfo -id "$w" | awk '/^  Width:/{w=$2} END{exit !(w < 700)}' && { echo "$w"; return; }
  done
}
check "the progress dialog shows" '[ -n "$(dialog)" ]' 20
sleep 0.2
shot 06-progress
# The percentage above the bar follows it (photographed again mid-run).
sleep 1.5
shot 06b-progress-later
check "the transfer ends" '[ -n "$(dialog)" ] && [ -n "$(calendar_files)" ]' 60
sleep 2
shot 07-end
click_in "$(dialog)" 216 140
check "the browser opens" 'wait_for "^Lumetra Duvuzo$" 30'
sleep 3
shot 08-browser
browser=$(window "^Lumetra Duvuzo$")
click_in "$browser" 24 34
check "the launcher comes back after the browser" 'mapped "$launcher"' 15
check "the temporary folders are empty after the camera" '[ "$(files_in "$(work_folder)")" -eq 0 ]' 10
# Every camera file arrived whole, in the day folder of its exiftool date
# (the sound beside its picture).
same_copy() {   # source, copy
  [ -f "$2" ] && [ "$(sha256sum <"$1")" = "$(sha256sum <"$2")" ]
}
in_date_folder() {   # the copy lies in YYYY/MM/DD of its shooting date
  local day; day=$(exiftool -s3 -d "%Y/%m/%d" -DateTimeOriginal "$1")
  [ -n "$day" ] && [ "$(dirname "$1")" = "$(calendar_root)/$day" ]
}
for f in "$CAMERA"/DCIM/100BENCH/*.JPG; do
  copy=$(find "$(calendar_root)" -name "$(basename "$f")" | head -1)
  check "$(basename "$f") copied whole" 'same_copy "$f" "$copy"'
  check "$(basename "$f") in its day folder" 'in_date_folder "$copy"'
done
sound=$(find "$(calendar_root)" -name IMG_0002.WAV | head -1)
check "the sound copied whole beside its picture" \
  'same_copy "$CAMERA/DCIM/100BENCH/IMG_0002.WAV" "$sound" && [ -f "$(dirname "$sound")/IMG_0002.JPG" ]'
check "the 00:30 summer shot is on 14 July" '[ -f "$(calendar_root)/2024/07/14/IMG_0005.JPG" ]'

# "From Media" (window 174,201 - 288,255): the folder dialog opens at once;
# the user closes it and types the card's folder instead.
click_in "$launcher" 231 228
check "the transfer window opens on the media page" 'wait_for "^Transfer Images$" 20'
frame=$(window "^Transfer Images$")
sleep 2
shot 09-media-dialog
xdotool key Escape
sleep 1
xdotool mousemove 66 146 sleep 0.2 click 1 sleep 0.2 type --delay 30 'R:\DCIM\100CARD'
xdotool key Return
sleep 3
shot 10-media
# The album kind, then the group "Photos": a new album is asked for.
xdotool mousemove 800 138 sleep 0.3 click 1 sleep 0.5 key Up sleep 0.2 key Return
sleep 1
xdotool mousemove 345 188 sleep 0.3 click 1
sleep 1
shot 11-group
xdotool mousemove 334 914 sleep 0.3 click 1
sleep 2
shot 12-new-album
check "the create-album question shows" '[ -n "$(window "^Create New Album$")" ]' 10
xdotool type --delay 30 'Beach'
xdotool key Return
check "the card's transfer ends" '[ -n "$(dialog)" ] && [ -f "$ALBUMS/Photos/Beach/CARD_0003.JPG" ]' 60
sleep 2
shot 13-media-end
click_in "$(dialog)" 374 139
sleep 1
for n in 1 2 3; do
  check "CARD_000$n.JPG copied whole into the new album" \
    'same_copy "$CARD/DCIM/100CARD/CARD_000$n.JPG" "$ALBUMS/Photos/Beach/CARD_000$n.JPG"'
done
shot 14-media-done
# The camera tab; its items dragged onto "My First Album" are fetched on
# the drop.
xdotool mousemove 214 113 sleep 0.3 click 1
check "the camera's thumbnails are written again" '[ "$(files_in "$(work_folder)")" -ge 6 ]' 60
sleep 3
shot 15-camera-again
xdotool mousemove 60 167 sleep 0.3 click 1 sleep 1.2 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $(( 60 + step * 73 )) $(( 167 + step * 6 )) sleep 0.1
done
sleep 0.5
shot 16-dragging
xdotool mouseup 1
check "the dragged picture arrives whole" \
  'same_copy "$CAMERA/DCIM/100BENCH/IMG_0001.JPG" "$ALBUMS/Photos/My First Album/IMG_0001.JPG"' 30
sleep 1
shot 17-dropped
frame=$(window "^Transfer Images$")
[ -n "$frame" ] && click_in "$frame" 24 34
check "the launcher comes back" 'mapped "$launcher"' 10
check "the temporary folders are empty at the end" '[ "$(files_in "$(work_folder)")" -eq 0 ]' 10
click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
[ $fails -eq 0 ]
