#!/usr/bin/env bash
# Starts the real program under Xvfb as a new user and drives the e-mail
# plug-in with xdotool (drive_mail.py); screenshots in
# build/tests/screens/mail-*.png. The mail goes to aiosmtpd on 127.0.0.1
# port 25, the account's only port (run it as root), and is read back with
# Python's email parser, exiftool and ImageMagick.
#   plugins/mail/tests/drive_mail.sh [build folder]
# Run it when no test runs (it stops the prefix's server when it is done).
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
export TZ=Europe/Berlin
PROGRAM="$BUILD/drive-mail"
rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
kem_prefix_enter
cleanup() { kem_prefix_leave; kill $XVFB 2>/dev/null; }
trap cleanup EXIT

"$KEM_WINE" "Y:\\drive-mail\\kemsetup.exe" </dev/null >/dev/null 2>&1
"$KEM_WINE" reg delete 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /f </dev/null >/dev/null 2>&1
"$KEM_WINE" cmd /c exit </dev/null >/dev/null 2>&1
kem_window_manager_mode
rm -rf "$HOME/Lumetra Duvuzo/Mail"

cd "$PROGRAM"
WINEDEBUG=${DRIVE_DEBUG:--all} "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-mail-wine.log" &
PROGRAM_PID=$!
/usr/bin/python3 "$SRC/plugins/mail/tests/drive_mail.py" "$BUILD" "$PROGRAM_PID"
result=$?
kill "$PROGRAM_PID" 2>/dev/null
wait "$PROGRAM_PID" 2>/dev/null
exit $result
