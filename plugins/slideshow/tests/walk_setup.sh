# Sourced by the slide show's walks (walk.sh, scroll_walk.sh) with the
# program folder's name under the build folder and the build folder (may be
# empty): the Wine environment, the walk library, a copy of the program with
# the installer's values, a display of its own, the first album's folder,
# and `differ`. Set WALK_NAME first.
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
source "$SRC/tools/walk-lib.sh" "${2:-}"
PROGRAM="$BUILD/$1"
FIXTURES="$BUILD/tests/slideshow/fixtures"
[ -f "$FIXTURES/export/s0.jpg" ] || { echo "run the slide show tests first (fixtures)" >&2; exit 1; }
rm -rf "$PROGRAM"
cp -r "$BUILD/bin" "$PROGRAM"
walk_display
walk_install "$1"
docs="$WINEPREFIX/drive_c/users/$(whoami)/Documents/Lumetra Duvuzo"
album="$docs/Album/Photos/My First Album"
# Two screenshots differ in more than 50 pixels of a region (w h x y).
differ() {
  local n
  n=$(compare -metric AE -fuzz 5% -extract "${3}x${4}+${5}+${6}" "$SHOTS/$WALK_NAME-$1.png" "$SHOTS/$WALK_NAME-$2.png" null: 2>&1)
  [ "${n%%.*}" -gt 50 ] 2>/dev/null
}
