// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The contract between the program and libm9s, spelled once for both sides:
// the command the program builds and libm9s parses, the markers libm9s writes
// and the engine reads, the line that stops it, and how it ends.

// The encoder's executable in the program folder.
inline constexpr std::string_view kEncoderProgram = "libm9s";

// The options of the command, each followed by its value:
// "libm9s -i SRC  -vcodec mpeg4 -acodec libfaac -f 3gp -b V -r F -s WxH -ar HZ -ab A -ac N -y OUT".
namespace EncoderOption {
inline constexpr std::string_view kSource = "-i";
inline constexpr std::string_view kVideoCodec = "-vcodec";
inline constexpr std::string_view kAudioCodec = "-acodec";
inline constexpr std::string_view kFormat = "-f";
inline constexpr std::string_view kVideoBitrate = "-b";
inline constexpr std::string_view kFrameRate = "-r";
inline constexpr std::string_view kVideoSize = "-s";
inline constexpr std::string_view kSampleRate = "-ar";
inline constexpr std::string_view kAudioBitrate = "-ab";
inline constexpr std::string_view kChannels = "-ac";
inline constexpr std::string_view kOutput = "-y";
}  // namespace EncoderOption

// The command template's fixed values.
inline constexpr std::string_view kEncoderVideoCodec = "mpeg4";
inline constexpr std::string_view kEncoderAudioCodec = "libfaac";
inline constexpr std::string_view kEncoderFormat = "3gp";

// The default choices, as the command writes them; libm9s takes the same when
// an option is left out.
inline constexpr std::string_view kDefaultVideoSize = "176x144";
inline constexpr std::string_view kDefaultVideoBitrate = "120k";
inline constexpr double kDefaultFrameRate = 14.985;
inline constexpr std::string_view kDefaultAudioBitrate = "12.2k";
inline constexpr int kDefaultSampleRate = 16000;
inline constexpr int kDefaultChannels = 2;

// The lines libm9s writes to standard output and the engine reads back: each value
// stands between its open and close text, "ffmpeg_release_time=12.34=ffmpeg_release_time".
inline constexpr std::string_view kDurationMarkerOpen = "ffmpeg_release_duration=";
inline constexpr std::string_view kDurationMarkerClose = "=ffmpeg_release_duration";
inline constexpr std::string_view kTimeMarkerOpen = "ffmpeg_release_time=";
inline constexpr std::string_view kTimeMarkerClose = "=ffmpeg_release_time";

// The line on the encoder's standard input that asks it to stop early, keeping a
// playable file of what it converted.
inline constexpr std::string_view kEncoderQuitCommand = "quit";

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
