#!/usr/bin/env bash
# Walks a save into a read-only file in the real program under Xvfb with
# xdotool; screenshots in build/tests/screens/pe-readonly-*.png. Not a CTest
# test. The picture of the first album is made read-only after a filter
# changed it: Save names the reason ("The selected file is a read-only
# file.") before Save As offers another file; Save As cancelled, Back and
# No to the close question: the browser shows the album it showed, the file
# is unchanged.
#   editors/photo/tests/walk_readonly.sh [build folder]
# Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
WALK_NAME=pe-readonly
source "$SRC/tools/walk-lib.sh" "${1:-}"
PROGRAM="$BUILD/pereadonly"

rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
rm -f "$PROGRAM"/Plugins/IFP_*.kpl
cp "$BUILD/tests/Plugins/IFP_EditTest.kpl" "$PROGRAM/Plugins/"
picture=$PROGRAM/locked.jpg
convert -size 1200x900 gradient:'#6fa8dc-#f6b26b' -quality 92 "$picture"

walk_display
walk_install pereadonly
walk_start pereadonly
rm -f "$album"/locked*.jpg
cp "$picture" "$album/"
before=$(md5sum < "$album/locked.jpg")
walk_browse_first_album
click 340 133 1                     # the picture's thumbnail
shot browser
click 444 57 5                      # Edit
check "the editor opens on the picture" '[ -n "$(window "^locked.jpg - ")" ]' 20
click 522 57; click 578 105 1.5     # Filter > Brightness (the test filter)
click 1127 134 1.5                  # Apply
chmod a-w "$album/locked.jpg"       # read-only, as Windows shows it
click 366 57; click 412 125 3       # Save > Save
shot reason
check "Save names the read-only file" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 5
xdotool key Return; sleep 3         # OK: Save As opens
shot saveas
xdotool key Escape; sleep 2         # Save As cancelled
click 20 25 3                       # Back: the close question
shot question
click 638 546 3                    # No
check "the editor is gone" '[ -z "$(window "^locked.jpg - ")" ]' 10
check "the browser is back" 'mapped "$browser"' 10
sleep 2
shot back
check "the file is unchanged" '[ "$(md5sum < "$album/locked.jpg")" = "$before" ]'
chmod u+w "$album/locked.jpg"
say "$fails failed"
[ $fails -eq 0 ]
