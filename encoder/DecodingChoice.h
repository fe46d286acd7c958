// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much decoding a picture that the output shows smaller can leave out.
struct DecodingChoice {
  int lowres = 0;               // decode at 1/2^lowres of the coded size
  bool skipLoopFilter = false;  // the deblocking that a shrink by half or more hides
  int threads = 0;              // the decoder's own threads, 0: as FFmpeg chooses
};

// The coded picture, the size it takes in the output (in the source's own
// orientation) and how far the decoder can reduce its size (AVCodec's
// max_lowres, 0 for most codecs).
struct DecodingShape {
  int codedWidth = 0;
  int codedHeight = 0;
  int shownWidth = 0;
  int shownHeight = 0;
  int maxLowres = 0;
  bool interlaced = false;  // the stream says its frames are interlaced
};

// Full decoding unless the picture shrinks: a reduced size only for
// progressive pictures and only while the decoded picture stays at least one
// and a half times the shown one per side; the loop filter left out while the
// decoded picture is at least twice the shown one. A picture up to standard
// definition decodes on one thread: the encoder's own two threads (decoding,
// then filters and encoders) already keep two cores busy, and frame threads
// only add their hand-overs; a larger picture's decoding outweighs the rest,
// and there frame threads pay.
DecodingChoice ChooseDecoding(const DecodingShape& shape);
