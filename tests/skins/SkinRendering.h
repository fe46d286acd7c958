// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// A text as the skin draws it, measured on real widgets rendered offscreen.
struct TextReading {
  std::string what;
  double contrast = 0;  // the weakest of the text's pixels against what lies under it
  int pixels = 0;       // how many pixels the text covers
};

// One state of one control: `build` puts the control on the host, in its
// state, and returns how to change its text (nothing else).
struct TextState {
  const char* what;
  bool focused;
  std::function<std::function<void(const QString&)>(QWidget& host, QWidget*& focusOn)> build;
};

// Every text state a window's user meets: normal, disabled, selected, selected
// while disabled, focused, pressed, for each kind of control the windows use.
const std::vector<TextState>& TextStates();
// The state of the queue's entry being converted: selected in the locked list.
inline constexpr std::string_view kCurrentEntry =
    "list entry, selected while disabled (the file being converted)";

// Renders the state with a text of solid blocks and again with no text; the
// pixels that differ are the text's, measured against the same pixels without it.
TextReading ReadText(const TextState& state);

// The colour most of the differing pixels take, or invalid when none differ.
QColor ChangedColour(const QImage& with, const QImage& without);

// The control kinds that take the keyboard focus, each on a host of its own.
struct FocusCase {
  const char* what;
  std::function<QWidget*(QWidget& host)> build;
};
const std::vector<FocusCase>& FocusCases();

// The focus frame as rendered: its colour and its contrast with what lies
// just outside it and just inside it, on the control's middle row.
struct FocusReading {
  QColor frame;
  double outside = 0;
  double inside = 0;
  int pixels = 0;  // pixels the focus changes
};
FocusReading ReadFocus(const FocusCase& focusCase);
