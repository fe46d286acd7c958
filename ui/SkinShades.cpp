// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SkinShades.h"

#include <algorithm>

#include "ui/SkinColour.h"

using namespace skincolour;

namespace {

// Disabled text is dimmed towards this contrast: a little above the legible
// floor, so rounding never takes it below.
constexpr double kDisabledContrast = 4.6;

bool IsDark(const QColor& c) { return Luminance(c) < 0.18; }

FaceShades Face(ButtonStyle style, const QColor& c) {
  // Light text on a dark face loses contrast quickly, so dark faces shine less.
  const double shine = IsDark(c) ? 0.55 : 1.0;
  switch (style) {
    case ButtonStyle::Flat:
      return {{{0.0, c}}};
    case ButtonStyle::Gradient:
      return {{{0.0, Lighten(c, 0.22 * shine)}, {1.0, Darken(c, 0.10)}}};
    case ButtonStyle::Glass:
      // A bright upper half with a hard edge at the middle reads as glass.
      return {{{0.0, Lighten(c, 0.40 * shine)},
               {0.49, Lighten(c, 0.16 * shine)},
               {0.5, c},
               {1.0, Lighten(c, 0.08 * shine)}}};
  }
  return {{{0.0, c}}};
}

FaceShades Reversed(FaceShades face) {
  for (auto& stop : face.stops) stop.first = 1.0 - stop.first;
  std::reverse(face.stops.begin(), face.stops.end());
  return face;
}

}  // namespace

SkinShades MakeShades(const Skin& skin) {
  SkinShades s;
  s.window = skin.window;
  s.base = skin.base;
  s.alternateBase = skin.alternateBase.value_or(Mix(skin.base, skin.window, 0.35));
  s.highlight = skin.highlight;
  s.accent = skin.accent;
  s.border = skin.border;
  s.title = skin.title;
  s.readOnlyBase = Mix(skin.base, skin.window, 0.45);
  s.disabledBase = Mix(skin.base, skin.window, 0.7);
  s.itemHover = Mix(skin.base, skin.highlight, 0.14);

  s.buttonNormal = Face(skin.buttonStyle, skin.button);
  s.buttonHover = Face(skin.buttonStyle, Mix(skin.button, skin.accent, 0.18));
  s.buttonPressed = Reversed(Face(skin.buttonStyle, Darken(skin.button, 0.15)));
  const QColor disabledButton = Mix(skin.button, skin.window, 0.5);
  s.buttonDisabled = {{{0.0, disabledButton}}};

  // The texts, each on every background it meets.
  auto legible = [](const QColor& text, const std::vector<QColor>& backgrounds) {
    return Readable(text, backgrounds, kLegibleContrast);
  };
  s.windowText = legible(skin.windowText, {s.window});
  s.text = legible(skin.text, {s.base, s.alternateBase, s.readOnlyBase, s.itemHover});
  s.highlightedText = legible(skin.highlightedText, {s.highlight});
  s.titleText = legible(skin.titleText.value_or(BestText(skin.title)), {s.title});
  std::vector<QColor> faces;
  for (const FaceShades* face : {&s.buttonNormal, &s.buttonHover, &s.buttonPressed})
    for (const auto& stop : face->stops) faces.push_back(stop.second);
  s.buttonText = legible(skin.buttonText, faces);

  // Disabled texts look dimmer than enabled ones, but never fall below legible.
  auto dim = [&skin, &legible](const QColor& text, const QColor& background) {
    return legible(skin.disabledText.value_or(Dimmed(text, background, kDisabledContrast)),
                   {background});
  };
  s.disabledWindowText = dim(s.windowText, s.window);
  s.disabledText = dim(s.text, s.disabledBase);
  s.disabledTitleText = dim(s.titleText, s.title);
  // A strong face colour fades towards the window; its light text may then no
  // longer read, so start from whichever text reads better on the faded face.
  const QColor buttonTextBase =
      Contrast(s.buttonText, disabledButton) >= Contrast(s.windowText, disabledButton)
          ? s.buttonText
          : s.windowText;
  s.disabledButtonText = dim(buttonTextBase, disabledButton);

  s.disabledHighlight = Distinct(s.highlight, {s.disabledBase}, kMarkContrast);
  s.disabledHighlightedText = legible(s.highlightedText, {s.disabledHighlight});
  // The focus frame sits between the window and a control's face or field.
  std::vector<QColor> focusNeighbours = faces;
  focusNeighbours.insert(focusNeighbours.end(), {s.window, s.base, s.readOnlyBase});
  s.focus = Distinct(skin.accent, focusNeighbours, kMarkContrast);
  // The bar's percentage is drawn in the text colour across the chunk.
  s.progressChunk = Readable(skin.accent, {s.text}, kLegibleContrast);

  s.scrollGroove = Mix(skin.window, skin.border, 0.18);
  s.scrollHandle = Mix(skin.border, skin.accent, 0.3);
  s.scrollHandleHover = Mix(skin.border, skin.accent, 0.65);
  s.scrollHandlePressed = skin.accent;
  s.gridLine = Mix(skin.border, skin.base, 0.25);
  return s;
}
