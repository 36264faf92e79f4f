# Sourced with the build folder as $1: the environment every Wine call of
# this project uses, so that results are the same on every machine and
# nothing of Wine lands outside the build folder.
# Drives of the project prefix: X: the source tree, Y: the build folder.
KEM_BUILD=$1
KEM_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$KEM_BUILD/wineprefix"
export HOME="$KEM_BUILD/home"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No debugger on a crash: a crashing test fails at once instead of hanging.
# KEM_DLL_OVERRIDES adds a test's own (for example test stand-ins of system
# libraries, which Wine would otherwise replace with its built-in ones).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d${KEM_DLL_OVERRIDES:+;$KEM_DLL_OVERRIDES}"
export LANG=${KEM_LANG:-en_US.UTF-8}
export LC_ALL=$LANG
export TZ=${TZ:-UTC}
# Libraries of the program folder are found from the test folder too.
export WINEPATH='Y:\bin'
KEM_WINE=/usr/lib/wine/wine64
KEM_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$KEM_WINE" ] || KEM_WINE=$(command -v wine64 || command -v wine)
[ -x "$KEM_WINESERVER" ] || KEM_WINESERVER=$(command -v wineserver)
mkdir -p "$HOME"
# Wine leaves the place and size of a "managed" window (one with a caption)
# to the window manager: on a display without one, a maximised window would
# keep its X window at its normal size. There Wine places every window itself.
# Run with DISPLAY set and the prefix's server reachable.
kem_window_manager_mode() {
  local managed=Y
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || managed=N
  "$KEM_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
    </dev/null >/dev/null 2>&1 || true
}
# Every run of ours that uses the prefix (the program, a test run, a drive)
# enters it and leaves it; only the last one to leave stops the prefix's
# server, so that a second run never ends a program that is still running.
# An entry is the process id and its start time (a reused id is not us).
kem_process_start() { awk '{print $22}' "/proc/$1/stat" 2>/dev/null; }
kem_prefix_enter() {
  mkdir -p "$WINEPREFIX/.kem-users"
  kem_process_start $$ >"$WINEPREFIX/.kem-users/$$"
}
kem_prefix_leave() {
  local dir="$WINEPREFIX/.kem-users"
  [ -d "$dir" ] || return 0
  (
    flock 9
    rm -f "$dir/$$"
    others=0
    for f in "$dir"/*; do
      [ -f "$f" ] || continue
      pid=${f##*/}
      if [ -n "$(cat "$f")" ] && [ "$(kem_process_start "$pid")" = "$(cat "$f")" ]; then
        others=1
      else
        rm -f "$f"
      fi
    done
    [ $others -eq 1 ] || "$KEM_WINESERVER" -k >/dev/null 2>&1
  ) 9>"$dir.lock"
  return 0
}
