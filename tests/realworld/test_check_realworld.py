#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The corpus checker judged on small files made here with ffmpeg: a good
conversion passes; a squeezed picture, a cut sound, a late sound moved to the
start, a wrong refusal and a missing expectation are each caught.
Usage: test_check_realworld.py PATH_TO_LIBM9S"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_realworld as checker  # noqa: E402

LIBM9S = ""
CONVERT = {"outcome": "convert", "streams": "v+a", "note": ""}
REFUSE = {"outcome": "refuse", "streams": "-", "note": ""}


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True)


def made_3gp(source, out, *filters):
    """A 3GP made from the source by ffmpeg with the given filter options."""
    ffmpeg("-i", source, *filters, "-c:v", "mpeg4", "-c:a", "aac", "-ar", "16000",
           "-f", "3gp", out)
    return out


class Checker(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="velbrin-checker-")
        cls.wide = os.path.join(cls.dir, "wide.mkv")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=44100", "-t", "2", "-c:v", "mpeg4",
               "-c:a", "aac", cls.wide)
        # The sound starts 0.5 s after the picture and ends with it.
        cls.late = os.path.join(cls.dir, "late.mkv")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2",
               "-itsoffset", "0.5", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=44100:duration=1.5",
               "-c:v", "mpeg4", "-c:a", "aac", cls.late)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def convert(self, source, out):
        code, _, err = checker.convert(LIBM9S, source, out, False)
        self.assertEqual(0, code, err)
        return out

    def test_aConversionByLibm9sHolds(self):
        out = self.convert(self.wide, self.path("wide.3gp"))
        self.assertEqual([], checker.judge(self.wide, out, 0, "", CONVERT))

    def test_aLetterboxedPictureKeepsItsShapeAndASqueezedOneDoesNot(self):
        boxed = made_3gp(self.wide, self.path("boxed.3gp"), "-vf",
                         "scale=176:98,setsar=1,pad=176:144:0:22:black")
        self.assertEqual([], checker.judge(self.wide, boxed, 0, "", CONVERT))
        squeezed = made_3gp(self.wide, self.path("squeezed.3gp"), "-vf",
                            "scale=176:144,setsar=1")
        problems = checker.judge(self.wide, squeezed, 0, "", CONVERT)
        self.assertEqual(1, len(problems), problems)
        self.assertTrue(problems[0].startswith("shape 1.22, source 1.7"), problems)

    def test_aSoundCutShortIsCaught(self):
        cut = made_3gp(self.wide, self.path("cut.3gp"), "-af", "atrim=0:1")
        problems = checker.judge(self.wide, cut, 0, "", CONVERT)
        self.assertTrue(any(p.startswith("audio 1.0") for p in problems), problems)

    def test_aLateSoundMovedToTheStartIsCaught(self):
        source_tracks, _ = checker.decode(self.late)
        self.assertAlmostEqual(0.5, source_tracks["audio"].start, delta=0.05)
        moved = made_3gp(self.late, self.path("moved.3gp"), "-af", "asetpts=PTS-STARTPTS")
        problems = checker.judge(self.late, moved, 0, "", CONVERT)
        self.assertTrue(any(p.startswith("audio 1.5") and "source 2.0" in p
                            for p in problems), problems)

    def test_refusalsAreJudgedByOutcomeAndLines(self):
        missing = self.path("never.3gp")
        self.assertEqual([], checker.judge(self.wide, missing, 3, "libm9s: no\n", REFUSE))
        self.assertEqual(["refused with 2 lines on stderr"],
                         checker.judge(self.wide, missing, 3, "warning\nlibm9s: no\n", REFUSE))
        self.assertEqual(["converted, but should be refused"],
                         checker.judge(self.wide, missing, 0, "", REFUSE))
        problems = checker.judge(self.wide, missing, 3, "libm9s: no\n", CONVERT)
        self.assertEqual(["refused (exit 3): libm9s: no"], problems)
        left = self.path("left.3gp")
        with open(left, "wb") as f:
            f.write(b"placeh")
        self.assertEqual(["refused, but left a file at the output path"],
                         checker.judge(self.wide, left, 3, "libm9s: no\n", REFUSE))

    def test_aStreamTheSourceDoesNotDecodeIsCaught(self):
        silent = self.path("silent.mkv")
        ffmpeg("-i", self.wide, "-an", "-c:v", "copy", silent)
        out = made_3gp(self.wide, self.path("both.3gp"))
        self.assertEqual(["audio that the source does not decode"],
                         checker.judge(silent, out, 0, "", dict(CONVERT, streams="v")))

    def test_theTableMustNameWhatTheSourceDecodes(self):
        out = self.convert(self.wide, self.path("wide-table.3gp"))
        problems = checker.judge(self.wide, out, 0, "", dict(CONVERT, streams="v"))
        self.assertEqual(["source decodes v+a, table says v"], problems)

    def test_theScriptPassesOnlyWhenEveryFileIsExpected(self):
        corpus = self.path("corpus")
        os.makedirs(corpus, exist_ok=True)
        shutil.copy(self.wide, corpus)
        table = self.path("expected.tsv")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_realworld.py")
        for rows, code in (("wide.mkv\tconvert\tv+a\t16:9\n", 0), ("", 1)):
            with open(table, "w", encoding="utf-8") as f:
                f.write("file\toutcome\tstreams\tnote\n" + rows)
            run = subprocess.run([sys.executable, script, LIBM9S, corpus, table],
                                 capture_output=True, text=True)
            self.assertEqual(code, run.returncode, run.stdout + run.stderr)
            self.assertIn("1 files: 1 converted, 0 refused", run.stdout)


if __name__ == "__main__":
    LIBM9S = sys.argv.pop(1)
    unittest.main()
