/*
 * Holds one picture as either a QImage or a decoded frame taken from a sample. A frame is
 * converted only when rendered, by PictureScaler, straight into packed B, G, R, 255 rows at the
 * target size. Image pictures are copied or scaled instead.
 */
#include "platform/media/render/video_picture.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/ffmpeg/frame_sample.h"
#include "platform/media/ffmpeg/picture_scaler.h"

namespace platform::media {

VideoPicture VideoPicture::FromImage(QImage image) {
  VideoPicture picture;
  picture.image_ = std::move(image);
  return picture;
}

VideoPicture VideoPicture::FromFrame(IMediaSample* sample) {
  VideoPicture picture;
  ComPtr<IDecodedFrame> decoded;
  if (!sample || FAILED(sample->QueryInterface(IID_IDecodedFrame, decoded.PutVoid()))) return picture;
  const AVFrame* frame = decoded->Frame();
  if (!frame || frame->width <= 0 || frame->height <= 0) return picture;
  // The sample is kept together with frame_, which is the frame the sample exposes.
  picture.sample_ = ComPtr<IMediaSample>(sample);
  picture.frame_ = frame;
  return picture;
}

QSize VideoPicture::Size() const {
  if (frame_) return QSize(frame_->width, frame_->height);
  return image_.size();
}

bool VideoPicture::RenderInto(QImage* canvas, QSize size, PictureScaler* scaler) const {
  if (IsNull() || size.isEmpty()) return false;
  if (!frame_) {
    *canvas = image_.size() == size ? image_ : image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return true;
  }
  // The canvas is reallocated only when its size or format differs, so repeated paints at one size
  // reuse its pixels.
  if (canvas->size() != size || canvas->format() != QImage::Format_RGB32) *canvas = QImage(size, QImage::Format_RGB32);
  if (canvas->isNull()) return false;
  return RenderInto(canvas->bits(), static_cast<int>(canvas->bytesPerLine()), canvas->rect(), scaler);
}

bool VideoPicture::RenderInto(uchar* bits, int bytesPerLine, QRect area, PictureScaler* scaler) const {
  if (!frame_ || area.isEmpty()) return false;
  // 32-bit RGB in memory order B, G, R, 255: the layout of QImage::Format_RGB32.
  uint8_t* planes[4] = {bits + static_cast<std::ptrdiff_t>(area.top()) * bytesPerLine + area.left() * 4, nullptr,
                        nullptr, nullptr};
  // Only the first plane is used for the packed output. For example, with area (10, 2) and 2560
  // bytes per line, writing starts 2 × 2560 + 10 × 4 = 5160 bytes in.
  const int strides[4] = {bytesPerLine, 0, 0, 0};
  return scaler->Scale(frame_, AV_PIX_FMT_BGRA, area.width(), area.height(), planes, strides);
}

QImage VideoPicture::ToImage() const {
  if (!frame_) return image_.copy();
  QImage image;
  PictureScaler scaler;
  // A scaler made just for this call; if the conversion fails, the returned image may be null.
  RenderInto(&image, Size(), &scaler);
  return image;
}

}  // namespace platform::media
