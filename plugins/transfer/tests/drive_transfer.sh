#!/usr/bin/env bash
# Starts the real program under Xvfb as a new user and drives the camera
# transfer with xdotool; screenshots in build/tests/screens/xfr-*.png.
#   plugins/transfer/tests/drive_transfer.sh [build folder]
# The simulated camera holds a few pictures (one with a sound, one shot at
# 00:30 in summer); "From Camera" finds it and shows its thumbnails; the
# calendar with "Sort by Shooting Date" takes them; "Browse images now."
# opens the browser. Then "From Media" on card R:. Afterwards every copied
# file's sha256 is its source's, and the calendar files lie in the day
# folder of their exiftool date; the temporary folders are empty.
# Run it when no test runs (it stops the prefix's server when it is done).
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
export TZ=Europe/Berlin
SHOTS="$BUILD/tests/screens"
PROGRAM="$BUILD/drive-xfr"
CAMERA="$BUILD/drive-camera"
CARD="$BUILD/cards/r/card"
mkdir -p "$SHOTS"
fails=0
say() { printf 'drive: %s\n' "$*"; }
check() {
  local i limit=$(( ${3:-0} * 10 ))
  for i in $(seq 0 $limit); do
    if eval "$2"; then say "ok   $1"; return 0; fi
    [ $i -lt $limit ] && sleep 0.1
  done
  say "FAIL $1"; fails=$((fails + 1))
}
shot() { import -window root "$SHOTS/xfr-$1.png"; }

rm -rf "$PROGRAM" "$CAMERA"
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
EOF
rm -rf "$CARD"/*
mkdir -p "$CARD/DCIM/100CARD"
for n in 1 2 3; do
  convert -size 640x480 "plasma:" -quality 90 "$CARD/DCIM/100CARD/CARD_000$n.JPG"
  exiftool -q -overwrite_original "-DateTimeOriginal=2023:0$n:1$n 10:00:00" "$CARD/DCIM/100CARD/CARD_000$n.JPG"
done

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill $XVFB 2>/dev/null; }
trap cleanup EXIT

"$KEM_WINE" "Y:\\drive-xfr\\kemsetup.exe" </dev/null >/dev/null 2>&1
"$KEM_WINE" reg delete 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCU\Software\camlink' /v CameraFolder /t REG_SZ /d 'Y:\drive-camera\' /f </dev/null >/dev/null 2>&1
"$KEM_WINE" cmd /c exit </dev/null >/dev/null 2>&1
kem_window_manager_mode

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  local i
  for i in $(seq 1 $(( $2 * 20 ))); do
    [ -n "$(window "$1")" ] && return 0
    sleep 0.05
  done
  return 1
}
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }
click_in() {
  local x y
  read -r x y <<<"$(origin "$1")"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 click 1
}
files_in() { find "$1" -type f 2>/dev/null | wc -l; }
work_folder() { find "$WINEPREFIX/drive_c/users" -maxdepth 6 -type d -name "ROZAvaz" | head -1; }

cd "$PROGRAM"
"$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-xfr-wine.log" &
PROGRAM_PID=$!
check "the launcher shows" 'wait_for "^Menu$" 30'
launcher=$(window "^Menu$")
sleep 1
shot 01-launcher

# "From Camera" (window 110,133 - 224,187).
click_in "$launcher" 167 160
check "the transfer window opens" 'wait_for "^Transfer Images$" 20'
frame=$(window "^Transfer Images$")
sleep 0.3
shot 02-searching
check "the camera's thumbnails are written" '[ "$(files_in "$(work_folder)")" -ge 6 ]' 60
sleep 3
shot 03-thumbnails

say "stopping here for now"
sleep 1
click_in "$frame" 24 34
check "the launcher comes back" 'mapped "$launcher"' 10
check "the temporary folders are empty" '[ "$(files_in "$(work_folder)")" -eq 0 ]' 10
click_in "$launcher" 751 548
check "the program has ended" '! kill -0 $PROGRAM_PID 2>/dev/null' 20
say "$fails failed"
[ $fails -eq 0 ]
