# What the filters' walks share (sourced after tools/walk-lib.sh, with
# PROGRAM set): a drag in six steps, the Image menu, the buttons of the
# editors' filter strip, and the way from the launcher to the first album
# in the browser. Coordinates are those of a 1280 x 1024 screen.
APPLY="1222 1003"; CANCEL="1110 1010"; UNDO="24 1007"
drag() {   # x0 y0 x1 y1
  local x y i
  xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1
  for i in 1 2 3 4 5 6; do
    x=$(( $1 + ($3 - $1) * i / 6 )); y=$(( $2 + ($4 - $2) * i / 6 ))
    xdotool mousemove "$x" "$y" sleep 0.1
  done
  xdotool mouseup 1
  sleep 1
}
image() { click 444 57; click 480 "$1" 2; }   # the Image menu's item at a height

# walk_open_album FILE...: the program of $PROGRAM started (walk_start),
# the files put into the first album ($album, where copies of earlier walks
# are removed), and the album opened in the browser.
walk_open_album() {
  walk_start "$(basename "$PROGRAM")"
  local f
  for f in "$@"; do
    f=$(basename "$f")
    rm -f "$album/${f%.*}"*
  done
  cp "$@" "$album/"
  walk_browse_first_album
}
