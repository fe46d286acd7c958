// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/AnnouncedLength.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr double kMicro = 1e6;
// A length passed by this much is wrong, not a last frame's rounding.
constexpr double kPassedBySeconds = 0.25;
// A pace needs this share of the source read to mean much.
constexpr double kEnoughRead = 0.05;

// Off by more than the marker's rounding, or a per cent of a long source: a short clip's
// bar should end at its end too.
bool Differs(double announcedSeconds, double seconds) {
  return std::abs(announcedSeconds - seconds) > std::max(0.02, 0.01 * seconds);
}

// A duration field whose every bit is set is a writer's "unknown".
bool AllOnes(int64_t ticks) {
  return ticks == 0xFFFFFFFFLL || ticks == 0xFFFFFFFFFFFFLL || ticks == INT64_MAX;
}

}  // namespace

std::optional<int64_t> AnnouncedLength::Announce(int64_t microseconds) {
  announced_ = std::max<int64_t>(microseconds, 0);
  return announced_;
}

std::optional<int64_t> AnnouncedLength::Start(std::optional<int64_t> trusted) {
  if (!trusted || *trusted <= 0) return std::nullopt;
  return Announce(*trusted);
}

std::optional<int64_t> AnnouncedLength::Advance(double seconds, double readFraction) {
  // The pace since the first position seen tells the rest; the share read
  // before it includes FFmpeg's look ahead and says nothing of the pace.
  const bool known = readFraction >= 0 && readFraction <= 1;
  if (known && !first_) first_ = Sample{seconds, readFraction};
  std::optional<double> estimate;
  if (known && readFraction - first_->readFraction >= kEnoughRead && seconds > first_->seconds)
    estimate = seconds + (1 - readFraction) * (seconds - first_->seconds) /
                             (readFraction - first_->readFraction);
  if (announced_ && seconds <= *announced_ / kMicro + kPassedBySeconds) return std::nullopt;
  if (!announced_ && !estimate) return std::nullopt;
  // Without a pace, half as much again; never a length already reached.
  const double length = std::max(estimate.value_or(seconds * 1.5), seconds * 1.1 + 0.5);
  return Announce(std::llround(length * kMicro));
}

std::optional<int64_t> AnnouncedLength::Finish(double seconds, bool wholeSource) {
  // After an early stop, the announced length is the source's and the bar
  // shows how far the conversion got.
  if (!wholeSource || seconds <= 0) return std::nullopt;
  if (announced_ && !Differs(*announced_ / kMicro, seconds)) return std::nullopt;
  return Announce(std::llround(seconds * kMicro));
}

std::optional<int64_t> TrustedSourceLength(const AVFormatContext* input,
                                           const std::vector<int>& usedStreams) {
  if (input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::nullopt;
  std::optional<int64_t> streams;
  for (int index : usedStreams) {
    const AVStream* s = input->streams[index];
    if (s->duration == AV_NOPTS_VALUE || s->duration <= 0) continue;
    if (AllOnes(s->duration)) return std::nullopt;
    streams =
        std::max(streams.value_or(0), av_rescale_q(s->duration, s->time_base, AV_TIME_BASE_Q));
  }
  const int64_t header = input->duration;
  if (header == AV_NOPTS_VALUE || header <= 0) return streams;
  // A header far from the streams converted counts what is not converted (a
  // long subtitle track) or is wrong: the streams tell the length to reach.
  if (streams && std::max(header, *streams) > 2 * std::min(header, *streams)) return streams;
  return header;
}
