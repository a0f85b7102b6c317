// Decoded pictures handed downstream by reference: the sample holds a reference to the
// decoder's frame buffers instead of a copy of the pixels.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/com.h"
#include "platform/base/mutex.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/core/media_types.h"

struct AVFrame;

// Video subtype whose samples answer IDecodedFrame; only renderers that list it receive it.
inline constexpr GUID MEDIASUBTYPE_DecodedFrame = MakeGuid("{8FF66A81-9832-4160-95C8-A5A4AEE4EBA4}");

inline constexpr IID IID_IDecodedFrame = MakeGuid("{94F468E7-9731-4280-91B1-A32F10462FA3}");
struct IDecodedFrame : IUnknown {
  // Valid while the sample is referenced.
  virtual const AVFrame* Frame() = 0;

 protected:
  ~IDecodedFrame() = default;
};

// The type a decoder offers for its pictures passed by reference.
CMediaType MakeDecodedFrameType(int width, int height, REFERENCE_TIME timePerFrame);

// Recycles frame samples so that playing allocates nothing per picture. Samples keep the
// pool alive, so they may outlive the decoder that made them.
class CFrameSamplePool {
 public:
  static std::shared_ptr<CFrameSamplePool> Create();
  // A sample referencing `frame`'s buffers (no pixels copied); null when out of memory.
  ComPtr<IMediaSample> Take(const AVFrame* frame);

 private:
  friend class CFrameSample;
  CFrameSamplePool() = default;
  static void Return(class CFrameSample* sample);
  std::weak_ptr<CFrameSamplePool> self_;
  platform::Mutex mutex_;
  std::vector<std::unique_ptr<class CFrameSample>> free_ GUARDED_BY(mutex_);
};
