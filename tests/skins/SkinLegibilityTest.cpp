// SPDX-License-Identifier: GPL-3.0-or-later
// Every text state and every focus frame, as rendered with each skin on real
// widgets offscreen.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "common/SkinTable.h"
#include "tests/skins/SkinFixtures.h"
#include "tests/skins/SkinRendering.h"
#include "tests/support/TempDir.h"
#include "ui/SkinEngine.h"
#include "ui/SkinShades.h"

namespace {

// Solid text covers far more pixels than any caret or edge the state changes.
constexpr int kLeastTextPixels = 40;
constexpr int kLeastFramePixels = 60;

// Applies the skin, then checks every text state and every focus frame and
// prints the weakest figures, the ones a reader of the test log looks for.
void ExpectLegibleAndFocusVisible(const std::string& file, const std::string& label) {
  TsuiSkinEngine engine{std::string()};
  engine.SetSkinFile(file);
  ASSERT_EQ(engine.LoadedFile(), file);

  TextReading weakest{"none", 21};
  double current = 0;
  for (const TextState& state : TextStates()) {
    const TextReading reading = ReadText(state);
    if (state.what == kCurrentEntry) current = reading.contrast;
    EXPECT_GE(reading.pixels, kLeastTextPixels) << label << ": " << state.what << " not drawn";
    EXPECT_GE(reading.contrast, kLegibleContrast) << label << ": " << state.what;
    if (reading.contrast < weakest.contrast) weakest = reading;
  }
  double weakestFrame = 21;
  for (const FocusKind& focus : FocusKinds()) {
    const FocusReading reading = ReadFocus(focus);
    EXPECT_GE(reading.pixels, kLeastFramePixels) << label << ": no focus shown on " << focus.what;
    EXPECT_GE(reading.outside, kMarkContrast)
        << label << ": focus frame of " << focus.what << " against the window";
    EXPECT_GE(reading.inside, kMarkContrast)
        << label << ": focus frame of " << focus.what << " against the control";
    weakestFrame = std::min({weakestFrame, reading.outside, reading.inside});
  }
  std::printf(
      "%-16s lowest text contrast %5.2f (%s); the file being converted %5.2f; focus "
      "frame %4.2f\n",
      label.c_str(), weakest.contrast, weakest.what.c_str(), current, weakestFrame);
  engine.SetSkinFile(std::string());
}

class RenderedSkin : public ::testing::TestWithParam<int> {};

TEST_P(RenderedSkin, everyTextStateIsLegibleAndFocusIsVisible) {
  ExpectLegibleAndFocusVisible(RealSkinFolder() + SkinTable(GetParam()), SkinTable(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryTableEntry, RenderedSkin, ::testing::Range(1, kSkinCount + 1),
                         [](const auto& info) {
                           std::string name = SkinTable(info.param);
                           return name.substr(0, name.find('.'));
                         });

// A valid skin whose own colours read badly everywhere: the engine's derived
// colours still make every text legible and the focus visible.
TEST(RenderedSkin, aSkinOfFaintColoursIsMadeLegible) {
  TempDir folder;
  const auto file = folder.path() / "Faint.ssk";
  WriteFileBytes(file, SkinText({{"Window", "#d0d0d0"},
                                 {"WindowText", "#a0a0a0"},
                                 {"Base", "#f0f0f0"},
                                 {"Text", "#c8c8c8"},
                                 {"Button", "#b0b0b0"},
                                 {"ButtonText", "#909090"},
                                 {"Highlight", "#e8e8f0"},
                                 {"HighlightedText", "#d0d0d0"},
                                 {"Accent", "#d8d8d8"},
                                 {"Title", "#707070"},
                                 {"TitleText", "#606060"}}));
  ExpectLegibleAndFocusVisible(file.string(), "Faint.ssk");
}

}  // namespace
