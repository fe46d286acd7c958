// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/AvHandles.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

// Closes the output file only when the format writes through one (no AVFMT_NOFILE flag), then
// frees the context; null is ignored.
void OutputContextFree::operator()(AVFormatContext* c) const {
  if (c == nullptr) return;
  if (c->oformat && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
  avformat_free_context(c);
}

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // A code FFmpeg has no text for comes back as "error <code>", e.g. "error -12345".
  if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return text;
}

int Check(int code, std::string_view what, std::string_view detail, EncoderExit kind) {
  if (code >= 0) [[likely]]
    return code;
  std::string text(what);
  // For example, what "opening " with detail "out.m4a" gives "opening out.m4a: " followed by
  // FFmpeg's text.
  text.append(detail).append(": ").append(AvErrorText(code));
  throw EncodeError(text, kind);
}

AvSettings::~AvSettings() { av_dict_free(&entries_); }

void AvSettings::Set(const char* key, const char* value) {
  // Frees whatever entries the open call left unused.
  if (av_dict_set(&entries_, key, value, 0) < 0) throw EncodeError("out of memory (settings)");
}

FramePtr NewFrame() {
  FramePtr frame(av_frame_alloc());
  if (!frame) throw EncodeError("out of memory (frame)");
  return frame;
}

PacketPtr NewPacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw EncodeError("out of memory (packet)");
  return packet;
}
