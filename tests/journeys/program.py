# SPDX-License-Identifier: GPL-3.0-or-later
"""The built program as a user has it: a copy of its program folder of its own
(so config.ini belongs to one journey), started on the test display, ended
through its File menu."""

import configparser
import os
import shutil
import signal
import subprocess
import time

from xsession import JourneyFailure, wait_for

LANGUAGE_FILES = {1: ("gb.ini", "gbk"), 2: ("en.ini", "ascii"), 3: ("jp.ini", "cp932")}


def read_ini(path, encoding="utf-8"):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str.lower
    if os.path.exists(path):
        with open(path, encoding=encoding, errors="replace") as f:
            parser.read_string(f.read())
    return parser


class Program:
    def __init__(self, desktop, built_folder, workspace):
        self.desktop = desktop
        self.workspace = workspace
        self.folder = os.path.join(workspace, "program")
        shutil.copytree(built_folder, self.folder, symlinks=True,
                        ignore=shutil.ignore_patterns("config.ini"))
        self.config_path = os.path.join(self.folder, "config.ini")
        home = os.path.join(workspace, "home")
        runtime = os.path.join(workspace, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        nowhere = "unix:path=" + os.path.join(workspace, "no-bus")
        self.env = dict(desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", QT_QPA_PLATFORM="xcb",
                        # No power-off request and no desktop service can reach a real
                        # bus: a journey's count-down is never the machine's.
                        DBUS_SYSTEM_BUS_ADDRESS=nowhere, DBUS_SESSION_BUS_ADDRESS=nowhere)
        for name in ("QT_SCALE_FACTOR", "QT_IM_MODULE", "QT_STYLE_OVERRIDE"):
            self.env.pop(name, None)
        self.process = None
        self.main = None
        self.log = os.path.join(workspace, "program.log")

    # config.ini, as the user would write it by hand before a start.
    def write_config(self, sections):
        lines = []
        for section, values in sections.items():
            lines.append("[%s]" % section)
            lines += ["%s=%s" % kv for kv in values.items()]
        with open(self.config_path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def config(self, section, key):
        parser = read_ini(self.config_path)
        return parser.get(section, key, fallback=None)

    def language_text(self, language, section, key):
        name, encoding = LANGUAGE_FILES[language]
        parser = read_ini(os.path.join(self.folder, "language", name), encoding)
        return parser.get(section, key, fallback="")

    def start(self, title):
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen([os.path.join(self.folder, "velbrin")], cwd=self.workspace,
                                            env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL)
        self.main = self.desktop.wait_window(self.process.pid, title, timeout=30)
        self.desktop.wait_active(self.main)
        return self.main

    @property
    def pid(self):
        return self.process.pid

    def window(self, title, timeout=20.0, besides=()):
        return self.desktop.wait_window(self.pid, title, timeout, besides)

    def dialog(self, title, timeout=20.0):
        """A window of this title other than the main window (a message box
        carries the application's title, as the main window does)."""
        return self.window(title, timeout, besides=(self.main,))

    def key(self, *keys, window=None):
        self.desktop.key(*keys, window=self.main if window is None else window)

    def type(self, text, window):
        self.desktop.type(text, window=window)

    def menu(self, opener, entry):
        """A menu opened with its Alt key, then one of its entries by its letter."""
        self.key(opener)
        time.sleep(0.3)  # the menu pops up before its letters reach it
        self.desktop.key(entry)

    def exit(self, timeout=20.0):
        """File, Exit: the program ends."""
        self.menu("alt+f", "x")
        wait_for("the program to end after File, Exit", lambda: self.process.poll() is not None, timeout)
        if self.process.returncode != 0:
            raise JourneyFailure("the program ended with status %d" % self.process.returncode)
        self.process = None

    def kill(self):
        """After a failed journey: end what is left of the program, by its own id."""
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(5)

    def encoders(self):
        """The encoders this program runs now, as {pid: command line}."""
        found = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
                ppid = int(stat.rsplit(")", 1)[1].split()[1])
                if ppid != self.pid or "(libm9s)" not in stat:
                    continue
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    found[int(entry)] = f.read().replace(b"\0", b" ").decode(errors="replace")
            except (OSError, IndexError, ValueError):
                continue
        return found

    def wait_encoder(self, source_part, timeout=30.0):
        def find():
            for pid, command in self.encoders().items():
                if source_part in command:
                    return pid
            return None
        return wait_for("an encoder for %s" % source_part, find, timeout)

    def wait_no_encoder(self, timeout=20.0):
        wait_for("the encoder to end", lambda: not self.encoders(), timeout)
