// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/PacketLookahead.h"

namespace {

// Enough to tell a stream of moving pictures from a thumbnail, as FFmpeg's
// own ranking counts at most five frames; the bounds keep a source with an
// empty stream from being read far ahead.
constexpr int64_t kFramesWanted = 5;
constexpr size_t kMostPackets = 2000;
constexpr int64_t kMostBytes = 16 << 20;

bool Counted(const AVStream* s) {
  const AVMediaType type = s->codecpar->codec_type;
  return (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) &&
         !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace

bool PacketLookahead::Enough(const AVFormatContext* input) const {
  for (unsigned i = 0; i < input->nb_streams && i < counts_.size(); ++i)
    if (Counted(input->streams[i]) && counts_[i] < kFramesWanted) return false;
  return true;
}

void PacketLookahead::Fill(AVFormatContext* input) {
  counts_.assign(input->nb_streams, 0);
  int64_t bytes = 0;
  while (!Enough(input) && packets_.size() < kMostPackets && bytes < kMostBytes) {
    PacketPtr packet = NewPacket();
    const int rc = av_read_frame(input, packet.get());
    if (rc < 0) {
      pendingResult_ = rc;
      return;
    }
    // A stream may appear while reading.
    if (counts_.size() < input->nb_streams) counts_.resize(input->nb_streams, 0);
    if (packet->stream_index >= 0 && static_cast<size_t>(packet->stream_index) < counts_.size())
      ++counts_[static_cast<size_t>(packet->stream_index)];
    bytes += packet->size;
    packets_.push_back(std::move(packet));
  }
}

int PacketLookahead::Next(AVFormatContext* input, AVPacket* packet) {
  if (!packets_.empty()) {
    av_packet_move_ref(packet, packets_.front().get());
    packets_.pop_front();
    return 0;
  }
  if (pendingResult_ < 0) return pendingResult_;
  return av_read_frame(input, packet);
}
