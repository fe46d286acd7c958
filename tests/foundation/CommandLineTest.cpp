// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "encoder/Options.h"
#include "engine/CommandLine.h"
#include "engine/ConversionSettings.h"
#include "platform/ShellWords.h"

namespace {

ConversionSettings Defaults() {
  return MakeConversionSettings(ChoiceDefaultIndex(ConversionChoice::VideoSize),
                                ChoiceDefaultIndex(ConversionChoice::VideoBitrate),
                                ChoiceDefaultIndex(ConversionChoice::FrameRate),
                                ChoiceDefaultIndex(ConversionChoice::AudioBitrate),
                                ChoiceDefaultIndex(ConversionChoice::SampleRate),
                                ChoiceDefaultIndex(ConversionChoice::Channels));
}

// The default choices give this exact command: the folder is joined straight to libm9s, so it must
// end in a slash, and two blanks follow the source. The stored frame rate 14.985 prints as 14.98,
// which the rounding test explains.
TEST(CommandLine, DefaultsGiveTheExampleCommand) {
  EXPECT_EQ(BuildCommandLine("/opt/velbrin/", Defaults(), "/home/ann/video/clip.avi",
                             "/home/ann/out/clip.3gp"),
            "/opt/velbrin/libm9s -i /home/ann/video/clip.avi  -vcodec mpeg4 -acodec libfaac -f 3gp "
            "-b 120k -r 14.98 -s 176x144 -ar 16000 -ab 12.2k -ac 2 -y /home/ann/out/clip.3gp");
}

// An empty source is written as '', so it stays a word of its own and the encoder never takes
// -vcodec as the path.
TEST(CommandLine, EmptySourceIsAnEmptyWord) {
  const std::string command = BuildCommandLine("/opt/velbrin/", Defaults(), "", "/o/a.3gp");
  EXPECT_NE(command.find("/opt/velbrin/libm9s -i ''  -vcodec mpeg4 "), std::string::npos)
      << command;
}

// Each pair is quoted into a command, split back into words and parsed by the encoder's own option
// parser. Every path must land in source or output, even when it looks like an option.
TEST(CommandLine, EveryPathReachesTheEncoderAsThePathNeverAsAnOption) {
  const std::pair<std::string, std::string> cases[] = {{"-i", "-y"},
                                                       {"-y", "-i"},
                                                       {"-h", "--help"},
                                                       {"", "/o/a.3gp"},
                                                       {"it's \"a\" clip.avi", "/o/$HOME *.3gp"},
                                                       {"-vcodec", "/o/x.3gp"}};
  for (const auto& [source, output] : cases) {
    SCOPED_TRACE(source + " / " + output);
    const auto words = SplitShellWords(BuildCommandLine("/p/", Defaults(), source, output));
    ASSERT_TRUE(words.has_value());
    // The first word is the program path, which ParseOptions does not take.
    const ParsedOptions parsed = ParseOptions({words->begin() + 1, words->end()});
    // An empty source reaches the parser as an empty word, which it rejects with this message
    // instead of taking the next option as the path.
    if (source.empty()) {
      EXPECT_EQ(parsed.error, "empty source path after -i");
      continue;
    }
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.source, source);
    EXPECT_EQ(parsed.options.output, output);
  }
}

// Every choice of every list, as the program writes it, is a command libm9s takes; the
// default choices are what libm9s assumes when an option is left out.
TEST(CommandLine, EveryChoiceParsesInTheEncoderAndTheDefaultsAgree) {
  // Builds, splits and parses the command, as at 229, so each choice is checked by the encoder's
  // parser and not by matching text.
  const auto parse = [](const ConversionSettings& settings) {
    const auto words = SplitShellWords(BuildCommandLine("/p/", settings, "/s.avi", "/o.3gp"));
    EXPECT_TRUE(words.has_value());
    return ParseOptions({words->begin() + 1, words->end()});
  };
  const ConversionChoice choices[] = {ConversionChoice::VideoSize,  ConversionChoice::VideoBitrate,
                                      ConversionChoice::FrameRate,  ConversionChoice::AudioBitrate,
                                      ConversionChoice::SampleRate, ConversionChoice::Channels};
  // Only one list moves at a time while the others stay at their defaults, so a failure points at
  // the single list and index in the trace. With the counts checked at 299, that is 7+5+5+8+2+2 =
  // 29 parses.
  for (size_t c = 0; c < std::size(choices); ++c) {
    const int count = static_cast<int>(ChoiceItemTexts(choices[c]).size());
    for (int index = 0; index < count; ++index) {
      // The order of indices must match both the choices array and MakeConversionSettings'
      // parameters.
      int indices[6];
      for (size_t k = 0; k < 6; ++k) indices[k] = ChoiceDefaultIndex(choices[k]);
      indices[c] = index;
      SCOPED_TRACE(::testing::Message() << "list " << c << " index " << index);
      EXPECT_EQ(parse(MakeConversionSettings(indices[0], indices[1], indices[2], indices[3],
                                             indices[4], indices[5]))
                    .error,
                "");
    }
  }
  const ParsedOptions parsed = parse(Defaults());
  // A default EncoderOptions holds what libm9s uses when an option is left out. The program's
  // defaults must match it, so writing the option or leaving it out gives the same result.
  const EncoderOptions assumed;
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.width, assumed.width);
  EXPECT_EQ(parsed.options.height, assumed.height);
  EXPECT_EQ(parsed.options.videoBitRate, assumed.videoBitRate);
  // The frame rate is compared as a fraction, so the printed 14.98 must parse to the encoder's own
  // default fraction.
  EXPECT_EQ(parsed.options.frameRate.num, assumed.frameRate.num);
  EXPECT_EQ(parsed.options.frameRate.den, assumed.frameRate.den);
  EXPECT_EQ(parsed.options.audioBitRate, assumed.audioBitRate);
  EXPECT_EQ(parsed.options.sampleRate, assumed.sampleRate);
  EXPECT_EQ(parsed.options.channels, assumed.channels);
}

TEST(CommandLine, LastAndFirstIndexOfEveryTable) {
  // 6, 4, 4, 7, 1, 1 are the last index of each list, whose sizes are 7, 5, 5, 8, 2, 2. Sample
  // rate and channels hold only two entries each.
  const ConversionSettings last = MakeConversionSettings(6, 4, 4, 7, 1, 1);
  EXPECT_EQ(BuildCommandLine("/p/", last, "/s.avi", "/o.3gp"),
            "/p/libm9s -i /s.avi  -vcodec mpeg4 -acodec libfaac -f 3gp -b 512k -r 29.97 "
            "-s 1408x1152 -ar 16000 -ab 12.2k -ac 2 -y /o.3gp");
  const ConversionSettings first = MakeConversionSettings(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(BuildCommandLine("/p/", first, "/s.avi", "/o.3gp"),
            "/p/libm9s -i /s.avi  -vcodec mpeg4 -acodec libfaac -f 3gp -b 40k -r 7.00 "
            "-s 128x96 -ar 8000 -ab 4.75k -ac 1 -y /o.3gp");
}

TEST(CommandLine, IndexOutsideItsTableTakesTheDefault) {
  // Each index lies just outside its list: below zero, or equal to or past its size (5, 8 and 2
  // are exactly the sizes). Every one falls back to that list's default.
  const ConversionSettings odd = MakeConversionSettings(-1, 5, 99, 8, -1, 2);
  const ConversionSettings defaults = Defaults();
  EXPECT_EQ(odd.VideoSize, defaults.VideoSize);
  EXPECT_EQ(odd.VideoBitrate, defaults.VideoBitrate);
  EXPECT_EQ(odd.FrameRate, defaults.FrameRate);
  EXPECT_EQ(odd.AudioBitrate, defaults.AudioBitrate);
  EXPECT_EQ(odd.SampleRate, defaults.SampleRate);
  EXPECT_EQ(odd.Channels, defaults.Channels);
}

// The list texts differ from what the command writes: "14.985" is written as 14.98 and "12.2K" as
// 12.2k.
TEST(CommandLine, ListsShowTheirItemTextsAndDefaults) {
  const struct {
    ConversionChoice choice;
    size_t count;
    const char* defaultText;
  } cases[] = {
      {ConversionChoice::VideoSize, 7, "176x144"}, {ConversionChoice::VideoBitrate, 5, "120k"},
      {ConversionChoice::FrameRate, 5, "14.985"},  {ConversionChoice::AudioBitrate, 8, "12.2K"},
      {ConversionChoice::SampleRate, 2, "16000"},  {ConversionChoice::Channels, 2, "2 - Stereo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defaultText);
    const auto& items = ChoiceItemTexts(c.choice);
    ASSERT_EQ(items.size(), c.count);
    EXPECT_EQ(items[static_cast<size_t>(ChoiceDefaultIndex(c.choice))], c.defaultText);
  }
}

TEST(CommandLine, FrameRatesPrintTwoDecimalsHalfUpOfTheStoredValue) {
  // Indices 0 to 4 of the frame rate list, as written after -r.
  const char* expected[] = {"7.00", "14.98", "23.98", "25.00", "29.97"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ConversionSettings settings = MakeConversionSettings(2, 2, i, 7, 1, 1);
    // FormatFrameRate is also checked inside the built command, between -r and -s.
    EXPECT_EQ(FormatFrameRate(settings.FrameRate), expected[i]);
    EXPECT_NE(BuildCommandLine("/p/", settings, "/s", "/o")
                  .find(std::string(" -r ") + expected[i] + " -s "),
              std::string::npos);
  }
  // Rounding is half up on the double as stored. So 0.125, held exactly, rounds up, while 1.005,
  // 2.675 and 9.995, held just below the half, round down. A negative value that rounds to zero
  // loses its sign (-0.001 gives 0.00), and 999.999 carries into a fourth integer digit.
  const struct {
    double value;
    const char* text;
  } more[] = {
      {0.0, "0.00"},    {0.125, "0.13"}, {0.005, "0.01"},           {1.005, "1.00"},
      {2.675, "2.67"},  {9.995, "9.99"}, {999.999, "1000.00"},      {-1.5, "-1.50"},
      {-0.001, "0.00"}, {1e-9, "0.00"},  {123456.785, "123456.79"}, {0.994999, "0.99"},
  };
  for (const auto& c : more) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFrameRate(c.value), c.text);
  }
}

TEST(CommandLine, NumbersIgnoreTheLocale) {
  // setlocale's returned string may be overwritten by the next call, so it is copied before the
  // locale changes.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool comma = false;
  // Takes the first installed locale that writes a decimal comma. If none is installed, the test
  // still runs in the saved locale.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      comma = true;
      break;
    }
  // Frame rate index 2 and audio bitrate index 0 both have a fractional part, where a comma locale
  // would print a comma.
  const ConversionSettings settings = MakeConversionSettings(2, 2, 2, 0, 1, 1);
  EXPECT_EQ(settings.FrameRate, 23.975);
  const std::string command = BuildCommandLine("/p/", settings, "/s", "/o");
  // The locale is put back right after the command is built, so nothing after this point runs
  // under the borrowed locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(command.find(" -r 23.98 "), std::string::npos) << command;
  EXPECT_NE(command.find(" -ab 4.75k "), std::string::npos) << command;
  // Records whether a comma locale was really used, since the test passes either way.
  RecordProperty("decimalCommaLocale", comma ? "yes" : "none installed");
}

}  // namespace
