# What the print walks share (sourced after tools/walk-lib.sh): the
# thumbnail pane's Media tab opened on a folder of the user's pictures, and
# all of its thumbnails added to the page.
# open_folder NAME: the folder below C:\users\root\Pictures typed into the
# Media tab's folder field.
open_folder() {
  # The tab's caption reaches this far only as "My Albums": then the
  # folder tab (Media) is chosen.
  local r g b try i
  for try in 1 2 3; do
    read -r r g b <<<"$(screen_pixel 150 113)"
    [ -n "$r" ] && [ $((r + g + b)) -gt 450 ] && break
    xdotool mousemove 214 113 sleep 0.3 click 1 sleep 1
  done
  xdotool mousemove 88 136 sleep 0.2 click 1 sleep 0.2 key End
  for i in $(seq 90); do xdotool key BackSpace; done
  xdotool key Delete type --delay 20 "C:\\users\\root\\Pictures\\$1"
  xdotool key Return
  sleep 3
}
# add_all [SECONDS]: all thumbnails of the pane selected and added, then
# the seconds given to take them.
add_all() {
  xdotool mousemove 60 200 sleep 0.2 click 1 sleep 0.3 key ctrl+a sleep 0.5
  xdotool mousemove 167 1001 sleep 0.2 click 1
  sleep "${1:-0}"
}
