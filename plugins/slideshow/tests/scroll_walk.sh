#!/usr/bin/env bash
# The storyboard with fifty slides, scrolled as a user would, in the real
# program under Xvfb with X input from xdotool: the bar's right arrow, a
# click on its track, the thumb dragged, the wheel, and the left arrow.
# Screenshots in build/tests/screens/sld-scroll-*.png. By hand, after
# bash test.sh (it uses the slide show test pictures); not a CTest test.
#   plugins/slideshow/tests/scroll_walk.sh [build folder]
# Coordinates are those of a 1280 x 1024 screen (the bar lies under the
# thumbnails, from x 272 to 1050 at y 957).
set -uo pipefail
WALK_NAME=sld-scroll
source "$(dirname "${BASH_SOURCE[0]}")/walk_setup.sh" sldscroll "${1:-}"

walk_start sldscroll
rm -f "$album"/scroll*
for i in $(seq 0 49); do
  convert "$FIXTURES/export/s$((i % 4)).jpg" -gravity center -pointsize 60 -fill yellow -annotate 0 "$((i + 1))" \
    "$album/scroll$(printf %02d $i).jpg"
done
click 971 499 6                     # Slide Show
check "the slide show opens" '[ -n "$(window "^Slide Show$")" ]' 20
click 123 136 2                     # the album drop-down
click 112 172 2                     # the group "Photos" opens
click 149 210 3                     # "My First Album"
click 92 1000 20                    # Add All
shot added
# The strip's own view: the last slide added is current, at the right.
click 280 957 1                     # the left arrow
shot left-arrow
check "the left arrow scrolls the strip" 'differ added left-arrow 760 70 264 860'
for i in $(seq 1 4); do click 600 957 0.3; done    # the track, left of the thumb: page by page
shot start
click 1042 957 1.5                  # the right arrow
shot right-arrow
check "the right arrow scrolls back" 'differ start right-arrow 760 70 264 860'
click 1022 957 1.5                  # the track right of the thumb: a page
shot page
check "a click on the track pages" 'differ right-arrow page 760 70 264 860'
# The thumb dragged to the middle.
thumb_x=$(convert "$SHOTS/$WALK_NAME-page.png" -crop 720x1+300+957 -colorspace gray -threshold 80% txt:- 2>/dev/null |
  awk -F'[,:]' '/#000000|black/ {print $1 + 300 + 20; exit}')
say "thumb at ${thumb_x:-?}"
xdotool mousemove "${thumb_x:-300}" 957 sleep 0.3 mousedown 1 sleep 0.3 mousemove $((thumb_x - 100)) 957 sleep 0.3 \
  mousemove $((thumb_x - 250)) 957 sleep 0.5 mouseup 1
sleep 1.5
shot thumb
check "the thumb drags the strip back" 'differ page thumb 760 70 264 860'
# The wheel over the strip: toward the user is to the right.
xdotool mousemove 640 880 sleep 0.3 click 5 sleep 0.5 click 5; sleep 1.5
shot wheel-down
check "the wheel scrolls the strip right" 'differ thumb wheel-down 760 70 264 860'
xdotool click 4 sleep 0.5 click 4; sleep 1.5
shot wheel-up
check "and back left" '! differ thumb wheel-up 760 70 264 860'

xdotool key --window "$(window "^Slide Show$")" alt+F4 2>/dev/null
say "$fails failed"
[ $fails -eq 0 ]
