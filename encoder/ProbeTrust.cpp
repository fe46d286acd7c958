// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/ProbeTrust.h"

#include <algorithm>
#include <array>
#include <cctype>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Pairs a raw demuxer's short name with more extensions, comma-separated, that count as naming it;
// "data" has none, so only FFmpeg's own list can back it.
struct RawFormat {
  std::string_view name;
  std::string_view alsoNamed;  // extensions FFmpeg does not list for it
};

// Demuxers of bare elementary streams: no container vouches for the content.
constexpr std::array kRawFormats{
    RawFormat{"h261", "h261"},
    RawFormat{"h263", "h263,263"},
    RawFormat{"h264", "h264,264,avc"},
    RawFormat{"hevc", "hevc,h265,265"},
    RawFormat{"m4v", "m4v,mp4v,cmp"},
    RawFormat{"mpegvideo", "mpg,mpeg,m1v,m2v,mpv,es"},
    RawFormat{"cavsvideo", "cavs"},
    RawFormat{"dirac", "drc"},
    RawFormat{"vc1", "vc1"},
    RawFormat{"mjpeg", "mjpg,mjpeg,jpg"},
    RawFormat{"ingenient", "cgi"},
    RawFormat{"aac", "aac"},
    RawFormat{"ac3", "ac3"},
    RawFormat{"eac3", "eac3,ec3"},
    RawFormat{"dts", "dts"},
    RawFormat{"mp3", "mp3,mp2,mpa"},
    RawFormat{"loas", "loas,latm"},
    RawFormat{"gsm", "gsm"},
    RawFormat{"data", ""},
    RawFormat{"avs2", "avs2"},
    RawFormat{"avs3", "avs3"},
    RawFormat{"vvc", "vvc,h266,266"},
};

// Scores below this were not backed by the file's extension either
// (FFmpeg gives an extension match this score by itself).
constexpr int kExtensionScore = AVPROBE_SCORE_EXTENSION;

// Lowers each byte through unsigned char so tolower never sees a negative value; "AVI" becomes
// "avi" and extensions compare without case.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Compares whole comma-separated words: "h264,264" holds "264" but not "26"; an empty list holds
// nothing.
bool Listed(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (list.substr(0, comma) == word) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// A score at or above the extension score is believed outright. Otherwise FFmpeg's name, which may
// be a comma-separated list, must hold one of the raw demuxers' names. The part after the last
// slash needs a real extension: no dot, a leading dot (".h264") or a trailing dot believes the
// guess. Example: "clip.AVI" probed as "h263" below that score gives "avi", which is in neither
// FFmpeg's list nor "h263,263", so the guess is unfounded.
bool IsUnfoundedGuess(const ProbeGuess& guess) {
  if (guess.score >= kExtensionScore) return false;
  const auto raw = std::find_if(kRawFormats.begin(), kRawFormats.end(),
                                [&](const RawFormat& f) { return Listed(guess.format, f.name); });
  if (raw == kRawFormats.end()) return false;
  // With no slash, rfind gives npos and the added one wraps to 0, so the whole name is taken.
  const std::string_view name = guess.fileName.substr(guess.fileName.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string extension = Lower(name.substr(dot + 1));
  return !Listed(Lower(guess.extensions), extension) && !Listed(raw->alsoNamed, extension);
}

// A missing context or format believes the probe; absent name or extension lists become empty
// strings.
bool IsUnfoundedGuess(const AVFormatContext* input, std::string_view fileName) {
  if (input == nullptr || input->iformat == nullptr) return false;
  const AVInputFormat* format = input->iformat;
  return IsUnfoundedGuess({format->name ? format->name : "",
                           format->extensions ? format->extensions : "", input->probe_score,
                           fileName});
}
