#!/usr/bin/env bash
# One entry for setting up, building, testing and running the program.
#   kem.sh test   install what is missing, build, run every test under Wine
#   kem.sh run    install what is missing, build, install the program into the
#                 prefix, start it on $DISPLAY (or on Xvfb when there is none)
#   kem.sh build  build only
# BUILD_DIR (default: build) chooses the build folder.
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The user's own home, before the Wine environment points HOME into the build.
USER_HOME=$HOME
BUILD=${BUILD_DIR:-$SRC/build}
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)
TOOLCHAIN=${KEM_TOOLCHAIN:-$SRC/cmake/toolchain-mingw-x64.cmake}

log() { printf '== %s\n' "$*" >&2; }

# Debian packages the build and the tests need. Only what is missing is
# installed, so a second run costs nothing here.
PACKAGES=(
  cmake ninja-build ccache
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64 xvfb xauth x11-utils
  imagemagick libimage-exiftool-perl exiv2 libtiff-tools xdotool ffmpeg
  googletest python3 fonts-dejavu-core fonts-wqy-microhei locales
  # ijl15 builds libjpeg-turbo from Debian's source package (apt-get source
  # and dpkg-source come with dpkg-dev), its SIMD code with nasm.
  dpkg-dev nasm
  # The shipped materials and print templates are 32-bit resource-only
  # libraries (windres and ld of the i686 cross binutils).
  binutils-mingw-w64-i686
  # The stitch engine's tests compute expected values with NumPy.
  python3-numpy
  # The backup benchmark runs beside rsync; the catalogue's beside a native
  # thumbnail loop built with the host's libjpeg.
  rsync libjpeg62-turbo-dev
  # The HTML album's pages are parsed by html5lib and tidy and shown by a
  # headless browser.
  python3-html5lib tidy chromium
  # The help file is compiled with chmcmd and read back by the system
  # Python's chm module.
  fp-utils python3-chm
)

# The 32-bit build needs the i686 cross compiler.
case "$TOOLCHAIN" in
  *i686*) PACKAGES+=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev) ;;
esac

# Locales the tests and the run command set for Wine.
LOCALES=(en_US.UTF-8 de_DE.UTF-8 ja_JP.UTF-8 zh_CN.UTF-8 zh_TW.UTF-8 ko_KR.UTF-8 sk_SK.UTF-8)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

generate_locales() {
  local have; have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  for l in "${LOCALES[@]}"; do
    local want; want=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    echo "$have" | grep -qx "$want" && continue
    log "generating locale $l"
    localedef -i "${l%%.*}" -f UTF-8 "$l" 2>/dev/null || true
  done
}

configure_and_build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    log "configuring in $BUILD"
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" >/dev/null
  fi
  log "building"
  # ccache may reuse results of sources compiled with a precompiled header.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
  # Paths inside the source tree are hashed relative to it, so clones and
  # work trees in other folders share one cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$SRC} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  cmake --build "$BUILD" -- -k 0
}

# The project's own Wine prefix inside the build folder. Drive Z: (the whole
# Unix root) is dropped; X: is the source tree and Y: the build folder.
prepare_prefix() {
  source "$SRC/tools/wine-env.sh" "$BUILD"
  if [ ! -f "$WINEPREFIX/.kem-ready" ]; then
    log "creating the Wine prefix"
    rm -rf "$WINEPREFIX"
    DISPLAY= "$KEM_WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
    "$KEM_WINESERVER" -w
    touch "$WINEPREFIX/.kem-ready"
  fi
  local dd="$WINEPREFIX/dosdevices"
  rm -f "$dd/z:"
  ln -sfn "$SRC" "$dd/x:"
  ln -sfn "$BUILD" "$dd/y:"
  map_cards
}

# Two memory-card letters for the tests, removable as a card reader's:
# R: is the folder cards/r/card of the build, S: cards/s/card on a 5 GB
# memory volume where this user may mount one. Wine takes the drive types
# when its server starts, so they are written before the run's server is
# up. A test pulls a card by renaming its "card" folder (the letter's link
# then leads nowhere), puts it back by renaming it again, and sends
# WM_DEVICECHANGE itself. T: is a fixed drive on a 4 MB memory volume
# (where this user may mount one), for writes that find the disk full;
# U: is a read-only memory volume, for writes that are refused.
CARD_MOUNT=
SMALL_MOUNT=
READONLY_MOUNT=
map_cards() {
  local dd="$WINEPREFIX/dosdevices" cards="$BUILD/cards"
  mkdir -p "$cards/r" "$cards/s"
  if [ "$(id -u)" -eq 0 ] && ! mountpoint -q "$cards/s" &&
     mount -t tmpfs -o size=5g tmpfs "$cards/s" 2>/dev/null; then
    CARD_MOUNT="$cards/s"
  fi
  mkdir -p "$cards/r/card" "$cards/s/card" "$cards/t"
  if [ "$(id -u)" -eq 0 ] && ! mountpoint -q "$cards/t" &&
     mount -t tmpfs -o size=4m tmpfs "$cards/t" 2>/dev/null; then
    SMALL_MOUNT="$cards/t"
  fi
  mkdir -p "$cards/u"
  if [ "$(id -u)" -eq 0 ] && ! mountpoint -q "$cards/u" &&
     mount -t tmpfs -o size=1m,ro tmpfs "$cards/u" 2>/dev/null; then
    READONLY_MOUNT="$cards/u"
  fi
  ln -sfn "$cards/r/card" "$dd/r:"
  ln -sfn "$cards/s/card" "$dd/s:"
  ln -sfn "$cards/t" "$dd/t:"
  ln -sfn "$cards/u" "$dd/u:"
  if ! grep -q '^"s:"="floppy"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    local l
    for l in r: s:; do
      "$KEM_WINE" reg add 'HKLM\Software\Wine\Drives' /v $l /t REG_SZ /d floppy /f </dev/null >/dev/null 2>&1 || true
    done
    "$KEM_WINESERVER" -w
  fi
}

XVFB_PID=
start_display() {
  if [ -n "${KEM_USE_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then return 0; fi
  local fifo; fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n; read -r n <"$fifo"; rm -f "$fifo"
  export DISPLAY=":$n"
}

start_wineserver() {
  # A server already running for this prefix (another run) is used as it is.
  "$KEM_WINESERVER" -p 2>/dev/null || true
  # Warm the prefix once, detached from our output: Wine's helper processes
  # would otherwise hold CTest's output pipe open.
  "$KEM_WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
  # Start the desktop process now: the first process that opens a window
  # would otherwise start it, and it would inherit that test's output pipe.
  "$KEM_WINE" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
}

# Writes the installation values of the program folder, as an installer
# would (registry key, data folder, "lm.ini", album roots): kemsetup.exe,
# built with the helper API library. KEM_INSTALL_LANG picks the language.
install_program() {
  local setup="$BUILD/bin/kemsetup.exe"
  if [ ! -f "$setup" ]; then
    log "kemsetup.exe is not built: the installation values are not written"
    return 0
  fi
  "$KEM_WINE" "$setup" --lang "${KEM_INSTALL_LANG:-ENU}" </dev/null >/dev/null ||
    log "kemsetup.exe failed"
}

# The user's pictures folder as drive P: of the prefix, and the prefix
# user's "My Pictures", so that the program starts in it. KEM_PICTURES
# picks another folder.
# The link is made before the run's first Wine call: the prefix's mount
# manager reads the drive links once, when the server starts, and a drive
# linked later opens by its path but is missing from the drive list (and
# so from My Computer in every folder tree). A server of the prefix that
# another run already started keeps its list; the drive shows once it ends.
PICTURES_MAPPED=
link_pictures() {
  local pictures=${KEM_PICTURES:-}
  if [ -z "$pictures" ]; then
    pictures=$(HOME=$USER_HOME xdg-user-dir PICTURES 2>/dev/null || true)
    [ -n "$pictures" ] && [ "$pictures" != "$USER_HOME" ] || pictures=$USER_HOME/Pictures
  fi
  if [ ! -d "$pictures" ]; then
    # No stale P: of an earlier run pointing elsewhere.
    rm -f "$WINEPREFIX/dosdevices/p:"
    log "no pictures folder at $pictures: drive P: is not mapped"
    return 0
  fi
  ln -sfn "$pictures" "$WINEPREFIX/dosdevices/p:"
  PICTURES_MAPPED=$pictures
}

map_pictures() {
  [ -n "$PICTURES_MAPPED" ] || return 0
  "$KEM_WINE" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'My Pictures' /t REG_EXPAND_SZ /d 'P:\' /f </dev/null >/dev/null 2>&1 || true
  log "the pictures folder $PICTURES_MAPPED is drive P:"
}

# The print tests print through the PDF queue, shared with other runs
# (tools/print-queue.sh).
source "$SRC/tools/print-queue.sh"

stop_all() {
  [ -n "${WINEPREFIX:-}" ] && kem_prefix_leave
  true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$CARD_MOUNT" ] && umount "$CARD_MOUNT" 2>/dev/null || true
  [ -n "$SMALL_MOUNT" ] && umount "$SMALL_MOUNT" 2>/dev/null || true
  [ -n "$READONLY_MOUNT" ] && umount "$READONLY_MOUNT" 2>/dev/null || true
  kem_print_queue_leave
}

cmd=${1:-test}
case "$cmd" in
  build)
    install_missing; generate_locales; configure_and_build ;;
  test)
    # djpeg: the JPEG library's tests compare with its decode.
    # The print tests: the spooler, a PDF printer and the PDF readers.
    # The mail tests: a local SMTP server.
    PACKAGES+=(libjpeg-turbo-progs cups printer-driver-cups-pdf ghostscript poppler-utils)
    PACKAGES+=(python3-aiosmtpd)
    install_missing; generate_locales; configure_and_build
    trap stop_all EXIT
    kem_print_queue_join; prepare_prefix
    kem_prefix_enter
    start_display; start_wineserver
    kem_window_manager_mode
    install_program
    log "running the tests"
    cd "$BUILD"
    # A test that fails is run once more and passes only if that run passes:
    # on a loaded machine a Wine process can, rarely, end before the program
    # starts. Both runs' output is shown.
    ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" ${CTEST_ARGS:-} </dev/null
    ;;
  run)
    # The print functions print to the PDF queue (their files land in ~/PDF).
    PACKAGES+=(cups printer-driver-cups-pdf ghostscript)
    install_missing; generate_locales; configure_and_build; prepare_prefix
    link_pictures
    kem_prefix_enter
    trap stop_all EXIT
    kem_print_queue_join
    if [ -z "${DISPLAY:-}" ]; then
      start_display
      log "no display: the program runs on Xvfb display $DISPLAY"
      log "take a screenshot with: DISPLAY=$DISPLAY import -window root shot.png"
    fi
    kem_window_manager_mode
    install_program
    # The AutoPlay handler, registered as an installer would, in the registry
    # view of its build.
    "$KEM_WINE" regsvr32 /s 'Y:\bin\AutoPlay.dll' </dev/null >/dev/null 2>&1 || log "AutoPlay.dll was not registered"
    map_pictures
    exe="$BUILD/bin/Lumetra Duvuzo.exe"
    if [ -f "$exe" ]; then
      cd "$BUILD/bin"
      rc=0
      "$KEM_WINE" "$exe" "${@:2}" </dev/null || rc=$?
      # The program has ended: stop_all ends the prefix's server with
      # whatever still runs in it when no other run of ours uses it, and a
      # display of our own.
      exit $rc
    else
      log "the program is not built; the program folder is $BUILD/bin:"
      ls "$BUILD/bin" >&2
    fi
    ;;
  *) echo "usage: kem.sh test|run|build" >&2; exit 2 ;;
esac
