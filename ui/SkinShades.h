// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>

#include "ui/SkinFile.h"

// The colours a skin draws with, derived once from its file: every state of
// every control, so that the palette, the style sheet and the legibility
// checks all see the same values. Every text reaches kLegibleContrast on what
// it is drawn on, whatever colours the file gives: a text colour that falls
// short is moved towards black or white until it reads.
struct FaceShades {
  // Top-to-bottom gradient stops (position 0 ... 1); one stop for a flat face.
  std::vector<std::pair<double, QColor>> stops;
};

// WCAG AA for body text, and for what marks a control's state (focus frame,
// the current row of a locked list) against its neighbours.
inline constexpr double kLegibleContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

struct SkinShades {
  QColor window, windowText, base, alternateBase, text;
  QColor highlight, highlightedText, accent, border, title, titleText;
  QColor buttonText;
  FaceShades buttonNormal, buttonHover, buttonPressed, buttonDisabled;
  // Disabled text, each dimmed against the background it is drawn on.
  QColor disabledWindowText, disabledText, disabledButtonText, disabledTitleText;
  // The selected entry of a disabled list: the file being converted while the
  // queue is locked, set apart from the other (disabled) entries.
  QColor disabledHighlight, disabledHighlightedText;
  QColor focus;         // the frame of the control that has the keyboard focus
  QColor readOnlyBase;  // read-only edits
  QColor disabledBase;  // disabled edits and lists
  QColor itemHover;     // list entry under the mouse
  QColor progressChunk;
  QColor scrollGroove, scrollHandle, scrollHandleHover, scrollHandlePressed;
  QColor gridLine;
};

SkinShades MakeShades(const Skin& skin);
