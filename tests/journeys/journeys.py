# SPDX-License-Identifier: GPL-3.0-or-later
"""The journeys: each starts the program afresh and drives it with keys only,
then judges what a user would see: window titles, files on disk, config.ini,
and pixels on the screen."""

import os
import subprocess
import time

import legibility
from xsession import JourneyFailure, wait_for

EN_TITLE = "Velbrin 3GP Converter"
OPEN_TITLE = "Open video files"
SKIN_LONGHORN = 5
# The skins whose current row users could not read, and two dark ones.
CONTRAST_SKINS = {"silver": 10, "mp10": 7, "longhorn": 5, "oneblue": 9, "sportsblack": 11, "xpblue": 16}
MIN_CONTRAST = 4.5


def check(condition, failure):
    if not condition:
        raise JourneyFailure(failure)


def is_3gp(path):
    """A finished or stopped conversion: a 3GP file that a player opens, with
    pictures in it (ffprobe reads it as a player would)."""
    try:
        with open(path, "rb") as f:
            head = f.read(12)
    except OSError:
        return False
    if len(head) < 12 or head[4:8] != b"ftyp" or head[8:11] != b"3gp":
        return False
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path],
                           capture_output=True, text=True, timeout=60)
    packets = probe.stdout.strip()
    return probe.returncode == 0 and packets.isdigit() and int(packets) > 0


def quoted(*paths):
    return " ".join('"%s"' % p for p in paths)


def pair(run):
    """The two short clips, a.avi and b.avi, by their full paths."""
    return [os.path.join(run.media_pair, name) for name in ("a.avi", "b.avi")]


# ----- steps a user takes -------------------------------------------------------------

def other_window(p, what):
    """(id, title) of the one window beside the main window, whatever its language."""
    def find():
        others = [(w, t) for w, t in p.desktop.windows(p.pid).items() if w != p.main]
        return others[0] if others else None
    return wait_for(what, find, 20)


def add_files(run, typed_steps):
    """Add... (Alt+A): each step is typed into the name field and ended with Enter."""
    p = run.program
    p.key("alt+a")
    dialog, _ = other_window(p, "the open-file dialog")
    for text in typed_steps:
        p.type(text, window=dialog)
        time.sleep(0.2)
        p.key("Return", window=dialog)
        time.sleep(0.5)
    p.desktop.wait_gone(p.pid, dialog)
    # Keys reach the list once the main window is active again and has drawn
    # its focus: its picture holds still.
    p.desktop.wait_active(p.main)
    p.desktop.settled_shot(p.main)


def answer_finish_question(run, title=EN_TITLE):
    """The finish question carries the application's title; Escape answers No."""
    p = run.program
    box = p.dialog(title, timeout=60)
    p.key("Escape", window=box)
    p.desktop.wait_gone(p.pid, box)


def convert_all(run, outputs, title=EN_TITLE):
    """Start (Alt+S), the finish question answered No, every output a 3GP file."""
    run.program.key("alt+s")
    answer_finish_question(run, title)
    for name in outputs:
        path = os.path.join(run.out, name)
        check(is_3gp(path), "%s is not a converted 3GP file (folder holds: %s)"
              % (name, ", ".join(sorted(os.listdir(run.out)))))


def walk_tree(run, dialog, start, path):
    """In a folder tree whose selected node is `start`, opens each folder of the path
    below it by keys: Right opens a node, Down enters it, the name selects a folder."""
    p = run.program
    parts = [part for part in os.path.relpath(path, start).split(os.sep) if part != "."]
    for part in parts:
        before = p.desktop.shot(dialog)
        p.key("Right", window=dialog)
        # The folder is read in the background: Down enters it once its
        # sub-folders are drawn and the picture holds still.
        try:
            wait_for("the folder to open", lambda: p.desktop.shot(dialog).pixels != before.pixels, 5)
        except JourneyFailure:
            pass  # already open: Down enters it all the same
        p.desktop.settled_shot(dialog)
        p.key("Down", window=dialog)
        p.type(part, window=dialog)
        time.sleep(0.6)  # longer than the tree's type-ahead interval: the next name starts afresh


def watch_window_change(run, what, timeout=20.0):
    """Something on the main window moves (the bar, the status line) while the encoder runs."""
    p = run.program
    first = p.desktop.shot(p.main)

    def moved():
        time.sleep(0.3)
        return p.desktop.shot(p.main).pixels != first.pixels
    wait_for(what, moved, timeout, interval=0)


# ----- the journeys -------------------------------------------------------------------

def journey_typed_folder(run):
    """Add... : type a folder, Enter, then two quoted names, Enter: both are queued."""
    p = run.start()
    add_files(run, [run.media_pair, quoted("a.avi", "b.avi")])
    convert_all(run, ["a.3gp", "b.3gp"])
    p.exit()


def journey_typed_paths(run):
    """Add... : two full paths, quoted, in the name field: both are queued."""
    p = run.start()
    add_files(run, [quoted(*pair(run))])
    convert_all(run, ["a.3gp", "b.3gp"])
    p.exit()


def journey_add_from_folder(run):
    """File > Add Folder...: the folder reached in the tree by keys, OK: its files are queued."""
    p = run.start()
    p.menu("alt+f", "f")
    dialog = p.dialog(p.language_text(2, "frmBatchAdd", "caption"))
    p.desktop.wait_active(dialog)
    p.key("Down", window=dialog)  # from the computer node to the file system's root
    walk_tree(run, dialog, "/", run.media_pair)
    p.key("Return", window=dialog)
    p.desktop.wait_gone(p.pid, dialog)
    convert_all(run, ["a.3gp", "b.3gp"])
    p.exit()


def journey_add_folder_with_subfolders(run):
    """Add Folder with "Include subfolders" and the extension avi: the files of a
    sub-folder named 2008 are queued too (the extension filters files, not folders)."""
    p = run.start()
    p.menu("alt+f", "f")
    dialog = p.dialog(p.language_text(2, "frmBatchAdd", "caption"))
    p.key("Down", window=dialog)
    walk_tree(run, dialog, "/", run.media_nested)
    p.key("alt+s", window=dialog)  # Include subfolders
    time.sleep(0.4)  # a mnemonic clicks after a short press
    p.key("Tab", "ctrl+a", window=dialog)  # on to the extension
    p.type("avi", window=dialog)
    p.key("Return", window=dialog)
    p.desktop.wait_gone(p.pid, dialog)
    convert_all(run, ["top.3gp", "inner.3gp"])
    p.exit()


def journey_output_folder(run):
    """Browse... (Alt+B): a sub-folder chosen by keys; Escape keeps the folder, OK
    puts it in config.ini at once, and the next run writes there."""
    chosen = os.path.join(run.out, "chosen")
    os.makedirs(chosen)
    p = run.start()
    title = p.language_text(2, "frmDirectory", "caption")
    p.key("alt+b")
    dialog = p.dialog(title)
    walk_tree(run, dialog, run.out, chosen)  # the dialog opens on the current output folder
    p.key("Escape", window=dialog)
    p.desktop.wait_gone(p.pid, dialog)
    check(p.config("setting", "outputFolder") == run.out, "Escape in the folder dialog changed config.ini")
    p.key("alt+b")
    dialog = p.dialog(title)
    walk_tree(run, dialog, run.out, chosen)
    p.key("Return", window=dialog)
    p.desktop.wait_gone(p.pid, dialog)
    wait_for("config.ini to hold the chosen output folder",
             lambda: (p.config("setting", "outputFolder") or "").rstrip("/") == chosen, 10)
    add_files(run, [quoted(pair(run)[0])])
    p.key("alt+s")
    answer_finish_question(run)
    check(is_3gp(os.path.join(chosen, "a.3gp")), "a.3gp was not written to the chosen folder")
    p.exit()


def journey_start_stop_again(run):
    """Start, the bar moves, Stop, Start again, the existing output answered with Enter."""
    p = run.start()
    add_files(run, [quoted(run.long_sources[0])])
    p.key("alt+s")
    p.wait_encoder("l1.avi")
    watch_window_change(run, "the progress bar or status line to move during the run")
    asked = time.monotonic()
    p.key("alt+s")  # the same command now stops
    p.wait_no_encoder()
    run.note("the encoder ended %.1f s after Stop" % (time.monotonic() - asked))
    answer_finish_question(run)  # the stopped entry was the last one
    first = os.path.join(run.out, "l1.3gp")
    check(is_3gp(first), "the stopped conversion left no playable l1.3gp")
    p.key("alt+s")
    prompt = p.dialog(p.language_text(2, "frmOverWrite", "caption"))
    p.key("Return", window=prompt)  # Enter: Auto Name, the default answer
    p.wait_encoder("l1.3gp(1).3gp")
    p.key("alt+s")
    p.wait_no_encoder()
    answer_finish_question(run)
    check(is_3gp(os.path.join(run.out, "l1.3gp(1).3gp")), "Auto Name wrote no l1.3gp(1).3gp")
    check(is_3gp(first), "the first output was harmed by the second run")
    p.exit()


def journey_settings_countdown(run):
    """Settings: power-off on, 600 s; Escape keeps config.ini; a run ends in the
    count-down, which ticks and is cancelled with No; the finish question follows."""
    p = run.start()
    p.menu("alt+o", "s")
    settings_title = p.language_text(2, "frmSetting", "caption")
    settings = p.dialog(settings_title)
    p.key("alt+s", window=settings)  # the power-off check box
    time.sleep(0.4)  # a mnemonic clicks after a short press: the wait time is enabled then
    p.key("Tab", "ctrl+a", window=settings)
    p.type("600", window=settings)
    p.key("Return", window=settings)
    p.desktop.wait_gone(p.pid, settings)
    check(p.config("setting", "autoPowerOff") == "1", "OK did not store autoPowerOff=1")
    check(p.config("setting", "autoPowerOff_WaitTime") == "600", "OK did not store the wait time 600")
    p.menu("alt+o", "s")
    settings = p.dialog(settings_title)
    p.key("alt+s", window=settings)
    time.sleep(0.4)  # Escape while the box is still pressed only lets it go
    p.key("Escape", window=settings)
    p.desktop.wait_gone(p.pid, settings)
    check(p.config("setting", "autoPowerOff") == "1", "Escape in the settings changed config.ini")

    add_files(run, [quoted(pair(run)[0])])
    p.key("alt+s")
    countdown = p.dialog(p.language_text(2, "frmPowerOffWindows", "caption"), timeout=60)
    p.desktop.wait_active(countdown)
    before = p.desktop.shot(countdown)
    wait_for("the count-down to tick on its Yes button",
             lambda: p.desktop.shot(countdown).pixels != before.pixels, 5, interval=0.3)
    p.key("alt+n", window=countdown)
    p.desktop.wait_gone(p.pid, countdown)
    answer_finish_question(run)
    time.sleep(1.5)  # a tick later: a cancelled count-down stays gone
    check(set(p.desktop.windows(p.pid)) == {p.main}, "a window came back after No: %s"
          % p.desktop.titles_note(p.pid))
    p.exit()


def journey_change_skin(run):
    """Skin menu (Alt+K), the fifth entry: the look changes, config.ini keeps 5,
    and the next start shows the same look."""
    p = run.start()
    silver = p.desktop.settled_shot(p.main)
    p.key("alt+k")
    time.sleep(0.4)
    for _ in range(SKIN_LONGHORN - 1):
        p.desktop.key("Down")
    p.desktop.key("Return")
    wait_for("config.ini to hold skin 5", lambda: p.config("skin", "skin") == str(SKIN_LONGHORN), 10)
    changed = p.desktop.settled_shot(p.main)
    check(changed.pixels != silver.pixels, "the window looks the same after choosing Longhorn")
    p.exit()
    p = run.start()
    again = p.desktop.settled_shot(p.main)
    check(again.pixels != silver.pixels, "the next start is back in the default look")
    check(p.config("skin", "skin") == str(SKIN_LONGHORN), "the next start changed the stored skin")
    p.exit()


def restart_in(run, language):
    """Started once in English, closed, config.ini set to the language by hand, started
    again: the main window and the settings carry the language's titles."""
    p = run.start()
    p.exit()
    p.write_config({"common": {"language": language}, "setting": {"outputFolder": run.out}})
    title = p.language_text(language, "frmMain", "caption")
    check(title and title != EN_TITLE, "the language file has no title of its own")
    p.start(title)
    p.menu("alt+o", "s")
    settings = p.dialog(p.language_text(language, "frmSetting", "caption"))
    p.key("Escape", window=settings)
    p.desktop.wait_gone(p.pid, settings)
    add_files(run, [quoted(pair(run)[0])])
    convert_all(run, ["a.3gp"], title=p.language_text(language, "App", "Title"))
    p.exit()


def journey_restart_chinese(run):
    restart_in(run, 1)


def journey_restart_japanese(run):
    restart_in(run, 3)


def open_dialog_title_in(run, language):
    run.config["common"] = {"language": language}
    p = run.start()
    p.key("alt+a")
    window, shown = other_window(p, "the open-file dialog")
    p.key("Escape", window=window)
    check(shown != OPEN_TITLE, "the open-file dialog's title stays English: %r" % shown)
    wait_for("the open-file dialog to close", lambda: set(p.desktop.windows(p.pid)) == {p.main}, 10)
    p.exit()


def journey_open_dialog_chinese(run):
    open_dialog_title_in(run, 1)


def journey_open_dialog_japanese(run):
    open_dialog_title_in(run, 3)


def journey_tab_leaves_list(run):
    """With entries in the list and the focus on it, Tab goes on to Add...: Space
    there opens the open-file dialog."""
    p = run.start()
    add_files(run, [quoted(*pair(run))])
    p.key("Tab", "space")  # the focus came back to the list, the first stop
    try:
        dialog = p.dialog(OPEN_TITLE, timeout=4)
    except JourneyFailure:
        raise JourneyFailure("Tab did not leave the list: Space after it opened nothing")
    p.key("Escape", window=dialog)
    p.desktop.wait_gone(p.pid, dialog)
    p.exit()


def journey_delete_removes(run):
    """Delete on the selected entry removes it: only the other one is converted."""
    p = run.start()
    add_files(run, [quoted(*pair(run))])
    # The list has the focus: Down and Up select the first entry wherever the
    # focus row stood (Remove acts on the selection only), then Delete.
    p.key("Down", "Up", "Delete")
    p.key("alt+s")
    answer_finish_question(run)
    check(is_3gp(os.path.join(run.out, "b.3gp")), "the entry left in the list was not converted")
    check(not os.path.exists(os.path.join(run.out, "a.3gp")), "Delete did not remove the entry: a.3gp was written")
    p.exit()


def journey_focus_visible(run):
    """Every stop of the main window's Tab order shows the focus: a mark appears
    where the focus comes and goes where it leaves."""
    p = run.start()
    add_files(run, [quoted(pair(run)[0])])
    shots = [p.desktop.settled_shot(p.main)]
    for _ in range(16):
        p.key("Tab")
        shots.append(p.desktop.settled_shot(p.main))
    marks = legibility.focus_marks(shots)
    unseen = [i + 1 for i, count in enumerate(marks) if count < 4]
    for i in unseen:
        run.keep(shots[i], "focus-stop-%02d" % i)
    run.note("stops without a visible focus: %s" % (unseen or "none"))
    check(not unseen, "no visible focus at Tab stops %s (pictures kept)" % unseen)
    p.exit()


def current_row_contrast(run, skin):
    """During a run the entry being converted is readable (4.5:1) and stands out."""
    run.config["skin"] = {"skin": skin}
    p = run.start()
    add_files(run, [quoted(*run.long_sources)])
    p.key("alt+s")
    encoder = p.wait_encoder("l1.avi")
    time.sleep(0.5)
    converting_first = p.desktop.settled_shot(p.main, timeout=2)
    os.kill(encoder, 15)  # stopped from elsewhere: the run goes on with the next entry
    p.wait_encoder("l3.avi")
    time.sleep(0.5)
    converting_second = p.desktop.settled_shot(p.main, timeout=2)
    p.key("alt+s")
    p.wait_no_encoder()
    answer_finish_question(run)
    p.exit()
    run.keep(converting_first, "converting-first")
    rows = legibility.moved_selection_rows(converting_first, converting_second)
    check(len(rows) >= 2, "the selection did not visibly move from the first entry to the second")
    current, current_bg, _ = legibility.text_contrast(converting_first, rows[0])
    other, other_bg, _ = legibility.text_contrast(converting_first, rows[1])
    run.note("current row %.2f:1, other row %.2f:1" % (current, other))
    check(current >= MIN_CONTRAST, "the entry being converted reads at %.2f:1" % current)
    check(other >= MIN_CONTRAST, "a waiting entry reads at %.2f:1" % other)
    check(current_bg != other_bg, "the entry being converted does not stand out from the others")


# name, journey, the work it waits for (empty when it must pass on main today)
JOURNEYS = [
    ("typed-paths", journey_typed_paths, ""),
    ("typed-folder", journey_typed_folder, ""),
    ("add-from-folder", journey_add_from_folder, ""),
    ("add-folder-subfolders", journey_add_folder_with_subfolders, ""),
    ("output-folder", journey_output_folder, ""),
    ("start-stop-again", journey_start_stop_again, ""),
    ("settings-countdown", journey_settings_countdown, ""),
    ("change-skin", journey_change_skin, ""),
    ("restart-chinese", journey_restart_chinese, ""),
    ("restart-japanese", journey_restart_japanese, ""),
    ("open-dialog-chinese", journey_open_dialog_chinese, ""),
    ("open-dialog-japanese", journey_open_dialog_japanese, ""),
    ("tab-leaves-list", journey_tab_leaves_list, ""),
    ("delete-removes", journey_delete_removes, ""),
    ("focus-visible", journey_focus_visible, ""),
] + [("contrast-" + name, lambda run, skin=skin: current_row_contrast(run, skin), "")
      for name, skin in CONTRAST_SKINS.items()]
