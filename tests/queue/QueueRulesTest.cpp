// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "queue/FolderScan.h"
#include "queue/QueueRules.h"

namespace {

// One path and whether IsSupportedPath is expected to accept it.
struct PathCase {
  const char* path;
  bool accepted;
};

class ExtensionRule : public ::testing::TestWithParam<PathCase> {};

TEST_P(ExtensionRule, substringSearchOnTheLowerCasedLastExtension) {
  EXPECT_EQ(IsSupportedPath(GetParam().path), GetParam().accepted) << GetParam().path;
}

// The cases pin the rule down. Short pieces of known extensions such as ".mp", ".3g" or ".m" pass,
// and so does a trailing ';'. The extensions ".avs" and ".psp" fail, and a dot in a folder name or
// no dot at all gives no extension.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExtensionRule,
    ::testing::Values(PathCase{"/v/Movie.AVI", true}, PathCase{"/v/clip.3gp", true},
                      PathCase{"/v/my.trip.MpEg", true}, PathCase{"/v/a.mp", true},
                      PathCase{"/v/a.rmv", true}, PathCase{"/v/a.3g", true},
                      PathCase{"/v/a.m", true}, PathCase{"/v/a.avs", false},
                      PathCase{"/v/a.psp", false}, PathCase{"/v/a.txt", false},
                      PathCase{"/v/clip", false}, PathCase{"/v.d/clip", false},
                      PathCase{"/v.avi/clip", false}, PathCase{"", false},
                      PathCase{"/v/a.avi;", true}, PathCase{"/v/a.MKV", true}));

TEST(OpenDialogFilter, nineGroupsInOrderWithQtPatterns) {
  const std::vector<std::string> filters = FilterTextToNameFilters(OpenDialogFilterText());
  // The indices below rely on the nine groups keeping this order.
  ASSERT_EQ(filters.size(), 9);
  EXPECT_TRUE(filters[0].starts_with("Support files (*.avi *.mpg *.mpeg *.wmv *.asf *.avs"));
  // The support group leaves out 3gp, which the portable device group lists.
  EXPECT_EQ(filters[0].find("*.3gp"), std::string::npos);
  EXPECT_EQ(filters[1], "RM files (*.rm *.rmvb)");
  EXPECT_EQ(filters[2], "AVI files (*.avi)");
  EXPECT_EQ(filters[5], "Portable device files (*.3gp *.mp4 *.avs *.psp *.mkv)");
  // Qt's "*.*" would skip names without a dot; the group means every file.
  EXPECT_EQ(filters[8], "All files (*)");
  // No filter may keep a ';', since Qt name filters separate their patterns with blanks.
  for (const std::string& filter : filters)
    EXPECT_EQ(filter.find(';'), std::string::npos) << filter;
}

TEST(OpenDialogFilter, namesInTheUsersLanguageKeepTheirPatterns) {
  // Only the names change; an empty name or one holding the separator keeps English.
  const std::string names[] = {"\xE5\xAF\xBE\xE5\xBF\x9C", "RM x|y", "", "AVI-Dateien"};
  // Names go to the groups by index. The first replaces the support group's name byte for byte.
  // The second holds '|' and the third is empty, so both keep English. The fourth names the mpg
  // group, and groups past the given names keep English.
  const std::vector<std::string> filters = FilterTextToNameFilters(OpenDialogFilterText(names));
  ASSERT_EQ(filters.size(), 9);
  EXPECT_TRUE(filters[0].starts_with("\xE5\xAF\xBE\xE5\xBF\x9C (*.avi *.mpg"));
  EXPECT_EQ(filters[1], "RM files (*.rm *.rmvb)");
  EXPECT_EQ(filters[2], "AVI files (*.avi)");
  EXPECT_EQ(filters[3], "AVI-Dateien (*.mpg *.mpeg)");
  EXPECT_EQ(filters[8], "All files (*)");
}

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class Wildcards : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcards, windowsRules) {
  // Matching ignores case. "*.*" also takes names without a dot and "*." takes only those, '?'
  // stands for one character, and the pattern must cover the whole name, as "a.avi.txt" shows.
  EXPECT_EQ(WildcardMatch(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " ~ " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Wildcards,
    ::testing::Values(WildcardCase{"*.*", "clip.avi", true}, WildcardCase{"*.*", "2008", true},
                      WildcardCase{"*.*", ".hidden", true}, WildcardCase{"*.avi", "CLIP.AVI", true},
                      WildcardCase{"*.avi", "2008", false},
                      WildcardCase{"*.avi", "a.avi.txt", false},
                      WildcardCase{"*.avi", "a.b.avi", true}, WildcardCase{"*.a?i", "x.avi", true},
                      WildcardCase{"*.mp*", "x.mpeg", true}, WildcardCase{"*.mp*", "x.mkv", false},
                      WildcardCase{"*.", "README", true}, WildcardCase{"*.", "a.txt", false}));

}  // namespace
