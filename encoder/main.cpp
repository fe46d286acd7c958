// SPDX-License-Identifier: GPL-3.0-or-later
// libm9s: converts one video file into a 3GP file with MPEG-4 video and AAC audio.
#include "encoder/ExitCodeUsage.h"
#include "encoder/FfmpegLog.h"
#include "encoder/Options.h"
#include "encoder/ProgressMarkers.h"
#include "encoder/StopControl.h"
#include "encoder/Transcoder.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// The one line the user sees: control characters in file names could break it.
void Complain(const std::string& text) {
  std::string line = "libm9s: " + text;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.options.help) {
    std::fputs((UsageText() + ExitCodeUsage()).c_str(), stdout);
    return ExitCode(EncoderExit::Converted);
  }
  if (!parsed.error.empty()) {
    Complain(parsed.error + " (libm9s -h shows the usage)");
    return ExitCode(EncoderExit::BadCommandLine);
  }
  // FFmpeg's warnings about sources it reads anyway are no news to the user;
  // a failure ends with our one line.
  FfmpegLog log;
  try {
    StopControl stop;
    ProgressReporter progress(stdout);
    Transcoder session(parsed.options, stop, progress);
    session.Run();
    log.Release();
    if (session.StoppedEarly()) {
      Complain("stopped on request before the end of " + parsed.options.source);
      return ExitCode(EncoderExit::StoppedEarly);
    }
  } catch (const EncodeError& e) {
    Complain(WithDetail(e.what(), log.LastError()));
    return ExitCode(e.Kind());
  } catch (const std::bad_alloc&) {
    Complain("out of memory");
    return ExitCode(EncoderExit::Failed);
  } catch (const std::exception& e) {
    Complain(std::string("unexpected failure: ") + e.what());
    return ExitCode(EncoderExit::Failed);
  }
  return ExitCode(EncoderExit::Converted);
}
