// SPDX-License-Identifier: GPL-3.0-or-later
#include <QString>

#include <gtest/gtest.h>

#include "ui/AccessibleNames.h"

namespace {

// A caption as written in a language file, paired with the name a screen reader should say for it.
struct CaptionCase {
  const char* caption;  // UTF-8
  const char* name;
};

class AccessibleNameFromCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// Per the cases: a mnemonic "&" is dropped and "&&" becomes "&"; outer spaces and one final ASCII
// or full-width colon are removed, but an inner colon stays; "(&B)" keeps "(B)"; a lone "&" and
// the empty caption come back unchanged.
TEST_P(AccessibleNameFromCaptionTest, saysTheCaptionWithoutMarksOrClosingColon) {
  EXPECT_EQ(AccessibleNameFromCaption(QString::fromUtf8(GetParam().caption)).toStdString(),
            GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Captions, AccessibleNameFromCaptionTest,
                         ::testing::Values(CaptionCase{"Frame rate:", "Frame rate"},
                                           CaptionCase{"&Browse...", "Browse..."},
                                           CaptionCase{"フレームレート：", "フレームレート"},
                                           CaptionCase{"参照(&B)...", "参照(B)..."},
                                           CaptionCase{"Save && go", "Save & go"},
                                           CaptionCase{" Output folder : ", "Output folder"},
                                           CaptionCase{"Ratio 1:2", "Ratio 1:2"},
                                           CaptionCase{"", ""}, CaptionCase{"&", "&"}));

}  // namespace
