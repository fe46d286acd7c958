// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/VideoRatePolicy.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>

namespace {

// MPEG-4 stuffing: its start code, then bytes a decoder skips.
void AppendStuffing(AVPacket* packet, int bytes) {
  const int at = packet->size;
  Check(av_grow_packet(packet, bytes), "cannot encode the video");
  const uint8_t code[4] = {0, 0, 1, 0xC3};
  std::copy(code, code + 4, packet->data + at);
  std::fill(packet->data + at + 4, packet->data + at + bytes, 0xFF);
}

}  // namespace

VideoRatePolicy::VideoRatePolicy(const AVCodecContext* encoder)
    : bitRate_(encoder->bit_rate), timeBase_(encoder->time_base), qmax_(encoder->qmax) {}

// At the coarsest quantiser a large picture still needs more bits than a low
// rate gives; then frames are left out until the output is back within a
// quarter second's worth of the rate.
bool VideoRatePolicy::OverBudget(int64_t pts) const {
  if (!atCoarsest_ || pts == AV_NOPTS_VALUE || bitRate_ <= 0) return false;
  const double seconds = static_cast<double>(pts + 1) * av_q2d(timeBase_);
  return static_cast<double>(bitsEncoded_) > static_cast<double>(bitRate_) * (seconds + 0.25);
}

// A small or still picture may not use the rate even at the finest
// quantiser; then stuffing keeps the average near the asked rate.
int VideoRatePolicy::StuffingBytes(const AVPacket* packet) const {
  if (packet->pts == AV_NOPTS_VALUE || bitRate_ <= 0) return 0;
  const double frameBits = static_cast<double>(bitRate_) * av_q2d(timeBase_);
  const double seconds = static_cast<double>(packet->pts + 1) * av_q2d(timeBase_);
  const double wanted = static_cast<double>(bitRate_) * seconds * 0.95 -
                        static_cast<double>(bitsEncoded_ + packet->size * int64_t{8});
  const double room = frameBits - packet->size * 8.0;
  const int bytes = static_cast<int>(std::min(wanted, room) / 8);
  return bytes >= 8 ? bytes : 0;
}

void VideoRatePolicy::Account(AVPacket* packet) {
  const int stuffing = StuffingBytes(packet);
  if (stuffing > 0) AppendStuffing(packet, stuffing);
  bitsEncoded_ += packet->size * int64_t{8};
  size_t statsSize = 0;
  const uint8_t* stats = av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &statsSize);
  // The quantiser of the last picture, as lambda: near the coarsest?
  if (stats && statsSize >= 4)
    atCoarsest_ = static_cast<int>(AV_RL32(stats)) >= (qmax_ - 2) * FF_QP2LAMBDA;
}
