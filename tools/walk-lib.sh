# What the walks through the real program share: checks that wait,
# screenshots, clicks, windows by title, a display of their own, the
# program's first start. Sourced with SRC (the source tree) and WALK_NAME
# (the screenshots' and messages' prefix) set, and the walk's build folder:
#   source "$SRC/tools/walk-lib.sh" "${1:-}"
# it sets BUILD (that folder, build/ when none is given) with Wine's
# settings for it (wine-env.sh), unless BUILD is set already, and SHOTS
# (build/tests/screens unless set). WALK_SAY, where set, is the messages'
# prefix instead of WALK_NAME, and WALK_SHOT_PAUSE the seconds a screenshot
# waits for the screen to settle (0.5).
if [ -z "${BUILD:-}" ]; then
  BUILD=$(cd "${1:-$SRC/build}" && pwd)
  source "$SRC/tools/wine-env.sh" "$BUILD"
fi
SHOTS=${SHOTS:-$BUILD/tests/screens}
mkdir -p "$SHOTS"
fails=0
say() { printf '%s: %s\n' "${WALK_SAY:-$WALK_NAME}" "$*"; }
# check TEXT CONDITION [SECONDS]: the condition holds, or comes to hold
# within the seconds given (the machine may be slow).
check() {
  local i limit=$(( ${3:-0} * 10 ))
  for i in $(seq 0 $limit); do
    if eval "$2"; then say "ok   $1"; return 0; fi
    [ $i -lt $limit ] && sleep 0.1
  done
  say "FAIL $1"; fails=$((fails + 1))
}
shot() { sleep "${WALK_SHOT_PAUSE:-0.5}"; import -window root "$SHOTS/$WALK_NAME-$1.png"; }
# The colour of a screen pixel of the last screenshot of a name.
pixel() { convert "$SHOTS/$WALK_NAME-$1.png" -format "%[pixel:p{$2,$3}]" info:; }
# The colour of a screen pixel as "r g b".
screen_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | tail -1
}
click() { xdotool mousemove "$1" "$2" sleep 0.3 click 1; sleep "${3:-1}"; }
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# wait_for NAME SECONDS: a window of the name shows within the seconds.
wait_for() {
  local i
  for i in $(seq 1 $(( $2 * 20 ))); do
    [ -n "$(window "$1")" ] && return 0
    sleep 0.05
  done
  return 1
}
# The screen position of a window's upper left corner, as "x y".
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}'; }
# click_in WINDOW X Y: a click at a point in the window's own coordinates.
click_in() {
  local x y
  read -r x y <<<"$(origin "$1")"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 click 1
}

# walk_start NAME: starts the program in $PROGRAM (Wine's messages in
# build/tests/NAME-wine.log) and waits for its launcher and for the first
# album its first start makes ($album, set here).
walk_start() {
  album="$WINEPREFIX/drive_c/users/$(whoami)/Documents/Lumetra Duvuzo/Album/Photos/My First Album"
  cd "$PROGRAM"
  WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/$1-wine.log" &
  check "the launcher shows" '[ -n "$(window "^Menu$")" ]' 40
  sleep 1
  check "the first album exists" '[ -d "$album" ]' 10
}
# From the launcher's Browse Images into the album group "Photos" and its
# first album ($browser: the browser's window).
walk_browse_first_album() {
  click 640 472 6                     # Browse Images
  check "the browser opens" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 20
  browser=$(window "^Lumetra Duvuzo$")
  click 90 164 3                      # the album group "Photos" opens
  click 124 200 3                     # the album "My First Album"
}

# A display of its own for the walk; it and the prefix's wineserver (unless
# another run of ours still uses it) end with the walk.
walk_display() {
  local fifo n
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  WALK_XVFB=$!
  read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
  kem_prefix_enter
  trap 'kem_prefix_leave; kill $WALK_XVFB 2>/dev/null' EXIT
}

# The installer's values for a program folder (its name under the build
# folder); the user's settings as new.
walk_install() {
  "$KEM_WINE" "Y:\\$1\\kemsetup.exe" </dev/null >/dev/null 2>&1
  "$KEM_WINE" reg delete 'HKCU\Software\NORVANE\Lumetra Duvuzo 4' /f </dev/null >/dev/null 2>&1
  "$KEM_WINE" cmd /c exit </dev/null >/dev/null 2>&1
  kem_window_manager_mode
}
