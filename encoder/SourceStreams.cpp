// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SourceStreams.h"

#include "encoder/StreamChoice.h"
#include "encoder/TrackStart.h"

namespace {

// size is the area for a picture, e.g. 1920×1080 gives 2073600, widened to int64_t before
// multiplying; for sound it is the channel count.
StreamCandidate CandidateOf(const AVStream* s, int64_t packetsRead, int ffmpegChoice) {
  const AVCodecParameters* par = s->codecpar;
  const bool video = par->codec_type == AVMEDIA_TYPE_VIDEO;
  StreamCandidate c;
  c.index = s->index;
  c.decodable = avcodec_find_decoder(par->codec_id) != nullptr;
  c.attachedPicture = (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
  c.described = video ? par->width > 0 && par->height > 0
                      : par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
  c.frames = packetsRead;
  // When FFmpeg finds no stream of this kind, its negative answer matches no index.
  c.ffmpegChoice = s->index == ffmpegChoice;
  c.size = video ? int64_t{par->width} * par->height : par->ch_layout.nb_channels;
  return c;
}

}  // namespace

SourceStreams FindSourceStreams(AVFormatContext* input, const std::vector<int64_t>& packetsRead) {
  SourceStreams found;
  std::vector<int64_t> starts;
  // Pictures are chosen first, so a chosen picture stream comes first in indexes and starts.
  for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
    const int ffmpegChoice = av_find_best_stream(input, type, -1, -1, nullptr, 0);
    std::vector<StreamCandidate> candidates;
    for (unsigned i = 0; i < input->nb_streams; ++i)
      if (input->streams[i]->codecpar->codec_type == type)
        candidates.push_back(CandidateOf(
            input->streams[i], i < packetsRead.size() ? packetsRead[i] : 0, ffmpegChoice));
    const auto chosen = ChooseMainStream(candidates);
    // A kind with no usable stream adds neither an index nor a start.
    if (!chosen) continue;
    found.indexes.push_back(*chosen);
    const AVStream* s = input->streams[*chosen];
    // Starts are rescaled to AV_TIME_BASE units so the picture's and the sound's can be compared;
    // an unknown one is passed as kUnknownTime.
    starts.push_back(s->start_time == AV_NOPTS_VALUE
                         ? kUnknownTime
                         : av_rescale_q(s->start_time, s->time_base, AV_TIME_BASE_Q));
  }
  found.origin = CommonOrigin(starts, input->start_time);
  return found;
}
