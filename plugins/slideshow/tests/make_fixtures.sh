#!/usr/bin/env bash
# The storyboard's and player's pictures: camera-like JPEGs with dates and
# orientations, a panorama, a single pixel and damaged files.
#   make_fixtures.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
mkdir -p "$out/a.b"
cd "$out"
# A picture whose top third is red, so that turning shows.
mk() { convert -size "$1" xc:blue -fill red -draw "rectangle 0,0 ${2}" -quality 92 "$3"; }
mk 640x480 "639,159" plain.jpg
exiftool -q -overwrite_original -DateTimeOriginal="2003:05:12 10:20:30" plain.jpg
# Stored sideways: each shows upright (red on top) only when turned by its
# orientation (6 a quarter clockwise, 8 a quarter counterclockwise).
convert -size 480x640 xc:blue -fill red -draw "rectangle 0,0 159,639" -quality 92 turned6.jpg
exiftool -q -overwrite_original -Orientation=6 -n -DateTimeOriginal="2004:01:02 03:04:05" turned6.jpg
convert -size 480x640 xc:blue -fill red -draw "rectangle 320,0 479,639" -quality 92 turned8.jpg
exiftool -q -overwrite_original -Orientation=8 -n turned8.jpg
exiftool -q -overwrite_original -DateTimeOriginal="1899:12:31 00:00:00" turned8.jpg
# Orientation 1 (as stored) and 3 (stored upside down, red at the bottom).
mk 640x480 "639,159" turned1.jpg
exiftool -q -overwrite_original -Orientation=1 -n turned1.jpg
convert -size 640x480 xc:blue -fill red -draw "rectangle 0,320 639,479" -quality 92 turned3.jpg
exiftool -q -overwrite_original -Orientation=3 -n turned3.jpg
# A panorama as wide as this machine's ImageMagick makes them.
mk 16000x10 "15999,2" pano.jpg
convert -size 1x1 xc:green tiny.jpg
cp plain.jpg a.b/pic.jpg
cp plain.jpg nosound.jpg
head -c 2000 plain.jpg > truncated.jpg
: > empty.jpg
# One second of silence as the linked sound.
python3 - <<'PY'
import struct, wave
w = wave.open("a.b/pic.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(b"\0\0" * 8000); w.close()
PY
echo "not a picture" > notes.txt
# A photo-like picture and how ImageMagick fits it on a 1280 x 1024 screen.
convert -size 1600x1200 gradient:orange-navy -fill white -draw "circle 800,600 800,300" \
  -fill green -draw "rectangle 100,100 500,400" -quality 95 photo.jpg
convert photo.jpg -resize 1280x1024 -background black -gravity center -extent 1280x1024 -type TrueColor photo_full.bmp
# The exports' slides: ten smooth photo-like pictures, a portrait, a TIFF.
mkdir -p export
for i in 0 1 2 3 4 5 6 7 8 9; do
  convert -size 640x480 gradient:"rgb($((i * 25)),40,200)-rgb(250,$((200 - i * 15)),30)" \
    -fill white -draw "circle $((100 + i * 40)),240 $((100 + i * 40)),160" -quality 95 "export/s$i.jpg"
done
convert -size 480x640 gradient:yellow-purple -fill cyan -draw "rectangle 120,200 360,440" -blur 0x4 -quality 95 \
  export/portrait.jpg
convert -size 400x300 gradient:green-white -depth 8 -compress none -type TrueColor export/picture.tif
# Sounds: tones of 4 and 6 seconds, an empty and a cut-short Wave, a MIDI song.
python3 - <<'PY'
import math, struct, wave
def tone(name, seconds, hz, rate=11025):
    w = wave.open(name, "wb")
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(6000 * math.sin(2 * math.pi * hz * i / rate)))
                           for i in range(seconds * rate)))
    w.close()
tone("export/tone4.wav", 4, 440)
tone("export/tone6.wav", 6, 660)
w = wave.open("export/empty.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(11025); w.close()
data = open("export/tone6.wav", "rb").read()
open("export/cut.wav", "wb").write(data[:len(data) // 3])
# One track, a note held for two seconds at 120 beats a minute.
track = bytes([0x00, 0x90, 60, 100, 0x87, 0x40, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00])
open("export/song.mid", "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) +
                                    b"MTrk" + struct.pack(">I", len(track)) + track)
PY
