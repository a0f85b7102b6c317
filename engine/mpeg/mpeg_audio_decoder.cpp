#include "engine/mpeg/mpeg_audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mpeg/layer12.h"
#include "engine/mpeg/mpeg_tables.h"

namespace vplayer {

using namespace mpeg;

namespace {

constexpr int kMaxJunkBeforeHeader = 64;

// Steps over up to maxJunk bytes to a frame header (no search past a leading 0xFF) and reads it.
bool FindProbeHeader(CByteStream* source, bool seekable, int maxJunk, FrameHeader* h) {
  // The search runs only when the first byte is not 0xFF; sources that cannot seek advance through
  // Read instead of SeekBy.
  uint8_t b[4] = {};
  if (source->Peek(b, 4) < 4) return false;
  if (b[0] != 0xFF) {
    for (int steps = 1;; ++steps) {
      if (steps > maxJunk) return false;
      if (seekable) source->SeekBy(1); else source->Read(nullptr, 1);
      if (source->Peek(b, 2) < 2) return false;
      // The loop stops at the sync pattern; the full four bytes are then peeked for parsing.
      if (b[0] == 0xFF && b[1] >= 0xE0) break;
    }
    if (source->Peek(b, 4) < 4) return false;
  }
  return ParseFrameHeader(b, h);
}

}  // namespace

int ProbeMpegAudio(CByteStream* source, int* layer, int* version, int* sampleRate, int* stereo, int* bitRate,
                   XingInfo* xing) {
  // Cleared first, so that a failed probe leaves no earlier tag behind.
  if (xing) *xing = XingInfo{};
  if (!source || !(source->GetFlags() & CByteStream::kReadable)) return 0;
  const bool seekable = (source->GetFlags() & CByteStream::kSeekable) != 0;
  // Seekable sources are probed from byte 0 and rewound at the end.
  if (seekable) source->Seek(0);
  int64_t sum = 0;
  int frames = 0;
  for (int f = 0; f < 8; ++f) {
    uint8_t b[4] = {};
    if (source->Peek(b, 4) < 4) {
      // An empty source fails; after the first frame a short peek only ends the sampling.
      if (f == 0) return 0;
      break;
    }
    // Junk before the first header is limited more tightly than between frames, where the
    // file-information reader's limit holds, so that both accept the same files.
    FrameHeader h;
    if (!FindProbeHeader(source, seekable, f == 0 ? kMaxJunkBeforeHeader : kMaxBytesBetweenFrames, &h)) return 0;
    *layer = h.layer;
    *version = h.version;
    *sampleRate = h.SampleRate();
    *stereo = h.mode != kMono ? 1 : 0;
    *bitRate = h.BitrateKbps() * 1000;
    if (!seekable || h.layer != kLayer3) return 1;
    sum += *bitRate;
    ++frames;
    // The header was only peeked, so the position is the header's start and the frame's end is
    // frameStart plus FrameBytes.
    const int64_t frameStart = source->Control(kCtlPosition);
    if (f == 0 && xing) {
      uint8_t frame[kEncoderTagSpan] = {};
      const int got = source->Peek(frame, kEncoderTagSpan);
      // "Info" is the same header in a constant-rate file; its count is as exact, where an
      // estimate from the bytes would also count what lies between frames.
      if (ReadEncoderTag(frame, got, h, xing) == EncoderTagKind::kXing &&
          FrameCountFits(xing->tagFrames, source->Control(kCtlSize), h)) {
        // The tag's count is taken only when it fits the source size for this header.
        xing->seen = true;
        xing->frames = xing->tagFrames;
      }
    }
    source->Seek(frameStart + h.FrameBytes());
  }
  // The mean over the sampled frames, in bits per second.
  if (frames > 0) *bitRate = static_cast<int>(sum / frames);
  source->Seek(0);
  return 1;
}

CMpegAudioDecoder::CMpegAudioDecoder() { Tables(); }

CMpegAudioDecoder::~CMpegAudioDecoder() { Close(); }

int CMpegAudioDecoder::CloseStream() {
  // Let go of the source first: the finishing step would otherwise seek the decoder, and with
  // it the source, which the caller may already have closed.
  source_ = nullptr;
  Finish();
  return 0;
}

// ---- bit buffer ----

void CMpegAudioDecoder::ResetBitBuffer() {
  // A sequential source tops up on every refill; a seekable one only once 2048 or fewer unread
  // bytes remain.
  fill_ = 0;
  bitPos_ = 0;
  frameStart_ = 0;
  threshold_ = sequential_ ? kBitBufferSize : 2048;
  std::memset(bitBuffer_, 0, sizeof bitBuffer_);
}

void CMpegAudioDecoder::RefillBitBuffer() {
  // Holds the position within the filled bytes before it is turned into a byte offset.
  bitPos_ = std::clamp<int64_t>(bitPos_, 0, int64_t{fill_} * 8);
  const int bytePos = static_cast<int>(bitPos_ >> 3);
  const int unread = fill_ - bytePos;
  if (unread > threshold_ || fill_ - bytePos >= kBitBufferSize) return;
  if (bytePos > 0) {
    // Unread bytes move to the front; bitPos_ and frameStart_ shift by the same amount, so they
    // still point at the same data.
    std::memmove(bitBuffer_, bitBuffer_ + bytePos, static_cast<size_t>(unread));
    fill_ = unread;
    bitPos_ -= int64_t{bytePos} * 8;
    frameStart_ -= bytePos;
  }
  while (source_ && fill_ < kBitBufferSize) {
    const int got = source_->Read(bitBuffer_ + fill_, kBitBufferSize - fill_);
    if (got <= 0) break;
    fill_ += got;
    // Reading stops once 2048 bytes are held, even if the buffer has more room.
    if (fill_ >= 2048) break;
  }
  // Bytes past fill_ read as zeros, so bit readers that overrun see no stale data.
  std::memset(bitBuffer_ + fill_, 0, sizeof bitBuffer_ - static_cast<size_t>(fill_));
}

// The window is 24 bits from three bytes; after a shift of up to 7 it still holds 17 valid bits,
// enough for the widest read (16). For example, bitPos_ 13 reads from byte 1 and shifts by 5. Past
// the buffer, the position still advances and 0 is returned.
uint32_t CMpegAudioDecoder::GetBits(int n) {
  const int64_t byte = bitPos_ >> 3;
  if (n <= 0 || byte + 2 >= kBitBufferSize + static_cast<int64_t>(kBitReaderPadding)) {
    bitPos_ += n;
    return 0;
  }
  const uint8_t* p = bitBuffer_ + byte;
  uint32_t window = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  window = (window << (bitPos_ & 7)) & 0xFFFFFF;
  bitPos_ += n;
  return window >> (24 - n);
}

bool CMpegAudioDecoder::SyncToFrame() {
  // Rounded up to a byte boundary, since a header always starts on one.
  bitPos_ = (bitPos_ + 7) & ~int64_t{7};
  while (true) {
    RefillBitBuffer();
    int p = static_cast<int>(bitPos_ >> 3);
    // Fewer than four bytes left even after a refill: no header can follow.
    if (fill_ - p < 4) return false;
    while (p + 1 < fill_ && !(bitBuffer_[p] == 0xFF && bitBuffer_[p + 1] >= 0xE0)) ++p;
    // In a run of 0xFF bytes take the first position that holds a usable header; a plain
    // "last 0xFF of the run" would step past a Layer I header whose second byte is 0xFF.
    FrameHeader probe;
    while (p + 2 < fill_ && bitBuffer_[p + 1] == 0xFF && bitBuffer_[p + 2] >= 0xE0 &&
           !ParseFrameHeader(bitBuffer_ + p, &probe)) {
      ++p;
    }
    // p then points at the second sync byte, so the header starts at p - 1.
    if (p + 1 < fill_ && bitBuffer_[p] == 0xFF && bitBuffer_[p + 1] >= 0xE0) ++p;
    if (p + 1 >= fill_ && !(p > 0 && bitBuffer_[p - 1] == 0xFF && bitBuffer_[p] >= 0xE0)) {
      // Nothing here: keep the last byte (it may start a header) and read more.
      const int before = fill_;
      bitPos_ = int64_t{std::max(p, fill_ - 1)} * 8;
      RefillBitBuffer();
      // The refill brought nothing new: the source is exhausted.
      if (fill_ == before) return false;
      continue;
    }
    // The refill keeps the buffer from the header's first byte on (the tag frame is read
    // through it), then the reading goes on after the 11 sync bits.
    frameStart_ = p - 1;
    bitPos_ = frameStart_ * 8;
    RefillBitBuffer();
    bitPos_ += 11;
    return true;
  }
}

// The first valid header read while opening becomes the reference; later headers must match its
// version, layer, rate and channel class and have a bit-rate index other than 0 or 15. The
// rejected header's 32 bits less 20 leave the position 12 bits in; SyncToFrame rounds that up, so
// the search resumes two bytes past the rejected header's start.
bool CMpegAudioDecoder::ReadFrameHeader(bool opening) {
  while (true) {
    if (!SyncToFrame()) {
      cur_.bitrateIndex = 0;
      return false;
    }
    FrameHeader h;
    h.version = VersionFromBits(static_cast<int>(GetBits(2)));
    h.layer = 3 - static_cast<int>(GetBits(2));
    h.protection = GetBits(1) == 0;
    h.bitrateIndex = static_cast<int>(GetBits(4));
    h.sampleRateIndex = static_cast<int>(GetBits(2));
    h.padding = static_cast<int>(GetBits(1));
    GetBits(1);  // private
    h.mode = static_cast<int>(GetBits(2));
    h.modeExtension = static_cast<int>(GetBits(2));
    GetBits(2);  // copyright, original
    GetBits(2);  // emphasis
    // Stereo and joint stereo form one class, so a stream may switch between them; mono and dual
    // channel each stand alone.
    const int cls = (h.mode == kStereo || h.mode == kJointStereo) ? 0 : h.mode;
    const bool valid = h.version != kVersionReserved && h.layer != 3 && h.sampleRateIndex != 3 &&
                       !(h.version == kMpeg25 && h.layer != kLayer3);
    if (opening && valid) {
      ref_ = h;
      refClass_ = cls;
    }
    if (valid && h.version == ref_.version && h.layer == ref_.layer && h.sampleRateIndex == ref_.sampleRateIndex &&
        h.bitrateIndex != 0 && h.bitrateIndex != 15 && cls == refClass_) {
      cur_ = h;
      // The 16-bit CRC after a protected header is skipped, not checked.
      if (h.protection) GetBits(16);
      return true;
    }
    bitPos_ -= 20;
  }
}

// Runs from the current byte to the frame's end, capped at the filled bytes; available is 0 once
// the position is past that.
const uint8_t* CMpegAudioDecoder::FrameBody(int* available) const {
  const int64_t start = bitPos_ >> 3;
  const int64_t end = std::min<int64_t>(frameStart_ + cur_.FrameBytes(), fill_);
  *available = static_cast<int>(std::max<int64_t>(0, end - start));
  return bitBuffer_ + std::clamp<int64_t>(start, 0, kBitBufferSize);
}

// Moves to the next frame however much of the body the layer decoder used.
void CMpegAudioDecoder::SkipToFrameEnd() { bitPos_ = (frameStart_ + cur_.FrameBytes()) * 8; }

// ---- decoding ----

int CMpegAudioDecoder::DecodeLayer3Frames(bool haveFrame) {
  // The gains are set only while line EQ is on.
  Layer3Equalizer eq;
  if (lineEqOn_) {
    eq.lineGains = lineGains_;
    eq.tripleMeans = tripleMeans_;
  }
  const bool mpeg1 = ref_.version == kMpeg1;
  // An MPEG-1 frame holds two granules (1152 samples); MPEG-2 and 2.5 frames hold one, so two
  // frames fill a block, the second starting at slot 18.
  const int frames = mpeg1 ? 1 : 2;
  const int granules = mpeg1 ? 2 : 1;
  int decoded = 0;
  for (int f = 0; f < frames; ++f) {
    if (f > 0 && haveFrame) {
      haveFrame = ReadFrameHeader(false);
      if (!haveFrame) end_ = true;
    }
    if (haveFrame) {
      int available = 0;
      const uint8_t* body = FrameBody(&available);
      layer3_.DecodeFrame(cur_, body, available, subbands_, f * 18, rateShift_, eq);
      SkipToFrameEnd();
      ++decoded;
    } else {
      // A frame that could not be read still fills its slots, so the block keeps its length.
      layer3_.MissingFrame(sourceChannels_, granules, subbands_, f * 18, rateShift_);
    }
  }
  return decoded;
}

int CMpegAudioDecoder::DecodeLayer() {
  if (ref_.layer == kLayer3) return DecodeLayer3Frames(true);
  if (ref_.layer == kLayer2) {
    // One Layer II frame fills all 36 slots of the block.
    BitReader bits(bitBuffer_, static_cast<size_t>(fill_), static_cast<size_t>(bitPos_));
    DecodeLayer2Frame(cur_, bits, subbands_);
    SkipToFrameEnd();
    return 1;
  }
  bool haveFrame = true;
  int decoded = 0;
  for (int f = 0; f < 3; ++f) {
    if (f > 0 && haveFrame) {
      haveFrame = ReadFrameHeader(false);
      if (!haveFrame) end_ = true;
    }
    if (!haveFrame) {
      for (int ch = 0; ch < 2; ++ch) {
        for (int s = 0; s < 12; ++s) std::memset(subbands_[ch][f * 12 + s], 0, sizeof(float) * 32);
      }
      continue;
    }
    BitReader bits(bitBuffer_, static_cast<size_t>(fill_), static_cast<size_t>(bitPos_));
    DecodeLayer1Frame(cur_, bits, subbands_, f * 12);
    SkipToFrameEnd();
    ++decoded;
  }
  return decoded;
}

bool CMpegAudioDecoder::SkipTagFrame() {
  // The tag is read only from the bytes of this frame that are in the buffer.
  const int bytes = static_cast<int>(std::min<int64_t>(cur_.FrameBytes(), fill_ - frameStart_));
  XingInfo tag;
  if (ReadEncoderTag(bitBuffer_ + frameStart_, bytes, cur_, &tag) == EncoderTagKind::kNone) return false;
  // Seeks count from the first audio frame.
  const int64_t bufferStart = sequential_ ? 0 : source_->Control(kCtlPosition) - fill_;
  // For a seekable source, the source position less fill_ is the offset of the buffer's first
  // byte, so this is the offset of the frame after the tag.
  audioStart_ = std::max<int64_t>(0, bufferStart + frameStart_ + cur_.FrameBytes());
  SkipToFrameEnd();
  return true;
}

int CMpegAudioDecoder::DecodeBlock(bool opening, char* out) {
  if (opening) {
    sequential_ = !(source_->GetFlags() & kSeekable);
    int layer, version, rate, stereo, bitRate;
    if (!ProbeMpegAudio(source_, &layer, &version, &rate, &stereo, &bitRate, &xing_)) return 0;
    // The probe's mean rate drives the block-size estimates; a sequential source gets 0, so
    // blockCount_ stays 0.
    probeBitRate_ = sequential_ ? 0 : bitRate;
    end_ = false;
    ResetBitBuffer();
  }
  if (end_) return 0;
  bool haveFrame = ReadFrameHeader(opening);
  // An encoder's tag frame carries no sound: the stream starts with the frame after it.
  if (opening && haveFrame && SkipTagFrame()) haveFrame = ReadFrameHeader(true);
  if (!haveFrame) {
    end_ = true;
    return 0;
  }
  if (opening) {
    const int64_t b = probeBitRate_;
    const int64_t r = ref_.SampleRate();
    sampleRate_ = static_cast<int>(r);
    if (ref_.layer == kLayer1) {
      slotSize_ = 4;
      bytesPerBlock_ = b * 36 / r;
      bytesRemainder_ = b * 36 % r;
    } else {
      slotSize_ = 1;
      bytesPerBlock_ = b * 144 / r;
      bytesRemainder_ = b * 144 % r;
    }
    framesPerBlock_ = ref_.layer == kLayer1 ? 3 : (ref_.layer == kLayer3 && ref_.version != kMpeg1 ? 2 : 1);
    preRoll_ = 0;
    if (ref_.layer == kLayer3) {
      // With 417 bytes per block the room is 379, and an MPEG-1 stream gets preRoll_ = 510 / 379 +
      // 3 = 4 blocks.
      const int64_t room = std::max<int64_t>(1, bytesPerBlock_ - 38);
      preRoll_ = static_cast<int>((ref_.version == kMpeg1 ? 510 : 254) / room + 3);
      layer3_.Reset();
      lineEqOn_ = false;
    }
    blockCount_ = 0;
    knownFrames_ = 0;
    if (b != 0) {
      // Audio bytes over mean block bytes, rounded: 4,000,000 bytes with the figures above give
      // 4,000,001 x 44100 / 18,432,000, about 9570.3, so 9570 blocks.
      const int64_t size = source_->Control(kCtlSize) - audioStart_;
      const double denom = static_cast<double>(slotSize_) * static_cast<double>(bytesPerBlock_ * r + bytesRemainder_);
      blockCount_ = static_cast<int64_t>(std::floor(static_cast<double>(size + slotSize_) * static_cast<double>(r) / denom + 0.5));
      if (xing_.seen) {
        // A Xing frame count (the audio frames after the tag frame) is exact where the mean
        // bit rate of a VBR file is not.
        knownFrames_ = xing_.frames;
        // Rounded up: 1001 MPEG-2 frames at two per block give 501 blocks.
        blockCount_ = (knownFrames_ + framesPerBlock_ - 1) / framesPerBlock_;
      }
    }
  }
  const int frames = DecodeLayer();
  if (opening) {
    sourceChannels_ = ref_.mode == kMono ? 1 : 2;
    ConfigureOutput();
    readOffset_ = 0;
    blockNumber_ = 1;
    bufferedBlock_ = 0;
    // 16-bit stereo gives 2 x 2 x 1152 = 4608 bytes per block, halved by each rate-shift step.
    blockSize_ = (sampleSize_ * outputChannels_ * 1152) >> rateShift_;
  }
  Synthesize(out);
  // The last block of a stream may hold fewer frames than a block has room for.
  return blockSize_ * frames / framesPerBlock_;
}

void CMpegAudioDecoder::ConfigureOutput() {
  synthesis_[0].Reset();
  synthesis_[1].Reset();
  // Mode -2 always gives two channels, synthesised from one mono signal (a stereo source is
  // downmixed first).
  outputChannels_ = requestedChannels_ == 0 ? sourceChannels_ : requestedChannels_;
  downmix_ = upmix_ = false;
  if (requestedChannels_ == -2) {
    outputChannels_ = 2;
    upmix_ = true;
    if (sourceChannels_ == 2) downmix_ = true;
  } else if (sourceChannels_ == 2 && outputChannels_ == 1) {
    downmix_ = true;
  } else if (sourceChannels_ == 1 && outputChannels_ == 2) {
    upmix_ = true;
  }
  // One synthesis channel is enough whenever the output is built from a single signal.
  synthChannels_ = (downmix_ || upmix_ || sourceChannels_ == 1) ? 1 : 2;
  balance_ = 0;
  subbandEqOn_ = false;
}

void CMpegAudioDecoder::SetSimdLevel(mpeg::SimdLevel level) {
  kernels_ = &mpeg::KernelsFor(level);
  layer3_.SetKernels(*kernels_);
}

void CMpegAudioDecoder::Synthesize(char* out) {
  // At a reduced rate only the lower 32, 16 or 8 subbands per slot are kept and synthesised.
  const int n = 32 >> rateShift_;
  constexpr int kSlots = 36;
  alignas(32) float work[2][kSlots][32];
  const float* in[2] = {subbands_[0][0], subbands_[1][0]};
  // The work copy is made only when a per-slot change applies; otherwise the subbands feed
  // synthesis directly.
  if (mixOn_ || downmix_ || balance_ != 0 || subbandEqOn_) {
    for (int slot = 0; slot < kSlots; ++slot) MixSlot(slot, work[0][slot], work[1][slot]);
    in[0] = work[0][0];
    in[1] = work[1][0];
  }
  alignas(32) float pcm[2][kSlots * 32];
  for (int c = 0; c < synthChannels_; ++c) synthesis_[c].RunSlots(in[c], kSlots, rateShift_, pcm[c], *kernels_);
  if (!out) return;
  const int samples = kSlots * n;
  const float* left = pcm[0];
  const float* right = synthChannels_ == 2 ? pcm[1] : pcm[0];
  // The mono PCM is scaled into two channels; work, no longer needed, serves as their storage.
  if (upmix_ && mixOn_) {
    float* toLeft = work[0][0];
    float* toRight = work[1][0];
    for (int j = 0; j < samples; ++j) {
      toLeft[j] = pcm[0][j] * mix_.MonoToLeft;
      toRight[j] = pcm[0][j] * mix_.MonoToRight;
    }
    left = toLeft;
    right = toRight;
  }
  if (sampleSize_ == 2) {
    // A null right channel asks for mono output.
    kernels_->toPcm16(left, outputChannels_ == 2 ? right : nullptr, samples, reinterpret_cast<int16_t*>(out));
  } else {
    float* o = reinterpret_cast<float*>(out);
    if (outputChannels_ == 2) {
      // Float output is interleaved left and right.
      for (int j = 0; j < samples; ++j) {
        o[2 * j] = left[j];
        o[2 * j + 1] = right[j];
      }
    } else {
      std::memcpy(o, left, sizeof(float) * static_cast<size_t>(samples));
    }
  }
}

void CMpegAudioDecoder::MixSlot(int slot, float* left, float* right) const {
  const int n = 32 >> rateShift_;
  const float* l = subbands_[0][slot];
  const float* r = subbands_[1][slot];
  float* work[2] = {left, right};
  if (mixOn_) {
    if (downmix_) {
      for (int i = 0; i < n; ++i) work[0][i] = mix_.MixFromLeft * l[i] + mix_.MixFromRight * r[i];
    } else if (sourceChannels_ == 2) {
      for (int i = 0; i < n; ++i) {
        work[0][i] = mix_.LeftFromLeft * l[i] + mix_.LeftFromRight * r[i];
        work[1][i] = mix_.RightFromLeft * l[i] + mix_.RightFromRight * r[i];
      }
    } else {
      for (int i = 0; i < n; ++i) work[0][i] = l[i] * mix_.MonoGain;
    }
  } else if (downmix_) {
    for (int i = 0; i < n; ++i) work[0][i] = (l[i] + r[i]) * 0.5f;
  } else {
    std::memcpy(work[0], l, sizeof(float) * static_cast<size_t>(n));
    if (synthChannels_ == 2) std::memcpy(work[1], r, sizeof(float) * static_cast<size_t>(n));
  }
  // Positive balance scales the left channel by 1 - balance (0.25 gives 0.75); negative scales the
  // right channel, and only when two are synthesised.
  if (balance_ > 0) {
    for (int i = 0; i < n; ++i) work[0][i] *= 1 - balance_;
  } else if (balance_ < 0 && synthChannels_ == 2) {
    for (int i = 0; i < n; ++i) work[1][i] *= 1 + balance_;
  }
  if (subbandEqOn_) {
    for (int c = 0; c < synthChannels_; ++c) {
      for (int i = 0; i < n; ++i) work[c][i] *= subbandGains_[i];
    }
  }
}

// ---- stream ----

int CMpegAudioDecoder::Open(CByteStream* source, int* sampleRate, int* stereo, int sixteenBit, int rateShift,
                            int channels) {
  // Close first, so that no earlier stream's state remains.
  Close();
  if (!source || !(source->GetFlags() & kReadable)) return -1;
  source_ = source;
  quickSeek_ = false;
  firstBlockOutdated_ = false;
  sampleSize_ = sixteenBit ? 2 : 4;
  rateShift_ = std::clamp(rateShift, 0, 2);
  // Any other channel count means the source's own.
  requestedChannels_ = (channels == 1 || channels == 2 || channels == -2) ? channels : 0;
  sequential_ = !(source->GetFlags() & kSeekable);
  ResetBitBuffer();
  audioStart_ = 0;
  // The first block is decoded now and held in block_ as block 0, which sets the rate, channels
  // and sizes reported below.
  blockFill_ = DecodeBlock(true, block_);
  if (blockFill_ == 0) {
    source_ = nullptr;
    return -1;
  }
  if (sampleRate) *sampleRate = sampleRate_ >> rateShift_;
  if (stereo) *stereo = outputChannels_ == 2 ? 1 : 0;
  const int flags = kReadable | (sequential_ ? 0 : kSeekable);
  // With an exact frame count the size is frames times bytes per frame: at 4608 bytes per block
  // and two frames, 2304 bytes each.
  const int64_t size = knownFrames_ > 0 ? knownFrames_ * (blockSize_ / framesPerBlock_) : int64_t{blockSize_} * blockCount_;
  CByteStream::Open(flags, 0, size);
  return 0;
}

// The first block was decoded in Open with the old settings; it is redone only if nothing has been
// read and the source can seek back.
void CMpegAudioDecoder::FirstBlockOutdated() {
  const bool untouched = blockNumber_ == 1 && bufferedBlock_ == 0 && readOffset_ == 0 && position() == 0;
  if (untouched && !sequential_ && source_) firstBlockOutdated_ = true;
}

// Rewinds to the first audio frame and clears the decoder state; readOffset_ equal to blockFill_
// makes the next read decode block 0 again.
void CMpegAudioDecoder::DecodeFirstBlockAgain() {
  firstBlockOutdated_ = false;
  source_->Seek(audioStart_);
  ResetBitBuffer();
  end_ = false;
  layer3_.Reset();
  synthesis_[0].Reset();
  synthesis_[1].Reset();
  blockNumber_ = 0;
  bufferedBlock_ = -1;
  readOffset_ = blockFill_ = blockSize_;
}

int CMpegAudioDecoder::ReadRaw(char* buf, int count) {
  if (firstBlockOutdated_) DecodeFirstBlockAgain();
  int done = 0;
  while (done < count) {
    if (readOffset_ >= blockFill_) {
      // Whole blocks go straight to the caller when the samples there are aligned.
      const bool aligned = reinterpret_cast<uintptr_t>(buf + done) % static_cast<uintptr_t>(sampleSize_) == 0;
      // A block decoded straight to the caller is not held, so bufferedBlock_ stays as it was.
      if (count - done >= blockSize_ && aligned) {
        const int got = DecodeBlock(false, buf + done);
        if (got == 0) break;
        ++blockNumber_;
        done += got;
        continue;
      }
      const int got = DecodeBlock(false, block_);
      if (got == 0) break;
      blockFill_ = got;
      // bufferedBlock_ records which block block_ now holds.
      bufferedBlock_ = blockNumber_++;
      readOffset_ = 0;
    }
    const int n = std::min(blockFill_ - readOffset_, count - done);
    std::memcpy(buf + done, block_ + readOffset_, static_cast<size_t>(n));
    readOffset_ += n;
    done += n;
  }
  return done;
}

int CMpegAudioDecoder::PeekRaw(char* buf, int count) {
  if (firstBlockOutdated_) DecodeFirstBlockAgain();
  if (readOffset_ >= blockFill_) {
    const int got = DecodeBlock(false, block_);
    if (got == 0) return 0;
    blockFill_ = got;
    bufferedBlock_ = blockNumber_++;
    readOffset_ = 0;
  }
  const int n = std::min(blockFill_ - readOffset_, count);
  // A negative count copies and returns nothing.
  std::memcpy(buf, block_ + readOffset_, static_cast<size_t>(std::max(n, 0)));
  return std::max(n, 0);
}

// From block g to preRoll_ - 1, frames only feed the main-data reservoir, except the last, which
// is fully decoded to rebuild the overlap unless quickSeek_ is set. For example, preRoll_ 4 and g
// 0 store three blocks and decode the fourth.
void CMpegAudioDecoder::PrerollLayer3(int64_t g) {
  if (g >= preRoll_ && !quickSeek_) layer3_.ZeroOverlap();
  layer3_.EmptyReservoir();
  const bool mpeg1 = ref_.version == kMpeg1;
  const int framesPerBlock = mpeg1 ? 1 : 2;
  for (int64_t i = g; i < preRoll_; ++i) {
    const bool last = i == preRoll_ - 1 && !quickSeek_;
    if (last) {
      if (!ReadFrameHeader(false)) return;
      DecodeLayer3Frames(true);
      if (end_) return;
      continue;
    }
    for (int f = 0; f < framesPerBlock; ++f) {
      if (!ReadFrameHeader(false)) return;
      int available = 0;
      const uint8_t* body = FrameBody(&available);
      layer3_.StoreMainData(cur_, body, available);
      SkipToFrameEnd();
    }
  }
}

int64_t CMpegAudioDecoder::SeekRaw(int64_t position) {
  if (sequential_ || !source_ || blockSize_ == 0) return 0;
  if (firstBlockOutdated_) DecodeFirstBlockAgain();
  position = std::clamp<int64_t>(position, 0, size());
  // k is the block that holds the position; r is the offset into it.
  const int64_t k = position / blockSize_;
  const int r = static_cast<int>(position % blockSize_);
  // Inside the block held in the buffer: only the offset moves. (A block that was decoded
  // straight into a caller's buffer is not held, so it is decoded again.)
  if (k == blockNumber_ - 1 && k == bufferedBlock_ && r <= blockFill_) {
    readOffset_ = r;
    return position;
  }
  blockNumber_ = k;
  // Reading starts preRoll_ blocks back, plus one block to warm the synthesis unless quickSeek_ is
  // set; g counts the blocks that would lie before the stream. k 10 with preRoll_ 4 gives first 5;
  // k 2 gives s -3, g 3, first 0.
  const int64_t s = k - preRoll_ - (quickSeek_ ? 0 : 1);
  const int64_t g = s < 0 ? -s : 0;
  const int64_t first = s + g;
  const int64_t rate = sampleRate_;
  // Start half a frame early: the mean frame length can put the computed offset a byte or two
  // past the frame's real start, and the sync would then skip to the following frame.
  const int64_t offset = audioStart_ + slotSize_ * (first * bytesRemainder_ / rate + first * bytesPerBlock_);
  const int64_t margin = first > 0 ? slotSize_ * bytesPerBlock_ / framesPerBlock_ / 2 : 0;
  source_->Seek(std::max<int64_t>(0, offset - margin));
  ResetBitBuffer();
  end_ = false;
  if (ref_.layer == kLayer3) PrerollLayer3(g);
  if (!quickSeek_) {
    // g = preRoll_ + 1 means k is 0: no block precedes it, so the filters are reset. Otherwise the
    // block before k is decoded without output to fill the synthesis history.
    if (g == preRoll_ + 1) {
      synthesis_[0].Reset();
      synthesis_[1].Reset();
    } else {
      DecodeBlock(false, nullptr);
    }
  }
  // The block before k is used up; the buffer holds no block now.
  readOffset_ = blockFill_ = blockSize_;
  bufferedBlock_ = -1;
  // Only a position inside block k needs that block now; at r = 0 the next read decodes it.
  if (r != 0) {
    const int got = DecodeBlock(false, block_);
    if (got > 0) {
      blockNumber_ = k + 1;
      bufferedBlock_ = k;
      blockFill_ = got;
      readOffset_ = std::min(r, got);
    }
  }
  // If block k could not be decoded, this gives the start of block k.
  return readOffset_ + (blockNumber_ - 1) * blockSize_;
}

// Subband gains take the place of line EQ on Layer III. Adjacent gains are averaged per kept
// subband: at rate shift 1, gains 2i and 2i + 1.
void CMpegAudioDecoder::SetSubbandEq(const float* gains) {
  if (ref_.layer == kLayer3) lineEqOn_ = false;
  if (!gains) {
    subbandEqOn_ = false;
    return;
  }
  bool neutral = true;
  // Neutral only when all 32 gains are exactly 1.
  for (int i = 0; i < 32; ++i) neutral = neutral && gains[i] == 1.0f;
  const int group = 1 << rateShift_;
  for (int i = 0; i < (32 >> rateShift_); ++i) {
    float sum = 0;
    for (int k = 0; k < group; ++k) sum += gains[i * group + k];
    subbandGains_[i] = sum / static_cast<float>(group);
  }
  subbandEqOn_ = !neutral;
}

void CMpegAudioDecoder::SetLineEq(const float* gains) {
  if (!gains) {
    lineEqOn_ = false;
    subbandEqOn_ = false;
    return;
  }
  bool neutral = true;
  for (int i = 0; i < 576; ++i) neutral = neutral && gains[i] == 1.0f;
  if (ref_.layer != kLayer3) {
    float sub[32];
    for (int sb = 0; sb < 32; ++sb) {
      float sum = 0;
      for (int i = 0; i < 18; ++i) sum += gains[sb * 18 + i];
      sub[sb] = sum * 0.055555556f;
    }
    SetSubbandEq(sub);
    if (neutral) subbandEqOn_ = false;
    return;
  }
  const int group = 1 << rateShift_;
  const int lines = 576 >> rateShift_;
  for (int i = 0; i < lines; ++i) {
    float sum = 0;
    for (int k = 0; k < group; ++k) sum += gains[i * group + k];
    lineGains_[i] = sum / static_cast<float>(group);
  }
  // The mean of each three adjacent line gains, also passed to the Layer III decoder.
  for (int i = 0; i < lines / 3; ++i) {
    tripleMeans_[i] = (lineGains_[3 * i] + lineGains_[3 * i + 1] + lineGains_[3 * i + 2]) / 3.0f;
  }
  lineEqOn_ = !neutral;
}

int64_t CMpegAudioDecoder::Control(int code, void* ptr, int64_t arg) {
  switch (code) {
    // At the end only once the held block is used up and no further frame could be read.
    case kCtlDeviceAtEnd: return (readOffset_ >= blockFill_ && end_) ? 1 : 0;
    case kCtlDecoderBalance: {
      // A null pointer sets balance to 1.0f.
      const float balance = ptr ? *static_cast<const float*>(ptr) : 1.0f;
      if (balance != balance_) FirstBlockOutdated();
      balance_ = balance;
      return 1;
    }
    case kCtlDecoderMix: {
      const DecoderMixRecord neutral;
      const auto* m = static_cast<const DecoderMixRecord*>(ptr);
      const bool wasOn = mixOn_;
      const DecoderMixRecord was = mix_;
      // A null record, or one equal byte for byte to the default record, turns mixing off.
      if (!m || std::memcmp(m, &neutral, sizeof neutral) == 0) {
        mixOn_ = false;
      } else {
        mix_ = *m;
        mixOn_ = true;
      }
      // The first block is redecoded only when the mix in effect changed.
      if (mixOn_ != wasOn || (mixOn_ && std::memcmp(&was, &mix_, sizeof mix_) != 0)) FirstBlockOutdated();
      return 1;
    }
    case kCtlDecoderSubbandEq:
    case kCtlDecoderLineEq: {
      const bool wasOn = subbandEqOn_ || lineEqOn_;
      if (code == kCtlDecoderSubbandEq) {
        SetSubbandEq(static_cast<const float*>(ptr));
      } else {
        SetLineEq(static_cast<const float*>(ptr));
      }
      // Any EQ that was on before or is on now may have changed the output.
      if (wasOn || subbandEqOn_ || lineEqOn_) FirstBlockOutdated();
      return 1;
    }
    case kCtlDecoderSetQuickSeek: {
      const bool old = quickSeek_;
      quickSeek_ = arg != 0;
      // The previous setting is returned.
      return old;
    }
    case kCtlDecoderGetQuickSeek: return quickSeek_;
    default: return CByteStream::Control(code, ptr, arg);
  }
}

}  // namespace vplayer
