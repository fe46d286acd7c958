// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QColor>

// The kinds of control the windows draw text with.
enum class ControlKind {
  Label,
  Button,
  CheckBox,
  LineEdit,
  ComboBox,
  GroupCaption,
  ProgressBar,
  List,
  ListCaption,
  FolderTree,
  MenuBar,
  Menu
};

// A state a user meets, as flags on a control.
enum StateFlag : unsigned {
  kPlain = 0,
  kDisabled = 1,
  kFocused = 2,
  kSelected = 4,
  kPressed = 8,
  kReadOnly = 16,
  kFull = 32,  // a progress bar at 100%
};

struct TextState {
  const char* what;
  ControlKind kind;
  unsigned flags;
};

// Every text state a window's user meets: normal, disabled, selected, selected
// while disabled, focused, pressed, for each kind of control the windows use.
const std::vector<TextState>& TextStates();
// The state of the queue's entry being converted: selected in the locked list.
inline constexpr std::string_view kCurrentEntry = "list entry, selected while disabled";

// A text as the skin draws it on a real widget rendered offscreen.
struct TextReading {
  std::string what;
  double contrast = 0;  // the weakest of the text's pixels against what lies under it
  int pixels = 0;       // how many pixels the text covers
};
// Renders the state with a text of solid blocks and again with blank text; the
// pixels that differ are the text's, measured against the same pixels without it.
TextReading ReadText(const TextState& state);

// The focus frame as rendered: its colour and its contrast with what lies
// just outside it and just inside it, on the control's middle row.
struct FocusReading {
  QColor frame;
  double outside = 0;
  double inside = 0;
  int pixels = 0;  // pixels the focus changes
};
// The kinds that take the keyboard focus in the windows.
struct FocusKind {
  const char* what;
  ControlKind kind;
  unsigned flags = kPlain;
};
const std::vector<FocusKind>& FocusKinds();
FocusReading ReadFocus(const FocusKind& focus);
