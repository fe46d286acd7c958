# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop as a user meets it: the windows on the screen by title, and the
keyboard, reached through xdotool (keys go through the X test extension to the
window that has the focus, as a real keyboard's do)."""

import os
import subprocess
import time

import screen


class JourneyFailure(Exception):
    """What the user would have seen go wrong."""


def wait_for(what, predicate, timeout=20.0, interval=0.1):
    """Polls until predicate() gives a true value and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyFailure("waited %.0f s for %s" % (timeout, what))
        time.sleep(interval)


class Desktop:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

    def _xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=30)
        if check and done.returncode != 0:
            raise JourneyFailure("xdotool %s: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
        return done.stdout.decode("utf-8", errors="replace")

    def windows(self, pid):
        """The visible windows of process pid, as {id: title}."""
        ids = self._xdotool("search", "--onlyvisible", "--pid", str(pid), check=False).split()
        found = {}
        for wid in ids:
            title = self._xdotool("getwindowname", wid, check=False).rstrip("\n")
            if title and not title.startswith("Qt Selection Owner"):
                found[int(wid)] = title
        return found

    def wait_window(self, pid, title, timeout=20.0, besides=()):
        """The id of a visible window of pid with exactly this title, not one of besides."""
        def find():
            for wid, name in self.windows(pid).items():
                if name == title and wid not in besides:
                    return wid
            return None
        return wait_for("a window titled %r (seen: %s)" % (title, self.titles_note(pid)), find, timeout)

    def titles_note(self, pid):
        try:
            return ", ".join(repr(t) for t in self.windows(pid).values()) or "none"
        except Exception:  # only a note for the failure text
            return "?"

    def wait_gone(self, pid, wid, timeout=20.0):
        wait_for("window %d to close" % wid, lambda: wid not in self.windows(pid), timeout)

    def active(self):
        out = self._xdotool("getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_active(self, wid, timeout=10.0):
        """Keys go to the focused window: a journey types only once its window has the focus."""
        try:
            wait_for("window %d to get the focus" % wid, lambda: self.active() == wid, 2.0)
        except JourneyFailure:
            # As a user clicks a window that the window manager left without the
            # focus (after a dialog closed), the journey activates it.
            self._xdotool("windowactivate", "--sync", str(wid), check=False)
            wait_for("window %d to get the focus" % wid, lambda: self.active() == wid, timeout)

    def key(self, *keys, window=None):
        if window is not None:
            self.wait_active(window)
        for k in keys:
            self._xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def type(self, text, window=None):
        if window is not None:
            self.wait_active(window)
        self._xdotool("type", "--clearmodifiers", "--delay", "25", text)

    def shot(self, wid):
        return screen.grab(wid, self.env)

    def settled_shot(self, wid, timeout=5.0):
        """A picture of the window once two grabs in a row agree (painting is done)."""
        last = [self.shot(wid)]

        def steady():
            time.sleep(0.15)
            now = self.shot(wid)
            same = now.pixels == last[0].pixels
            last[0] = now
            return same
        try:
            wait_for("window %d to stop changing" % wid, steady, timeout, interval=0)
        except JourneyFailure:
            pass  # a window that keeps changing (a running bar) is taken as it is
        return last[0]
