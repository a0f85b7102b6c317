// One picture of the video window: 32-bit RGB pixels, or a decoded frame held by reference
// that is converted only when painted, straight to the size it is painted at.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/base/com.h"
#include "platform/media/core/interfaces.h"

struct AVFrame;
class PictureScaler;

namespace platform::media {

class VideoPicture {
 public:
  VideoPicture() = default;
  static VideoPicture FromImage(QImage image);
  // `sample` must answer IDecodedFrame; a null picture otherwise.
  static VideoPicture FromFrame(IMediaSample* sample);

  bool IsNull() const { return image_.isNull() && !frame_; }
  bool IsFrame() const { return frame_ != nullptr; }
  QSize Size() const;
  // The picture as 32-bit RGB of `size` in `canvas`, whose pixels are reused when it already
  // has that size. `scaler` is kept between calls (one thread only).
  bool RenderInto(QImage* canvas, QSize size, PictureScaler* scaler) const;
  // A decoded frame converted into `area` of 32-bit RGB rows starting at `bits`.
  bool RenderInto(uchar* bits, int bytesPerLine, QRect area, PictureScaler* scaler) const;
  // An independent copy at the picture's own size.
  QImage ToImage() const;

 private:
  QImage image_;
  ComPtr<IMediaSample> sample_;
  const AVFrame* frame_ = nullptr;
};

}  // namespace platform::media
