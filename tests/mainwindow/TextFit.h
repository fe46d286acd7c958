// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QString>

class QWidget;

// A text a window shows that does not fit the room its control gives it.
struct ClippedText {
  QString control;  // objectName, or the class name when it has none
  QString text;
  int needed = 0;  // pixels the text takes in the control's own font
  int room = 0;    // pixels the control gives it
};

// Every caption and list value of the window's shown controls (labels,
// buttons, check boxes, group box titles, choice-list items, list headers,
// menu titles, the file dialog's side bar) measured with the control's font
// and style against the room it is given. Labels also keep a little air
// before the control they name. User data (paths, edit fields, folder trees)
// is not judged.
std::vector<ClippedText> ClippedTexts(QWidget* window);
