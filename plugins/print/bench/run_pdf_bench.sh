#!/usr/bin/env bash
# Print benchmark to the finished PDF: a 12-megapixel camera JPEG
# (orientation 6) printed on an A4 page of the PDF queue by the print job,
# timed from the start of the print until the spooler's PDF is complete,
# next to ImageMagick turning the picture upright, fitting it into A4 at
# 300 dpi as a JPEG-compressed TIFF, and tiff2pdf making the PDF of it.
# Rounds alternate (the print job, then the tools), and medians are shown
# with the machine's load. With BEFORE=path.exe, another build of the
# benchmark program takes its turn in each round too, and the pages of the
# two builds' last PDFs are compared (PSNR of pdftoppm's pages at 300 dpi).
# Usage: run_pdf_bench.sh BUILD_DIR [ROUNDS]   (after a build)
source "$(dirname "$0")/photo-bench-env.sh" "$@"
WORK="$BUILD/bench/print-pdf"
OUTBOX=${KEM_PDF_DIR:-$(getent passwd "$(id -un)" | cut -d: -f6)/PDF}
mkdir -p "$WORK"

nowms() { date +%s%3N; }

# One print by a build of the benchmark program: the milliseconds from its
# start of the print to the complete PDF (one of this page's: its pictures
# are 2479 pixels wide), the PDF kept as $2.
print_once() {
  local program=$1 keep=$2 before out start pdf t
  before=$(ls "$OUTBOX" 2>/dev/null | sort)
  out=$(cd "$DIR" && "$KEM_WINE" "$program" 'fixtures\..\bench_12mp.jpg' 1 </dev/null 2>/dev/null | tr -d '\r')
  start=$(echo "$out" | sed -n 's/^print 1 started at \([0-9]*\) ms.*/\1/p')
  echo "$out" | sed -n 's/^adding the picture.*: \([0-9]*\) ms.*/\1/p' > "$WORK/adding"
  [ -n "$start" ] || { echo "the print job failed: $out" >&2; return 1; }
  for i in $(seq 6000); do
    for pdf in $(comm -13 <(echo "$before") <(ls "$OUTBOX" 2>/dev/null | sort)); do
      if tail -c 64 "$OUTBOX/$pdf" 2>/dev/null | grep -q '%%EOF'; then
        t=$(nowms)
        if pdfimages -list "$OUTBOX/$pdf" 2>/dev/null | awk 'NR > 2 && $4 == 2479 {f = 1} END {exit !f}'; then
          cp "$OUTBOX/$pdf" "$keep"
          echo $((t - start))
          return 0
        fi
        before=$(printf '%s\n%s\n' "$before" "$pdf" | sort)
      fi
    done
    sleep 0.01
  done
  echo "no PDF of the page appeared in $OUTBOX" >&2
  return 1
}

tools_once() {
  local t0 t1
  t0=$(nowms)
  convert "$PIC" -auto-orient -resize 2479x3508 -background white -gravity center -extent 2479x3508 \
    -density 300 -units PixelsPerInch -compress jpeg -quality 92 "$WORK/page.tif" &&
    tiff2pdf -j -o "$WORK/tools.pdf" "$WORK/page.tif"
  t1=$(nowms)
  echo $((t1 - t0))
}

ours_all=() before_all=() tools_all=() adding_all=()
load_before=$(load)
for round in $(seq "$ROUNDS"); do
  line="round $round:"
  if [ -n "${BEFORE:-}" ]; then
    b=$(print_once "$BEFORE" "$WORK/before.pdf") || exit 1
    before_all+=("$b"); line+=" before $b ms,"
  fi
  o=$(print_once hardcopy_bench.exe "$WORK/ours.pdf") || exit 1
  a=$(cat "$WORK/adding")
  t=$(tools_once)
  ours_all+=("$o") tools_all+=("$t") adding_all+=("$a")
  echo "$line print $o ms (adding the picture before it $a ms), ImageMagick and tiff2pdf $t ms"
done
load_after=$(load)
echo "load (1 minute) $load_before before the rounds, $load_after after"
om=$(median "${ours_all[@]}") tm=$(median "${tools_all[@]}")
echo "print to the finished PDF: median $om ms ($(stat -c %s "$WORK/ours.pdf") bytes)"
echo "adding the picture (decode and preview, before the print): median $(median "${adding_all[@]}") ms"
echo "ImageMagick and tiff2pdf: median $tm ms ($(stat -c %s "$WORK/tools.pdf") bytes)"
echo "print / tools: $(echo "scale=2; $om / $tm" | bc)x"
if [ -n "${BEFORE:-}" ]; then
  bm=$(median "${before_all[@]}")
  echo "before: median $bm ms ($(stat -c %s "$WORK/before.pdf") bytes), $(echo "scale=2; $bm / $tm" | bc)x"
  pdftoppm -r 300 -singlefile "$WORK/before.pdf" "$WORK/before" &&
    pdftoppm -r 300 -singlefile "$WORK/ours.pdf" "$WORK/ours" &&
    echo "page against the before build's: PSNR $(compare -metric PSNR "$WORK/before.ppm" "$WORK/ours.ppm" null: 2>&1) dB"
fi
exit 0
