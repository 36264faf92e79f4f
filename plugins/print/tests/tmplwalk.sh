#!/usr/bin/env bash
# Moves and resizes the stamp of a template page with X input from xdotool
# on an Xvfb of its own, by its body and by each of its eight handles, then
# drags object data that another process made up onto it: the page must
# refuse it and go on. Screenshots in build/tests/screens/tmpl-walk-*.png.
# Not a CTest test (the real mouse):
#   plugins/print/tests/tmplwalk.sh [build folder]
set -uo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
source "$SRC/tools/wine-env.sh" "$BUILD"
SHOTS="$BUILD/tests/screens"
DIR="$BUILD/tests/hardcopy"
STATUS="$DIR/out/tmplwalk.txt"
mkdir -p "$SHOTS" "$DIR/out"
fails=0
say() { printf 'tmplwalk: %s\n' "$*"; }
ok() { say "ok   $1"; }
fail() { say "FAIL $1"; fails=$((fails + 1)); }
shot() { sleep 0.3; import -window root "$SHOTS/tmpl-walk-$1.png"; }
drag() {   # x0 y0 x1 y1
  local x y i
  xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.2
  for i in 1 2 3 4 5 6; do
    x=$(( $1 + ($3 - $1) * i / 6 )); y=$(( $2 + ($4 - $2) * i / 6 ))
    xdotool mousemove "$x" "$y" sleep 0.1
  done
  xdotool mouseup 1
}
# The stamp's screen rectangle: the last status line, or its change after $1.
stamp() { tail -1 "$STATUS" | tr -d '\r' | awk '{print $2, $3, $4, $5}'; }
wait_change() {   # old rectangle; waits up to 5 s for another one
  local i
  for i in $(seq 50); do
    [ "$(stamp)" != "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
XVFB=$!
read -r n <"$fifo"; rm -f "$fifo"
export DISPLAY=":$n"
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  kem_prefix_leave
  kill $XVFB 2>/dev/null
}
trap cleanup EXIT
kem_prefix_enter
kem_window_manager_mode

cd "$DIR"
rm -f "$STATUS"
WINEDEBUG=-all "$KEM_WINE" tmplwalk.exe page 'out\tmplwalk.txt' </dev/null >/dev/null 2>&1 &
PIDS+=($!)
for i in $(seq 100); do [ -s "$STATUS" ] && break; sleep 0.2; done
[ -s "$STATUS" ] || { say "FAIL the page does not start"; exit 1; }
sleep 1
shot start
read -r L T R B <<<"$(stamp)"
say "stamp at $L $T $R $B"

# By its body: 60 to the left and 40 up, size kept (page units are whole).
before="$(stamp)"
drag $(( (L + R) / 2 )) $(( (T + B) / 2 )) $(( (L + R) / 2 - 60 )) $(( (T + B) / 2 - 40 ))
wait_change "$before"
read -r l t r b <<<"$(stamp)"
shot moved
if [ $(( l - (L - 60) )) -ge -2 ] && [ $(( l - (L - 60) )) -le 2 ] && [ $(( t - (T - 40) )) -ge -2 ] &&
   [ $(( t - (T - 40) )) -le 2 ] && [ $(( (r - l) - (R - L) )) -ge -1 ] && [ $(( (r - l) - (R - L) )) -le 1 ]; then
  ok "moved by its body to $l $t $r $b"
else
  fail "moved by its body to $l $t $r $b"
fi
tail -1 "$STATUS" | grep -q ' modified' && ok "the page is modified" || fail "the page is not modified"

# By each handle (a point in the band inside the edge): the corner or edge
# opposite stays, the aspect ratio stays.
#   name  grip-x grip-y  dx  dy  fixed corner (x y as l/r t/b)
while read -r name gx gy dx dy fx fy; do
  read -r L T R B <<<"$(stamp)"
  case $gx in l) x=$((L + 2)) ;; r) x=$((R - 3)) ;; *) x=$(( (L + R) / 2 )) ;; esac
  case $gy in t) y=$((T + 2)) ;; b) y=$((B - 3)) ;; *) y=$(( (T + B) / 2 )) ;; esac
  before="$(stamp)"
  drag $x $y $((x + dx)) $((y + dy))
  if ! wait_change "$before"; then fail "$name: the stamp did not change"; shot "$name"; continue; fi
  read -r l t r b <<<"$(stamp)"
  shot "$name"
  want_x=$([ "$fx" = l ] && echo $L || echo $R); got_x=$([ "$fx" = l ] && echo $l || echo $r)
  want_y=$([ "$fy" = t ] && echo $T || echo $B); got_y=$([ "$fy" = t ] && echo $t || echo $b)
  aspect=$(( (r - l) * 1000 / (b - t) )); was=$(( (R - L) * 1000 / (B - T) ))
  if [ $((got_x - want_x)) -ge -2 ] && [ $((got_x - want_x)) -le 2 ] && [ $((got_y - want_y)) -ge -2 ] &&
     [ $((got_y - want_y)) -le 2 ] && [ $(( aspect - was )) -ge -60 ] && [ $(( aspect - was )) -le 60 ]; then
    ok "$name: $L $T $R $B -> $l $t $r $b"
  else
    fail "$name: $L $T $R $B -> $l $t $r $b (fixed $fx$fy, aspect $was -> $aspect)"
  fi
done <<'EOF'
top-left l t -20 -20 r b
top m t 0 -20 r b
top-right r t -15 15 l b
left l m -20 0 r b
right r m -20 0 l t
bottom-left l b 15 -15 r t
bottom m b 0 -15 l t
bottom-right r b -10 -10 l t
EOF

# Object data made up by another process: refused, the stamp stays.
WINEDEBUG=-all "$KEM_WINE" tmplwalk.exe forge </dev/null >"$DIR/out/tmplwalk-forge.txt" 2>&1 &
PIDS+=($!)
for i in $(seq 50); do xdotool search --onlyvisible --name '^forge$' >/dev/null 2>&1 && break; sleep 0.2; done
sleep 1
read -r L T R B <<<"$(stamp)"
before="$(stamp)"
drag 800 200 $(( (L + R) / 2 )) $(( (T + B) / 2 ))
sleep 2
shot forged
refused=$(tail -1 "$STATUS" | tr -d '\r' | awk '{print $NF}')
if [ "$(stamp)" = "$before" ] && [ "${refused:-0}" -gt 0 ] && kill -0 "${PIDS[0]}" 2>/dev/null; then
  ok "forged object data refused over $refused drag positions; the page goes on"
else
  fail "forged object data: stamp $(stamp), was $before; $refused positions refused"
fi
grep -q "effect 0" "$DIR/out/tmplwalk-forge.txt" && ok "the forged drag ended without effect" ||
  fail "the forged drag: $(cat "$DIR/out/tmplwalk-forge.txt")"

say "$fails failed"
[ $fails -eq 0 ]
