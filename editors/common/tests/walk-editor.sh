# What the editors' walks through the real program share (sourced with
# SRC, the source folder, and BUILD, the build folder, set): the build's
# Wine (tools/wine-env.sh), tools/walk-lib.sh, the program folder and the
# way from the launcher to the editor.
source "$SRC/tools/wine-env.sh" "$BUILD"

# editor_walk_prepare FOLDER NAME: the program folder $BUILD/FOLDER (set
# as PROGRAM), a copy of build/bin whose only filter plug-in is the test
# filter; screenshots in $BUILD/tests/screens as NAME-*.png.
editor_walk_prepare() {
  SHOTS="$BUILD/tests/screens"
  PROGRAM="$BUILD/$1"
  WALK_NAME=$2
  mkdir -p "$SHOTS"
  source "$SRC/tools/walk-lib.sh"
  rm -rf "$PROGRAM"
  cp -r "$BUILD/bin" "$PROGRAM"
  # The test filter alone answers the filter kinds the walks use.
  rm -f "$PROGRAM"/Plugins/IFP_*.kpl
  cp "$BUILD/tests/Plugins/IFP_EditTest.kpl" "$PROGRAM/Plugins/"
}

# editor_walk_open FILE CAPTION WHAT: the program on a display of its own,
# FILE put into the first album (files of its name before the dot taken
# out first), the browser on that album, the file selected, Edit; the
# editor's caption matches CAPTION. Sets album (the album's folder) and
# browser (the browser's window). Coordinates of a 1280 x 1024 screen.
editor_walk_open() {
  local folder name
  folder=$(basename "$PROGRAM")
  name=$(basename "$1")
  walk_display
  walk_install "$folder"
  album="$WINEPREFIX/drive_c/users/$(whoami)/Documents/Lumetra Duvuzo/Album/Photos/My First Album"
  cd "$PROGRAM" || return 1
  WINEDEBUG=-all "$KEM_WINE" "Lumetra Duvuzo.exe" </dev/null >/dev/null 2>"$BUILD/tests/$folder-wine.log" &
  check "the launcher shows" '[ -n "$(window "^Menu$")" ]' 40
  sleep 1
  # The first start made the albums: the file goes into the first one.
  check "the first album exists" '[ -d "$album" ]' 10
  rm -f "$album/${name%%.*}"*
  cp "$1" "$album/"
  click 640 472 6                     # Browse Images
  check "the browser opens" '[ -n "$(window "^Lumetra Duvuzo$")" ]' 20
  browser=$(window "^Lumetra Duvuzo$")
  click 90 164 3                      # the album group "Photos" opens
  click 124 200 3                     # the album "My First Album"
  click 340 133 1                     # the file's thumbnail
  shot browser
  click 444 57 5                      # Edit
  check "the editor opens on the $3" "[ -n \"\$(window \"$2\")\" ]" 20
  check "the browser is hidden under it" '! mapped "$browser"' 10
  shot opened
}
