#!/usr/bin/env python3
"""check_movies.py OUT_DIR: what the movie filters wrote, read by ffprobe:
the turned movie keeps its length and creation time and carries a display
matrix of a quarter turn clockwise."""
import json
import subprocess
import sys


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def main(out):
    info = probe(out + "/rotate90.mov")
    video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
    duration = float(info["format"]["duration"])
    assert abs(duration - 2.0) < 0.05, "duration %s" % duration
    created = info["format"].get("tags", {}).get("creation_time", "")
    assert created.startswith("2020-05-06T07:08:09"), "creation time %r" % created
    rotation = [d.get("rotation") for d in video.get("side_data_list", []) if "rotation" in d]
    assert rotation and int(rotation[0]) in (-90, 270), "rotation %r" % rotation
    assert video["codec_name"] == "mjpeg", video["codec_name"]
    print("rotate90.mov: %.2f s, created %s, rotation %s" % (duration, created, rotation[0]))


if __name__ == "__main__":
    main(sys.argv[1])
