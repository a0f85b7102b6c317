// The format block of a compressed stream: FFmpeg codec parameters and the stream's time base.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

#include "platform/media/core/media_types.h"

struct CodecBlock {
  AVCodecParameters* parameters = nullptr;  // owned
  AVRational timeBase{1, 10'000'000};
  AVRational frameRate{0, 1};
  // The packets carry their decoding slot, not the time of their picture (AVI): a decoder that
  // reorders gives each picture out with the slot of a later packet.
  bool decodingTimes = false;

  explicit CodecBlock(const AVCodecParameters* source) : parameters(avcodec_parameters_alloc()) {
    if (parameters && source) avcodec_parameters_copy(parameters, source);
  }
  ~CodecBlock() { avcodec_parameters_free(&parameters); }
  CodecBlock(const CodecBlock&) = delete;
  CodecBlock& operator=(const CodecBlock&) = delete;
};

// The compressed media type of a demultiplexed stream.
CMediaType MakeCodecType(const GUID& majorType, std::shared_ptr<const CodecBlock> block);
// The codec block of a compressed type, or null.
const CodecBlock* CodecOf(const CMediaType& mt);
