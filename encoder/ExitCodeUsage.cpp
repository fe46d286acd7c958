// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/ExitCodeUsage.h"

#include <array>
#include <utility>

#include "engine/EncoderContract.h"

std::string ExitCodeUsage() {
  // The array's size must equal the number of entries listed, and their order is the order of the
  // printed lines.
  constexpr std::array<std::pair<EncoderExit, const char*>, 8> kMeanings{{
      {EncoderExit::Converted, "the whole source was converted"},
      {EncoderExit::Failed, "the conversion failed (an encoder error, out of memory)"},
      {EncoderExit::BadCommandLine, "the command line could not be used"},
      {EncoderExit::SourceMissing, "nothing exists at the source path"},
      {EncoderExit::SourceUnreadable, "the source cannot be read or holds nothing to convert"},
      {EncoderExit::OutputUnwritable, "the output cannot be written"},
      {EncoderExit::OutputRefused, "the output is the source itself or not a regular file"},
      {EncoderExit::StoppedEarly, "stopped on request: the output holds what was converted"},
  }};
  // Every line ends with a newline, so the text can be appended to the rest of the usage as it is.
  std::string text = "Exit status:\n";
  for (const auto& [code, meaning] : kMeanings)
    text += "  " + std::to_string(ExitCode(code)) + "  " + meaning + "\n";
  return text;
}
