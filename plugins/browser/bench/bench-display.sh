# What the browser's benchmark scripts share; sourced with SRC and BUILD set.
# $1: "own" for an Xvfb of the script's own even when a display is set, else
# one only when none is; $2: what the prefix's wineserver gets when the
# script ends (-k stops it at once, -w waits for it), the Xvfb stopped
# after it. win FILE: the Windows path of a file of the build folder, which
# is drive Y: of the project's prefix.
xvfb=
if [ "$1" = own ] || [ -z "${DISPLAY:-}" ]; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
fi
source "$SRC/tools/wine-env.sh" "$BUILD"
trap '"$KEM_WINESERVER" '"$2"' 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null' EXIT
win() { echo 'Y:\'$(realpath --relative-to="$BUILD" "$1" | tr / '\\'); }
