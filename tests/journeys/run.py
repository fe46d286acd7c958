# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the journeys on a display that is already up (scripts/run-journeys.sh
starts it), each with its own copy of the program folder, prints a table and
exits non-zero when a journey failed.

A journey that waits for work not yet on main is marked with that work: its
failure is shown as "waits" and does not fail the run; its passing is shown as
"PASSES" so that the mark is taken away. --strict counts those failures too."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import journeys
import program
import xsession


def make_media(folder):
    """Short sources made now: a pair of two-second clips, a folder with one clip and
    a sub-folder holding another, and two long, cheap sources (one picture a second
    for an hour) that a journey stops or ends."""
    pair = os.path.join(folder, "pair")
    long = os.path.join(folder, "long")
    os.makedirs(pair)
    os.makedirs(long)
    ffmpeg = ["ffmpeg", "-nostdin", "-v", "error", "-y"]
    subprocess.run(ffmpeg + ["-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=2",
                             "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg4", "-c:a", "mp2",
                             os.path.join(pair, "a.avi")], check=True, timeout=120)
    shutil.copy(os.path.join(pair, "a.avi"), os.path.join(pair, "b.avi"))
    nested = os.path.join(folder, "nested")
    os.makedirs(os.path.join(nested, "2008"))
    shutil.copy(os.path.join(pair, "a.avi"), os.path.join(nested, "top.avi"))
    shutil.copy(os.path.join(pair, "a.avi"), os.path.join(nested, "2008", "inner.avi"))
    subprocess.run(ffmpeg + ["-f", "lavfi", "-i", "color=c=navy:size=176x144:rate=1:duration=3600",
                             "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "3600",
                             "-c:v", "mpeg4", "-c:a", "mp2", "-b:a", "32k",
                             os.path.join(long, "l1.avi")], check=True, timeout=300)
    shutil.copy(os.path.join(long, "l1.avi"), os.path.join(long, "l3.avi"))
    return pair, nested, [os.path.join(long, "l1.avi"), os.path.join(long, "l3.avi")]


class Run:
    """One journey's world: its workspace, its program, its output folder."""

    def __init__(self, name, desktop, built, base, results, media):
        self.name = name
        self.results = results
        self.workspace = os.path.join(base, name)
        os.makedirs(self.workspace)
        self.out = os.path.join(self.workspace, "out")
        os.makedirs(self.out)
        self.media_pair, self.media_nested, self.long_sources = media
        self.config = {"setting": {"outputFolder": self.out}}
        self.program = program.Program(desktop, built, self.workspace)
        self.notes = []
        self.kept = []

    def start(self):
        """Starts the program; the first start finds config.ini as the journey set it."""
        p = self.program
        if not os.path.exists(p.config_path):
            p.write_config(self.config)
        language = int(self.config.get("common", {}).get("language", 2))
        p.start(p.language_text(language, "frmMain", "caption"))
        return p

    def keep(self, image, label):
        path = os.path.join(self.results, "%s-%s.png" % (self.name, label))
        image.save_png(path)
        self.kept.append(path)

    def note(self, text):
        self.notes.append(text)


def keep_screen(run, desktop):
    """The whole screen, and each of the program's windows by itself (a window
    drawn with another visual shows black on the screen's picture)."""
    try:
        run.keep(desktop.shot("root"), "failed")
        if run.program.process is not None:
            for number, wid in enumerate(sorted(desktop.windows(run.program.pid))):
                run.keep(desktop.shot(wid), "failed-window%d" % number)
    except Exception as shot_error:
        run.note("no screenshot: %s" % shot_error)


def run_one(name, journey, desktop, args, base, media):
    run = Run(name, desktop, args.program, base, args.results, media)
    started = time.monotonic()
    failure = None
    try:
        journey(run)
    except Exception as error:  # every kind of failure is the journey's result
        failure = str(error) if isinstance(error, xsession.JourneyFailure) else traceback.format_exc()
        keep_screen(run, desktop)
    finally:
        run.program.kill()
    if failure is None:
        for path in run.kept:  # pictures are kept for failed journeys only
            os.remove(path)
    return failure, time.monotonic() - started, run.notes


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the program folder as built")
    parser.add_argument("--results", required=True, help="where pictures of failed journeys go")
    parser.add_argument("--display", default=os.environ.get("DISPLAY", ""))
    parser.add_argument("--strict", action="store_true", help="journeys that wait for work fail too")
    parser.add_argument("names", nargs="*", help="only these journeys")
    args = parser.parse_args()
    os.makedirs(args.results, exist_ok=True)
    desktop = xsession.Desktop(args.display)
    chosen = [j for j in journeys.JOURNEYS if not args.names or j[0] in args.names]
    base = tempfile.mkdtemp(prefix="vj-")
    rows = []
    try:
        media = make_media(os.path.join(base, "media"))
        for name, journey, waits_for in chosen:
            failure, seconds, notes = run_one(name, journey, desktop, args, base, media)
            if failure is None:
                result = "PASSES (remove its mark)" if waits_for else "pass"
            else:
                result = "waits" if waits_for and not args.strict else "FAIL"
            rows.append((name, result, seconds, waits_for, failure, notes))
            print("%-22s %-6s %5.1fs %s" % (name, result.split()[0], seconds,
                                             "; ".join(notes)), flush=True)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print()
    print("%-22s %-24s %7s  %s" % ("journey", "result", "time", "notes"))
    for name, result, seconds, waits_for, failure, notes in rows:
        detail = "; ".join(notes + ([failure.strip().splitlines()[-1]] if failure else []))
        print("%-22s %-24s %6.1fs  %s" % (name, result, seconds, detail))
        if waits_for:
            print("%-22s   waits for %s" % ("", waits_for))
    failed = [r for r in rows if r[1] == "FAIL"]
    for name, _, _, _, failure, _ in failed:
        print("\n--- %s ---\n%s" % (name, failure.strip()))
    passed = sum(1 for r in rows if r[1] != "FAIL" and r[4] is None)
    waiting = sum(1 for r in rows if r[1] == "waits")
    print("\npictures of failed journeys: %s" % os.path.abspath(args.results))
    print("%d passed, %d failed, %d skipped" % (passed, len(failed), waiting))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
