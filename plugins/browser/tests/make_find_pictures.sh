#!/usr/bin/env bash
# Makes the tree the file search is tested on, in folder $1 (find/ inside
# it): small pictures whose shooting date and user comment exiftool writes,
# an impossible date, an all-zero date, a picture without Exif, a hidden
# picture, a picture with its linked sound and a sound of its own; and the
# card-copy pictures (card/): a landscape and a portrait picture with Exif;
# and two pictures with double-byte names (find_dbcs/).
set -euo pipefail
out=$1/find
card=$1/card
dbcs=$1/find_dbcs
rm -rf "$out" "$card" "$dbcs"
mkdir -p "$out/trip/nested/deep" "$out/home" "$card" "$dbcs"

picture() {   # file colour date comment
  convert -size 64x48 "xc:$2" -quality 85 "$1"
  local args=(-q -overwrite_original -Make=Lumetra -Model=Find)
  [ -n "$3" ] && args+=("-DateTimeOriginal#=$3")
  [ -n "$4" ] && args+=("-UserComment=$4")
  exiftool "${args[@]}" "$1"
}

picture "$out/trip/beach_01.jpg" '#2a6fb0' '2025:07:14 09:30:00' 'Sunset at the beach'
picture "$out/trip/beach_02.jpg" '#3a7fc0' '2025:07:15 17:00:00' 'Family picnic'
picture "$out/trip/Mountain_View.JPG" '#4a8f50' '2025:08:02 12:00:00' 'Summit at noon'
picture "$out/trip/nested/deep/beach_deep.jpg" '#5a9fd0' '2025:07:20 20:15:00' 'sunset, second evening'
picture "$out/home/cat.jpg" '#c08040' '2024:12:24 18:00:00' 'Christmas cat'
picture "$out/home/impossible.jpg" '#808080' '2025:02:30 10:00:00' 'Sunset that never was'
picture "$out/home/zero_date.jpg" '#909090' '0000:00:00 00:00:00' 'Sunset without a clock'
picture "$out/home/.beach_hidden.jpg" '#a0a0a0' '2025:07:14 09:30:00' 'Sunset at the beach'
convert -size 64x48 xc:'#b0b0b0' "$out/home/beach_plain.jpg"
# Double-byte names (run in the Japanese locale): the second byte of the
# first character of one is an upper-case letter's code, of the other the
# small letter's.
picture "$dbcs/アルバム.jpg" '#c0c040' '2025:07:14 09:30:00' ''
picture "$dbcs/ヂルバム.jpg" '#c040c0' '2025:07:14 09:30:00' ''
# cat.jpg's linked sound, and a sound of its own.
sox -n -r 8000 -c 1 -b 16 "$out/home/cat.wav" trim 0 0.2 2>/dev/null ||
  python3 -c 'import wave,sys; w=wave.open(sys.argv[1],"wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000); w.writeframes(b"\0\0"*1600); w.close()' "$out/home/cat.wav"
cp "$out/home/cat.wav" "$out/home/beach_song.wav"

# Card-copy pictures: a 4:3 landscape and a 3:4 portrait, red on the left
# half and blue on the right, with Exif.
convert -size 320x240 xc:'#d02020' -fill '#2020d0' -draw 'rectangle 160,0 319,239' -quality 92 "$card/landscape.jpg"
convert -size 480x640 xc:'#d02020' -fill '#2020d0' -draw 'rectangle 240,0 479,639' -quality 92 "$card/portrait.jpg"
for f in "$card/landscape.jpg" "$card/portrait.jpg"; do
  exiftool -q -overwrite_original -Make=Lumetra -Model=Card '-DateTimeOriginal=2025:07:14 09:30:00' \
    '-UserComment=Card copy' "$f"
done
cp "$out/home/cat.wav" "$card/landscape.wav"
touch "$out/.done"
