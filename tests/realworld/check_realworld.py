#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Converts every file of a folder of real-world media with libm9s and checks each
result against expected.tsv: the file converts, or is refused with exactly one line
on standard error. For a converted file, every kind of stream that the source
really decodes (judged by decoding it, not by its headers) is in the output; each
lasts from the source's common start to its own end (so a late sound keeps its
delay as silence and a late picture is led by its first frame), both output tracks
start at 0, and the picture keeps the source's display shape (judged on the
picture's visible area, so letterboxing is allowed).

With --ffmpeg, Debian's ffmpeg converts the same files with the same choices and
a Markdown table of where the two differ is printed after the results."""

import argparse
import concurrent.futures
import functools
import json
import math
import os
import subprocess
import sys
import tempfile

CHOICES = ["-f", "3gp", "-b", "120k", "-r", "14.98", "-s", "176x144", "-ar", "16000",
           "-ab", "12.2k", "-ac", "2"]
OUTPUT_FRAME = 1 / 14.98
SOUND_TOLERANCE = 0.1  # an AAC frame at 16 kHz is 0.064 s
SHAPE_TOLERANCE = 0.05  # 176x144 rounds the picture's visible area by a few pixels
# libm9s fills the whole 176x144 frame with a picture whose shape is within a
# tenth of it, as the CIF sizes are meant to show 4:3 pictures; other shapes
# are letterboxed.
FRAME_SHAPE = 176 / 144
FILLS_WITHIN = 0.1
CONVERT_SECONDS = 300
KINDS = ("video", "audio")


def run(argv, timeout=CONVERT_SECONDS):
    try:
        done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, done.stdout.decode("utf-8", "replace"), \
        done.stderr.decode("utf-8", "replace")


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


class Track:
    """What the decoder gives for one stream: frame count and time span. A
    picture lasts from its first to its last frame's time; a sound lasts as long
    as its samples play, as some containers stamp sound wrongly."""

    def __init__(self, kind, stream):
        self.kind = kind
        self.frames = 0
        self.start = None
        self.last = None
        self.played = 0.0
        self.width = stream.get("width") or 0
        self.height = stream.get("height") or 0
        self.display = display_shape(stream)

    def add(self, time, duration):
        if time is not None and self.start is None:
            self.start = time - self.played  # frames before it followed on without a time
        self.frames += 1
        self.played += duration or 0
        if time is not None:
            finish = time + (duration or 0)
            self.last = finish if self.last is None else max(self.last, finish)

    def length(self):
        if self.start is None:
            return 0
        return self.played if self.kind == "audio" else self.last - self.start

    def end(self):
        return None if self.start is None else self.start + self.length()


def display_shape(stream):
    """Width over height of the whole picture as a player shows it."""
    width, height = stream.get("width") or 0, stream.get("height") or 0
    if not width or not height:
        return None
    num, _, den = (stream.get("sample_aspect_ratio") or "1:1").partition(":")
    sar = (number(num) or 0) / (number(den) or 1)
    shape = width * (sar if sar > 0 else 1) / height
    for side in stream.get("side_data_list", []):
        if abs(abs(number(side.get("rotation")) or 0) % 180 - 90) < 1:
            shape = 1 / shape
    return shape


@functools.lru_cache(maxsize=None)
def decode(path):
    """The main decoded track of each kind (most frames, then largest picture;
    never an attached picture), or a text saying why nothing could be read."""
    result = run(["ffprobe", "-v", "error", "-show_entries",
                  "stream=index,codec_type,width,height,sample_rate,sample_aspect_ratio"
                  ":stream_disposition=attached_pic:stream_side_data=rotation"
                  ":packet=stream_index,pts_time"
                  ":frame=stream_index,best_effort_timestamp_time,pkt_duration_time,"
                  "duration_time,nb_samples", "-of", "json", path])
    if result is None:
        return {}, "ffprobe did not end"
    try:
        data = json.loads(result[1] or "{}")
    except json.JSONDecodeError:
        return {}, "ffprobe gave no description"
    streams = {s["index"]: s for s in data.get("streams", [])}
    tracks = {}
    first_packet = {}
    for item in data.get("packets_and_frames", []):
        if item.get("type") == "packet":
            first_packet.setdefault(item.get("stream_index"), number(item.get("pts_time")))
            continue
        frame = item
        stream = streams.get(frame.get("stream_index"))
        if not stream or stream.get("codec_type") not in KINDS:
            continue
        if stream.get("disposition", {}).get("attached_pic"):
            continue
        duration = number(frame.get("pkt_duration_time") or frame.get("duration_time"))
        rate = number(stream.get("sample_rate"))
        if duration is None and frame.get("nb_samples") and rate:
            duration = frame["nb_samples"] / rate
        track = tracks.setdefault(stream["index"], Track(stream["codec_type"], stream))
        time = number(frame.get("best_effort_timestamp_time"))
        if time is None and track.frames == 0:
            time = first_packet.get(stream["index"])  # the frame's packet carried the time
        track.add(time, duration)
    main = {}
    for track in tracks.values():
        best = main.get(track.kind)
        rank = (track.frames, track.width * track.height)
        if best is None or rank > (best.frames, best.width * best.height):
            main[track.kind] = track
    return main, ""


PROFILE_ROWS = 144
BLACK = 8  # a row or column whose mean luma (0-255) stays below this is a bar


def picture_shape(path):
    """The picture as a player shows it (upright, square pixels, 144 rows high):
    the shape of the whole frame and of its visible area, which leaves out rows
    and columns that stay black on average over every frame (letterbox bars).
    None when no picture decodes."""
    # The pixel shape as the container and codec together give it (FFmpeg's own
    # guess, the rule libm9s follows): the command line's filters take the
    # decoder's alone on some FFmpeg versions.
    probed = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=sample_aspect_ratio:stream_side_data=rotation", "-of", "json", path])
    try:
        stream = (json.loads(probed[1]).get("streams") or [{}])[0] if probed else {}
    except json.JSONDecodeError:
        stream = {}
    num, _, den = (stream.get("sample_aspect_ratio") or "1:1").partition(":")
    sar = (number(num) or 0) / (number(den) or 1)
    sar = sar if sar > 0 else 1
    for side in stream.get("side_data_list", []):
        if abs(abs(number(side.get("rotation")) or 0) % 180 - 90) < 1:
            sar = 1 / sar  # the filters see the picture already turned
    result = subprocess.run(
        ["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0?", "-an", "-vf",
         f"scale=trunc(iw*{sar:.6f}/2)*2:ih,setsar=1,scale=-2:{PROFILE_ROWS},format=gray",
         "-f", "image2pipe", "-c:v", "pgm", "-"],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=CONVERT_SECONDS).stdout
    rows = cols = None
    width = frames = 0
    at = 0
    while at < len(result):
        header = result[at:at + 32].split(maxsplit=4)
        if len(header) < 4 or header[0] != b"P5":
            break
        width, height = int(header[1]), int(header[2])
        at = result.index(b"255", at + 2) + 4
        frame = memoryview(result)[at:at + width * height]
        at += width * height
        if rows is None:
            rows, cols = [0] * height, [0] * width
        for r in range(height):
            rows[r] += sum(frame[r * width:(r + 1) * width])
        for c in range(width):
            cols[c] += sum(frame[c::width])
        frames += 1
    if not frames:
        return None
    lit_rows = [r for r, v in enumerate(rows) if v / (frames * width) > BLACK]
    lit_cols = [c for c, v in enumerate(cols) if v / (frames * len(rows)) > BLACK]
    whole = width / len(rows)
    if not lit_rows or not lit_cols:
        return whole, None
    return whole, (lit_cols[-1] - lit_cols[0] + 1) / (lit_rows[-1] - lit_rows[0] + 1)


def describe(main):
    return "+".join(k[0] for k in KINDS if k in main) or "-"


def refusal_problems(out, lines):
    """A refusal says why in one line and leaves nothing at the output path."""
    problems = [] if len(lines) == 1 else [f"refused with {len(lines)} lines on stderr"]
    if os.path.lexists(out):
        problems.append("refused, but left a file at the output path")
    return problems


def judge(source, out, code, err, expect):
    """The problems of one conversion against its expectation; empty when it holds."""
    lines = [line for line in err.splitlines() if line.strip()]
    converted = code == 0
    if expect["outcome"] == "refuse":
        if converted:
            return ["converted, but should be refused"]
        return refusal_problems(out, lines)
    if not converted:
        return [f"refused (exit {code}): {lines[-1] if lines else 'no message'}"]
    problems = []
    src, why = decode(source)
    got, _ = decode(out)
    if describe(src) != expect["streams"]:
        problems.append(f"source decodes {describe(src)}, table says {expect['streams']}")
    starts = [t.start for t in src.values() if t.start is not None]
    common = min(starts) if starts else 0
    problems += [f"{kind} that the source does not decode" for kind in got if kind not in src]
    for kind, track in src.items():
        made = got.get(kind)
        if not made or made.frames == 0:
            problems.append(f"no {kind}")
            continue
        want = (track.end() or common) - common
        if kind == "video":
            frame = track.length() / max(1, track.frames - 1) if track.frames > 1 else 0
            tolerance = OUTPUT_FRAME + frame + 0.02
            want = max(want, OUTPUT_FRAME)  # a short picture still gives one frame
        else:
            tolerance = SOUND_TOLERANCE
            # Sound stamped with pauses between its samples (as ASF's can be) is
            # kept in step with its stamps: the stamped end is then as true.
            stamped = (track.last or common) - common
            if abs(made.length() - stamped) < abs(made.length() - want):
                want = stamped
        if abs(made.length() - want) > tolerance:
            problems.append(f"{kind} {made.length():.2f}s, source {want:.2f}s")
        if made.start is None or abs(made.start) > 0.01:
            problems.append(f"{kind} starts at {made.start}")
    if "video" in src:
        source_shape, made = picture_shape(source), picture_shape(out)
        if source_shape and source_shape[1] and made and made[1]:
            whole, shape = source_shape
            if abs(whole / FRAME_SHAPE - 1) <= FILLS_WITHIN:
                shape *= FRAME_SHAPE / whole
            if abs(math.log(made[1] / shape)) > SHAPE_TOLERANCE:
                problems.append(f"shape {made[1]:.2f}, source {shape:.2f}")
    return problems


def summary(out, code, err):
    if code != 0:
        lines = [line for line in err.splitlines() if line.strip()]
        return "refused", (lines[-1][:60] if lines else "")
    got, _ = decode(out)
    return "converted", " ".join(f"{k[0]}={t.length():.2f}s" for k, t in got.items())


def convert(program, source, out, ffmpeg):
    if os.path.exists(out):
        os.remove(out)
    if ffmpeg:
        argv = ["ffmpeg", "-nostdin", "-v", "error", "-i", source, "-vcodec", "mpeg4",
                "-acodec", "aac"] + CHOICES + ["-y", out]
    else:
        argv = [program, "-i", source, "-vcodec", "mpeg4", "-acodec", "libfaac"] + CHOICES + \
            ["-y", out]
    result = run(argv)
    return result if result else (-1, "", "did not end within %d s" % CONVERT_SECONDS)


def check_one(program, folder, work, name, expect, with_ffmpeg):
    source = os.path.join(folder, name)
    out = os.path.join(work, name + ".3gp")
    code, _, err = convert(program, source, out, False)
    problems = judge(source, out, code, err, expect)
    ours = summary(out, code, err)
    theirs = None
    if with_ffmpeg:
        ff_out = os.path.join(work, name + ".ffmpeg.3gp")
        ff_code, _, ff_err = convert(program, source, ff_out, True)
        theirs = summary(ff_out, ff_code, ff_err)
    return name, problems, ours, theirs


def read_expectations(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "file":
                continue
            table[cells[0]] = {"outcome": cells[1], "streams": cells[2],
                               "note": cells[3] if len(cells) > 3 else ""}
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the built libm9s")
    parser.add_argument("folder", help="the folder of real-world media")
    parser.add_argument("expected", help="expected.tsv")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--ffmpeg", action="store_true",
                        help="also convert with ffmpeg and print where the two differ")
    args = parser.parse_args()

    expected = read_expectations(args.expected)
    names = sorted(n for n in os.listdir(args.folder)
                   if os.path.isfile(os.path.join(args.folder, n)) and n != "SOURCES.tsv")
    failures = 0
    rows = []
    with tempfile.TemporaryDirectory(prefix="velbrin-realworld-") as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(check_one, args.program, args.folder, work, n,
                            expected.get(n, {"outcome": "convert", "streams": "?", "note": ""}),
                            args.ffmpeg) for n in names]
        for job in jobs:
            name, problems, ours, theirs = job.result()
            if name not in expected:
                problems = ["not in expected.tsv"] + problems
            rows.append((name, problems, ours, theirs))
    print(f"{'file':48} {'expect':8} {'result':10} check")
    for name, problems, ours, _ in rows:
        want = expected.get(name, {}).get("outcome", "?")
        verdict = "ok" if not problems else "FAIL: " + "; ".join(problems)
        failures += bool(problems)
        print(f"{name:48} {want:8} {ours[0]:10} {verdict}")
    for name in sorted(set(expected) - set(names)):
        print(f"{name:48} {'':8} {'missing':10} FAIL: listed in expected.tsv, not in the folder")
        failures += 1
    converted = sum(1 for r in rows if r[2][0] == "converted")
    print(f"{len(rows)} files: {converted} converted, {len(rows) - converted} refused, "
          f"{failures} unexpected")
    if args.ffmpeg:
        print("\n| file | libm9s | ffmpeg |\n|---|---|---|")
        for name, _, ours, theirs in rows:
            if differs(ours, theirs):
                print(f"| {name} | {ours[0]} {ours[1]} | {theirs[0]} {theirs[1]} |")
    return 1 if failures else 0


def differs(ours, theirs):
    """Outcome, stream kinds or a length more than 0.15 s apart."""
    if ours[0] != theirs[0]:
        return True
    if ours[0] != "converted":
        return False
    a = dict(p.split("=") for p in ours[1].split())
    b = dict(p.split("=") for p in theirs[1].split())
    if a.keys() != b.keys():
        return True
    return any(abs(float(a[k][:-1]) - float(b[k][:-1])) > 0.15 for k in a)


if __name__ == "__main__":
    sys.exit(main())
