// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QColor>

// Colour arithmetic for skins, in gamma-encoded sRGB as the style sheets use it.
namespace skincolour {

// a + (b - a) * t for each channel, t in [0, 1].
QColor Mix(const QColor& a, const QColor& b, double t);
QColor Lighten(const QColor& c, double t);
QColor Darken(const QColor& c, double t);
// Relative luminance and contrast ratio (1 ... 21) as WCAG defines them.
double Luminance(const QColor& c);
double Contrast(const QColor& a, const QColor& b);
// Of black and white, the one that reads better on the background.
QColor BestText(const QColor& background);
// The text colour moved towards its background until its contrast has fallen
// to the target (or as far as the pair allows): dimmed, but still readable.
QColor Dimmed(const QColor& text, const QColor& background, double targetContrast);
// The text colour moved the least way towards black or white that makes it
// reach the contrast against every background it is drawn on (the stops of a
// gradient, the rows of a list); black or white when nothing less will do.
QColor Readable(const QColor& text, const std::vector<QColor>& backgrounds, double leastContrast);
// A mark (focus frame, current row) moved the least way towards black or white
// that sets it apart from each neighbour by the contrast; when no shade sets it
// apart from all of them, the one that comes closest.
QColor Distinct(const QColor& mark, const std::vector<QColor>& neighbours, double leastContrast);
// The lowest contrast of a colour against any of the others.
double LeastContrast(const QColor& c, const std::vector<QColor>& others);

}  // namespace skincolour
