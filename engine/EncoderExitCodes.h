// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How libm9s ends, one code per kind of outcome; the program tells the user each kind in
// their language and keeps the encoder's last line of standard error as the detail.
enum class EncoderExit : int {
  Converted = 0,         // the whole source was converted
  Failed = 1,            // any other failure (an encoder error, out of memory)
  BadCommandLine = 2,    // an unknown option or a missing value
  SourceMissing = 3,     // nothing exists at the source path
  SourceUnreadable = 4,  // the source cannot be read or holds no picture or sound to convert
  OutputUnwritable = 5,  // the output cannot be created or written (permission, space, folder)
  OutputRefused = 6,     // the output path is the source itself or not a regular file
  StoppedEarly = 7,      // "quit", SIGINT or SIGTERM: a playable file of what was converted
};

constexpr int ExitCode(EncoderExit e) { return static_cast<int>(e); }
