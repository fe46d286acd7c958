// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include "common/SkinTable.h"
#include "tests/skins/SkinFixtures.h"
#include "ui/SkinColour.h"
#include "ui/SkinEngine.h"
#include "ui/SkinFile.h"
#include "ui/SkinShades.h"

namespace {

using skincolour::Contrast;

// Every text, disabled ones too: WCAG AA for body text. Disabled text looks
// clearly dimmer than the enabled text beside it, unless that would take it
// below legible: then it sits at the floor. Grid lines and scroll
// bar handles must stand out from what they are drawn on; a ticked check box
// from an empty one by the 3:1 WCAG asks of controls.
constexpr double kTextContrast = 4.5;
constexpr double kDisabledContrast = kTextContrast;
// This is both the required ratio and the value Dimming returns at the floor. Text at the floor
// therefore passes exactly.
constexpr double kDimming = 1.4;
constexpr double kProgressTextContrast = kTextContrast;
constexpr double kHandleContrast = 1.5;
constexpr double kGridContrast = 1.3;
constexpr double kTickContrast = 3.0;

// How much dimmer disabled text is, counted in full when it sits at the
// legible floor (a text that is only just legible cannot dim further); the
// engine dims to 4.6, within a shade.
double Dimming(double normal, double disabled) {
  // For example, normal 12 and disabled 8 give 1.5 and pass; normal 6 and disabled 5 give 1.2 and
  // fail; any disabled contrast of 4.8 or less returns 1.4.
  constexpr double kFloor = 4.8;
  return disabled <= kFloor ? kDimming : normal / disabled;
}

// Starts at 21, the highest contrast WCAG allows, and keeps the lowest contrast against any colour
// stop. Text must stay legible across the whole gradient; a face with no stops yields 21.
double Weakest(const QColor& text, const FaceShades& face) {
  double weakest = 21;
  for (const auto& stop : face.stops) weakest = std::min(weakest, Contrast(text, stop.second));
  return weakest;
}

// This is set only while a test captures; the handler ignores messages whenever it is null.
QStringList* capturedWarnings = nullptr;

void CaptureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Debug messages are left out, so only warnings and worse, such as a style sheet Qt cannot
  // parse, end up in the list.
  if (type != QtDebugMsg && capturedWarnings != nullptr) capturedWarnings->append(message);
}

class RealSkin : public ::testing::TestWithParam<int> {
 protected:
  // GetParam runs over 1..kSkinCount, and SkinTable turns each value into a file name inside the
  // real skin folder.
  std::string File() const { return RealSkinFolder() + SkinTable(GetParam()); }
};

TEST_P(RealSkin, ParsesAndEveryTextIsLegibleOnWhatItIsDrawnOn) {
  const Skin skin = ReadSkinFile(File());
  EXPECT_FALSE(skin.name.empty());
  const SkinShades s = MakeShades(skin);
  struct Pair {
    const char* what;
    double contrast;
    double least;
  };
  // Computed once because it is both a checked pair and the base of the button dimming check.
  const double buttonNormal = Weakest(s.buttonText, s.buttonNormal);
  const Pair pairs[] = {
      {"window text", Contrast(s.windowText, s.window), kTextContrast},
      {"text on base", Contrast(s.text, s.base), kTextContrast},
      {"text on alternate rows", Contrast(s.text, s.alternateBase), kTextContrast},
      {"text in read-only edits", Contrast(s.text, s.readOnlyBase), kTextContrast},
      {"text of the entry under the mouse", Contrast(s.text, s.itemHover), kTextContrast},
      {"selected text", Contrast(s.highlightedText, s.highlight), kTextContrast},
      {"title text", Contrast(s.titleText, s.title), kTextContrast},
      {"button text", buttonNormal, kTextContrast},
      {"button text under the mouse", Weakest(s.buttonText, s.buttonHover), kTextContrast},
      {"button text pressed", Weakest(s.buttonText, s.buttonPressed), kTextContrast},
      {"progress text on the bar", Contrast(s.text, s.progressChunk), kProgressTextContrast},
      {"disabled window text", Contrast(s.disabledWindowText, s.window), kDisabledContrast},
      {"disabled text in edits", Contrast(s.disabledText, s.disabledBase), kDisabledContrast},
      {"disabled menu entries", Contrast(s.disabledText, s.base), kDisabledContrast},
      {"disabled button text", Weakest(s.disabledButtonText, s.buttonDisabled), kDisabledContrast},
      {"disabled title text", Contrast(s.disabledTitleText, s.title), kDisabledContrast},
      {"the current entry of a locked list",
       Contrast(s.disabledHighlightedText, s.disabledHighlight), kTextContrast},
      {"window text dimmed when disabled",
       Dimming(Contrast(s.windowText, s.window), Contrast(s.disabledWindowText, s.window)),
       kDimming},
      {"edit text dimmed when disabled",
       Dimming(Contrast(s.text, s.base), Contrast(s.disabledText, s.disabledBase)), kDimming},
      {"button text dimmed when disabled",
       Dimming(buttonNormal, Weakest(s.disabledButtonText, s.buttonDisabled)), kDimming},
      {"current entry of a locked list against the others",
       Contrast(s.disabledHighlight, s.disabledBase), kMarkContrast},
      {"scroll bar handle", Contrast(s.scrollHandle, s.scrollGroove), kHandleContrast},
      {"grid lines", Contrast(s.gridLine, s.base), kGridContrast},
      {"ticked check box against an empty one", Contrast(s.highlight, s.base), kTickContrast},
  };
  // A failure names the skin file and the pair that fell short.
  for (const Pair& p : pairs)
    EXPECT_GE(p.contrast, p.least) << SkinTable(GetParam()) << ": " << p.what;
}

TEST_P(RealSkin, StyleSheetIsAcceptedAndReachesTheWidgets) {
  QStringList warnings;
  capturedWarnings = &warnings;
  // qInstallMessageHandler returns the earlier handler. It is put back right after the widgets are
  // grabbed, so messages from the rest of the run are not captured.
  const QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
  TsuiSkinEngine engine{std::string()};
  engine.SetSkinFile(File());
  const SkinShades s = MakeShades(ReadSkinFile(File()));

  QScrollBar bar(Qt::Vertical);
  bar.setRange(0, 100);
  bar.setPageStep(10);
  // Range 0–100 with page step 10 over 200 pixels leaves a short handle at the top and a long free
  // groove below, so y 12 and y 190 land on each.
  bar.resize(bar.sizeHint().width(), 200);
  QLineEdit readOnly(QStringLiteral("x"));
  readOnly.setReadOnly(true);
  readOnly.resize(120, 30);
  QLineEdit disabled;
  disabled.setEnabled(false);
  disabled.resize(120, 30);
  QCheckBox empty(QStringLiteral("x"));
  QCheckBox ticked(QStringLiteral("x"));
  ticked.setChecked(true);
  // Grabbing renders each widget with the skin's style sheet while warnings from applying it are
  // still captured.
  const QImage barImage = bar.grab().toImage();
  const QImage readOnlyImage = readOnly.grab().toImage();
  const QImage disabledImage = disabled.grab().toImage();
  const QImage emptyImage = empty.grab().toImage();
  const QImage tickedImage = ticked.grab().toImage();
  QStyleOptionButton option;
  option.initFrom(&empty);
  // The indicator rectangle comes from the style, so the sample points follow whatever size the
  // skin gives the box.
  const QRect box = empty.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &empty);
  qInstallMessageHandler(previous);
  capturedWarnings = nullptr;
  engine.SetSkinFile(std::string());

  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
  // The width set by resize came from sizeHint, so it matching the skin's scrollBarWidth shows the
  // sheet reached the widget.
  EXPECT_EQ(bar.width(), ReadSkinFile(File()).scrollBarWidth);
  // The handle sits at the top (value 0), the free groove below it.
  EXPECT_EQ(barImage.pixelColor(bar.width() / 2, 12).rgb(), s.scrollHandle.rgb());
  EXPECT_EQ(barImage.pixelColor(bar.width() / 2, 190).rgb(), s.scrollGroove.rgb());
  // Point (100, 15) lies inside the 120×30 edits, clear of the frame and of the short text at the
  // left.
  EXPECT_EQ(readOnlyImage.pixelColor(100, 15).rgb(), s.readOnlyBase.rgb());
  EXPECT_EQ(disabledImage.pixelColor(100, 15).rgb(), s.disabledBase.rgb());
  // The check box: framed in the window text colour, empty or filled.
  const QPoint frame(box.left(), box.center().y());
  EXPECT_EQ(emptyImage.pixelColor(frame).rgb(), s.windowText.rgb());
  EXPECT_EQ(emptyImage.pixelColor(box.center()).rgb(), s.base.rgb());
  EXPECT_EQ(tickedImage.pixelColor(frame).rgb(), s.windowText.rgb());
  EXPECT_EQ(tickedImage.pixelColor(box.center()).rgb(), s.highlight.rgb());
}

// Range is half-open, hence kSkinCount + 1 to include the last table entry.
INSTANTIATE_TEST_SUITE_P(EveryTableEntry, RealSkin, ::testing::Range(1, kSkinCount + 1),
                         [](const auto& info) {
                           std::string name = SkinTable(info.param);
                           // Each parameter is named after its file name cut at the first dot,
                           // because gtest accepts only letters, digits and underscores in those
                           // names.
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
