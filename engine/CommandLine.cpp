// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandLine.h"

#include "platform/ShellWords.h"

std::string BuildCommandLine(const std::string& programFolder, const ConversionSettings& settings,
                             const std::string& shortSource, const std::string& shortOutput) {
  // "libm9s -i %s %s -vcodec mpeg4 -acodec libfaac -f %s -b %s -r %f %s -ar %d -ab %s -ac %d -y %s"
  std::string command = QuoteShellWord(programFolder + "libm9s");
  // libm9s takes the word after -i and -y as the path whatever it is, so an
  // empty path must be a word of its own ('') and a name such as "-y" is safe.
  command += " -i " + QuoteShellWord(shortSource);
  command += " ";  // the second place is always empty
  command += " -vcodec mpeg4 -acodec libfaac -f " + settings.OutputFormat;
  command += " -b " + settings.VideoBitrate;
  command += " -r " + FormatFrameRate(settings.FrameRate);
  command += " -s " + settings.VideoSize;
  command += " -ar " + std::to_string(settings.SampleRate);
  command += " -ab " + settings.AudioBitrate;
  command += " -ac " + std::to_string(settings.Channels);
  command += " -y " + QuoteShellWord(shortOutput);
  return command;
}
