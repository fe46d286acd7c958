#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Walks the showcase's windows as a screen reader sees them over AT-SPI and
# prints, per window: its role and title, the focusable controls shown, and
# those without a name; then each control's role and name.
import subprocess, sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

showcase, program_dir, language = sys.argv[1:4]
child = subprocess.Popen([showcase, program_dir, language], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, text=True)
line = child.stdout.readline()
if line.strip() != "READY":
    print("showcase did not start:", line)
    sys.exit(2)

def find_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "velbrin_access_showcase":
            return app
    return None

app, deadline = None, time.time() + 60
while time.time() < deadline:
    app = find_app()
    if app is not None and app.get_child_count() >= 8:
        break
    time.sleep(0.5)
if app is None:
    print("no application on the accessibility bus")
    sys.exit(2)

def label_of(node):
    """A combo box's name on Linux is its value; the label beside it names it
    through a labelled-by relation, which is what screen readers say."""
    for relation in node.get_relation_set():
        if relation.get_relation_type() != Atspi.RelationType.LABELLED_BY:
            continue
        for k in range(relation.get_n_targets()):
            target = relation.get_target(k)
            if target is not None and target.get_role_name() == "label" and target.get_name():
                return target.get_name()
    return ""

def walk(node, found):
    states = node.get_state_set()
    if not states.contains(Atspi.StateType.SHOWING):
        return
    role = node.get_role_name()
    if states.contains(Atspi.StateType.FOCUSABLE):
        found.append((role, label_of(node) if role == "combo box" else node.get_name() or ""))
    # A list, table or tree is one control: its rows are what it shows.
    if role in ("list", "table", "tree", "tree table", "list box"):
        return
    for i in range(node.get_child_count()):
        item = node.get_child_at_index(i)
        if item is not None:
            walk(item, found)

for i in range(app.get_child_count()):
    window = app.get_child_at_index(i)
    found = []
    walk(window, found)
    unnamed = [role for role, name in found if not name.strip()]
    print("WINDOW\t%s\t%s\t%d\t%d\t%s" % (window.get_role_name(), window.get_name(),
                                           len(found), len(unnamed), ",".join(unnamed)))
    for role, name in found:
        print("CONTROL\t%s\t%s" % (role, name))
sys.stdout.flush()
child.stdin.close()
child.wait(timeout=30)
