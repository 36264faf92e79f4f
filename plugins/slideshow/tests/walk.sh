#!/usr/bin/env bash
# Walks the slide show as a new user would, in the real program under Xvfb
# with X input from xdotool; screenshots in build/tests/screens/sld-walk-*.png.
# Not a CTest test (it stops the prefix's wineserver when done, unless
# another run of ours still uses it).
#   plugins/slideshow/tests/walk.sh [build folder]   (after bash test.sh)
# Steps: launcher, Slide Show, the first album, Add All, Add; a slide dragged,
# one turned and one deleted; Edit and Back; Circle; captions; Select File, Browse..., two sounds added, OK (the
# registry then holds Sound1 and Sound2); Preview, Stop; Full Screen with
# Right, Enter, Home, End, the bar's Previous and Play, Esc, and ended by
# another program coming to the front; Create Movie with Options (5 fps, 640 x 480)
# read by ffprobe; Screen Saver (the registry names the saver by its short
# path and switches it on), the installed saver run with /s and ended by a
# key. Coordinates are those of a 1280 x 1024 screen.
set -uo pipefail
WALK_NAME=sld-walk
source "$(dirname "${BASH_SOURCE[0]}")/walk_setup.sh" sldwalk "${1:-}"
reg() { "$KEM_WINE" reg query "$1" 2>/dev/null | tr -d '\r'; }
# The value of a registry value ("" when missing).
value() { reg "$1" | awk -v n="$2" '$1 == n {sub(/^ *[^ ]+ +REG_[A-Z_]+ +/, ""); print; exit}'; }
key='HKCU\Software\NORVANE\Lumetra Duvuzo 4\SlideShow'
"$KEM_WINE" reg delete "$key" /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveActive /d 0 /f </dev/null >/dev/null 2>&1
"$KEM_WINE" reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d 'C:\OLD.SCR' /f </dev/null >/dev/null 2>&1

walk_start sldwalk
rm -f "$album"/walk* "$album"/trip.mov "$album"/*.wav
for i in 0 1 2 3; do cp "$FIXTURES/export/s$i.jpg" "$album/walk$i.jpg"; done
cp "$FIXTURES/turned6.jpg" "$album/walk4.jpg"
cp "$FIXTURES/export/portrait.jpg" "$album/walk5.jpg"
cp "$FIXTURES/export/tone4.wav" "$FIXTURES/export/tone6.wav" "$album/"
shot launcher
click 971 499 6                     # Slide Show
check "the slide show opens" '[ -n "$(window "^Slide Show$")" ]' 20
shot frame
click 123 136 2                     # the album drop-down
click 112 172 2                     # the group "Photos" opens
click 149 210 3                     # "My First Album"
click 92 1000 6                     # Add All
shot added
check "six slides on the storyboard" '[ "$(pixel added 805 915)" != "srgb(5,0,0)" ]'
click 60 200 1; click 183 1001 3    # walk0.jpg once more with Add
shot added-one
check "Add puts a seventh slide" 'differ added added-one 60 59 875 888'
# The first slide dragged past the second.
xdotool mousemove 319 917 sleep 0.3 mousedown 1 sleep 0.3 mousemove 360 917 sleep 0.2 mousemove 420 917 sleep 0.2 \
  mousemove 470 917 sleep 0.5 mouseup 1
sleep 1.5
shot dragged
check "the drag reordered the storyboard" 'differ added-one dragged 190 59 280 888'
click 805 915 1                     # the sixth slide (the portrait)
shot selected
click 366 57 1.5; click 420 105 3   # Rotate > Clockwise 90
shot rotated
check "the portrait's thumbnail turned" 'differ selected rotated 82 59 754 888'
xdotool key Delete; sleep 2         # the current slide goes
shot deleted
check "the deleted slide left an empty place" '[ "$(pixel deleted 805 915)" != "$(pixel rotated 805 915)" ]'

# Edit: the picture editor over the frame, which comes back when it closes.
frame=$(window "^Slide Show$")
click 319 917 1                     # the first slide
click 444 57 6                      # Edit
shot editor
check "the editor hides the slide show" '! mapped "$frame"' 20
click 20 25 4                       # the editor's Back
check "the slide show comes back" 'mapped "$frame"' 20
shot edited
click 1173 261 1                    # the transitions
click 1110 414 1                    # Circle
click 1089 340 1                    # Select File
click 1228 340 4                    # Browse...
check "the sounds dialog opens" '[ -n "$(window "^Select Sound$")" ]' 10
click 640 517 1                     # Add (tone4.wav, the first row, is selected)
click 455 465 1                     # tone6.wav
click 640 517 1                     # Add
shot sounds
click 834 681 2                     # OK
check "Sound1 and Sound2 hold the two sounds" \
  '[ "$(value "$key" Sound1 | sed "s/.*\\\\//")" = tone4.wav ] && [ "$(value "$key" Sound2 | sed "s/.*\\\\//")" = tone6.wav ]'
reg "$key"

click 1089 393 0.5                  # File Name
click 1089 416 0.5                  # Shooting Date
click 935 683 4                     # Preview
shot preview
click 935 683 2                     # Stop
shot stopped

click 1189 915 5                    # Full Screen
shot full
xdotool key Right; sleep 2.5
shot full-right
xdotool key Return; sleep 1.5
shot full-paused
xdotool key Home; sleep 2
xdotool key End; sleep 2
shot full-end
click 1142 985 2.5                  # the bar's Previous
shot full-bar-previous
check "the bar's Previous shows another slide" 'differ full-end full-bar-previous 400 300 440 362'
click 1038 985 2                    # the bar's Play
shot full-bar-play
xdotool key Escape; sleep 2
shot full-closed
check "Esc ends the full-screen show" '[ "$(pixel full-closed 60 300)" = "$(pixel stopped 60 300)" ]'
# Another program coming to the front ends the show too.
click 1189 915 4                    # Full Screen
shot full-again
"$KEM_WINE" notepad </dev/null >/dev/null 2>&1 &
other=$!
sleep 5
shot switched-away
check "switching away ends the full-screen show" '[ "$(pixel switched-away 60 300)" != "$(pixel full-again 60 300)" ]'
kill $other 2>/dev/null; wait $other 2>/dev/null
sleep 1

click 1189 1001 4                   # Create Movie
check "the movie save dialog opens" '[ -n "$(window "^Save As$")" ]' 10
click 813 408 2                     # Options
check "Movie Setting opens" '[ -n "$(window "^Movie Setting$")" ]' 10
click 650 490 1; click 612 589 1    # Frame Rate: 5
click 650 535 1; click 640 597 1    # Frame Size: 640 x 480
shot movie-setting
click 678 580 1                     # OK
xdotool mousemove 767 373 sleep 0.2 click 1 sleep 0.2 type --delay 40 "trip"
click 739 710 1                     # Save
shot creating
check "trip.mov is written" '[ -f "$album/trip.mov" ]' 30
sleep 2
shot movie-made
probe=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,width,height,time_base,nb_read_frames -of csv=p=0 "$album/trip.mov" 2>&1)
say "ffprobe: $probe"
check "ffprobe reads mjpeg, 640 x 480, 1/600, 6 frames" '[ "$probe" = "mjpeg,640,480,1/600,6" ]'
audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 "$album/trip.mov" | wc -l)
check "the movie carries the first sound" '[ "$audio" = 1 ]'

click 1189 957 2                    # Screen Saver
shot saver-question
click 586 547 1                     # OK
shot saver-registering
saverdir="$docs/Slideshow"
check "the saver is installed" '[ -f "$saverdir/SlideData.ksd" ] && [ -f "$saverdir/Lumetra Duvuzo.scr" ]' 20
sleep 2
# Frame Duration 3 s, no total time, Circle; the six slides after the header.
header=$(python3 -c 'import struct, sys; print(*struct.unpack("<4s7I", open(sys.argv[1], "rb").read(32)))' \
  "$saverdir/SlideData.ksd")
say "SlideData.ksd header: $header"
check "the data file holds 3000 ms, no total, Circle, six slides" '[ "$header" = "b'"'"'slid'"'"' 80 3000 0 1048585 6 0 0" ]'
desk='HKCU\Control Panel\Desktop'
reg "$desk" | grep -i -E 'scrnsave|ScreenSaveActive'
scr=$(value "$desk" SCRNSAVE.EXE)
check "SCRNSAVE.EXE is the saver's short path" '[ -n "$scr" ] && [ "${scr##*.}" = SCR ] && [ "$scr" = "${scr// /}" ] && [ "$scr" != "C:\\OLD.SCR" ]'
check "the saver is switched on" '[ "$(value "$desk" ScreenSaveActive)" = 1 ]' 20
"$KEM_WINE" "$scr" /s </dev/null >/dev/null 2>&1 &
saver=$!
sleep 5
shot saver
check "the saver shows the first slide" '[ "$(pixel saver 640 512)" != "srgb(0,0,0)" ]'
xdotool key space
check "a key ends the saver" '! kill -0 $saver 2>/dev/null' 20
shot saver-ended

xdotool key --window "$(window "^Slide Show$")" alt+F4 2>/dev/null
say "$fails failed"
[ $fails -eq 0 ]
