// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SkinColour.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace skincolour {

QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                channel(a.blue(), b.blue()));
}

QColor Lighten(const QColor& c, double t) { return Mix(c, Qt::white, t); }

QColor Darken(const QColor& c, double t) { return Mix(c, Qt::black, t); }

double Luminance(const QColor& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor BestText(const QColor& background) {
  return Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                            : QColor(Qt::white);
}

QColor Dimmed(const QColor& text, const QColor& background, double targetContrast) {
  if (Contrast(text, background) <= targetContrast) return text;
  // Contrast falls steadily as the text approaches the background, so bisect.
  double low = 0.0;
  double high = 1.0;
  for (int step = 0; step < 20; ++step) {
    const double mid = (low + high) / 2;
    if (Contrast(Mix(text, background, mid), background) >= targetContrast)
      low = mid;
    else
      high = mid;
  }
  return Mix(text, background, low);
}

double LeastContrast(const QColor& c, const std::vector<QColor>& others) {
  double least = 21;
  for (const QColor& other : others) least = std::min(least, Contrast(c, other));
  return least;
}

namespace {

// The smallest step from `from` towards `to` that reaches the contrast
// against every neighbour, if any does; each step is one 8-bit shade at most.
std::optional<QColor> FirstShadeTowards(const QColor& from, const QColor& to,
                                        const std::vector<QColor>& neighbours, double least) {
  constexpr int kSteps = 256;
  for (int step = 0; step <= kSteps; ++step) {
    const QColor shade = Mix(from, to, static_cast<double>(step) / kSteps);
    if (LeastContrast(shade, neighbours) >= least) return shade;
  }
  return std::nullopt;
}

}  // namespace

QColor Readable(const QColor& text, const std::vector<QColor>& backgrounds, double leastContrast) {
  if (LeastContrast(text, backgrounds) >= leastContrast) return text;
  return Distinct(text, backgrounds, leastContrast);
}

QColor Distinct(const QColor& mark, const std::vector<QColor>& neighbours, double leastContrast) {
  const std::optional<QColor> darker =
      FirstShadeTowards(mark, Qt::black, neighbours, leastContrast);
  const std::optional<QColor> lighter =
      FirstShadeTowards(mark, Qt::white, neighbours, leastContrast);
  // Of two answers the one nearer the mark keeps more of the skin's colour.
  auto distance = [&mark](const QColor& c) { return std::abs(Luminance(c) - Luminance(mark)); };
  if (darker && lighter) return distance(*darker) <= distance(*lighter) ? *darker : *lighter;
  if (darker) return *darker;
  if (lighter) return *lighter;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  // Nothing reaches it: a mid grey parts best from both a light and a dark
  // neighbour, otherwise black or white.
  QColor best =
      LeastContrast(black, neighbours) >= LeastContrast(white, neighbours) ? black : white;
  for (int grey = 0; grey <= 255; ++grey) {
    const QColor candidate(grey, grey, grey);
    if (LeastContrast(candidate, neighbours) > LeastContrast(best, neighbours)) best = candidate;
  }
  return best;
}

}  // namespace skincolour
