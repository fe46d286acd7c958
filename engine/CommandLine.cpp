// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandLine.h"

#include "engine/EncoderContract.h"
#include "platform/ShellWords.h"

namespace {

// " -option value"
std::string Option(std::string_view option, std::string_view value) {
  std::string text = " ";
  text += option;
  text += ' ';
  text += value;
  return text;
}

}  // namespace

std::string BuildCommandLine(const std::string& programFolder, const ConversionSettings& settings,
                             const std::string& shortSource, const std::string& shortOutput) {
  // "libm9s -i %s %s -vcodec mpeg4 -acodec libfaac -f %s -b %s -r %f %s -ar %d -ab %s -ac %d -y %s"
  std::string command = QuoteShellWord(programFolder + std::string(kEncoderProgram));
  // libm9s takes the word after -i and -y as the path whatever it is, so an
  // empty path must be a word of its own ('') and a name such as "-y" is safe.
  command += Option(EncoderOption::kSource, QuoteShellWord(shortSource));
  command += " ";  // the second place is always empty
  command += Option(EncoderOption::kVideoCodec, kEncoderVideoCodec);
  command += Option(EncoderOption::kAudioCodec, kEncoderAudioCodec);
  command += Option(EncoderOption::kFormat, settings.OutputFormat);
  command += Option(EncoderOption::kVideoBitrate, settings.VideoBitrate);
  command += Option(EncoderOption::kFrameRate, FormatFrameRate(settings.FrameRate));
  command += Option(EncoderOption::kVideoSize, settings.VideoSize);
  command += Option(EncoderOption::kSampleRate, std::to_string(settings.SampleRate));
  command += Option(EncoderOption::kAudioBitrate, settings.AudioBitrate);
  command += Option(EncoderOption::kChannels, std::to_string(settings.Channels));
  command += Option(EncoderOption::kOutput, QuoteShellWord(shortOutput));
  return command;
}
