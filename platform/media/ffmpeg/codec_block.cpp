/*
 * Wraps a shared CodecBlock in a compressed media type and reads it back. It gives null unless the
 * format type, the block and its parameters are all present.
 */
#include "platform/media/ffmpeg/codec_block.h"

CMediaType MakeCodecType(const GUID& majorType, std::shared_ptr<const CodecBlock> block) {
  CMediaType mt(majorType, MEDIASUBTYPE_FFmpegCodec);
  mt.formattype = FORMAT_FFmpegCodec;
  mt.bFixedSizeSamples = false;
  mt.bTemporalCompression = true;
  mt.codec = std::move(block);
  return mt;
}

const CodecBlock* CodecOf(const CMediaType& mt) {
  if (mt.formattype != FORMAT_FFmpegCodec || !mt.codec || !mt.codec->parameters) return nullptr;
  return mt.codec.get();
}
