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

WALK_NAME=mail
source "$SRC/tools/walk-lib.sh"
walk_display
walk_install drive-mail
rm -rf "$HOME/Lumetra Duvuzo/Mail"

cd "$PROGRAM"
WINEDEBUG=${DRIVE_DEBUG:--all} "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/drive-mail-wine.log" &
PROGRAM_PID=$!
/usr/bin/python3 "$SRC/plugins/mail/tests/drive_mail.py" "$BUILD" "$PROGRAM_PID"
result=$?
kill "$PROGRAM_PID" 2>/dev/null
wait "$PROGRAM_PID" 2>/dev/null
exit $result
