/*
 * Builds the I420 media type the decoder offers and converts a decoded frame into an output buffer
 * laid out as RGB32, RGB24 or I420, through a PictureScaler. ConvertFrame maps the subtype to a
 * pixel format and works out where each plane and row starts, then leaves the conversion to Scale.
 */
#include "platform/media/ffmpeg/pixel_convert.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "platform/media/ffmpeg/picture_scaler.h"

CMediaType MakePlanarType(int width, int height, REFERENCE_TIME timePerFrame) {
  CMediaType mt(MEDIATYPE_Video, MEDIASUBTYPE_I420);
  VIDEOINFOHEADER vih;
  vih.rcSource = RECT{0, 0, width, height};
  vih.rcTarget = vih.rcSource;
  vih.AvgTimePerFrame = timePerFrame;
  vih.bmiHeader.biWidth = width;
  vih.bmiHeader.biHeight = height;
  vih.bmiHeader.biBitCount = 12;
  vih.bmiHeader.biCompression = 0x30323449;  // 'I420'
  vih.bmiHeader.biSizeImage =
      static_cast<DWORD>(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1));
  mt.SetFormat(FORMAT_VideoInfo, vih);
  mt.lSampleSize = vih.bmiHeader.biSizeImage;
  return mt;
}

bool IsConvertibleSubtype(const GUID& subtype) {
  return subtype == MEDIASUBTYPE_RGB32 || subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_I420;
}

bool ConvertFrame(const AVFrame* frame, const CMediaType& mt, BYTE* dst, PictureScaler* scaler) {
  const VIDEOINFOHEADER* vih = mt.VideoInfo();
  if (!vih) return false;
  const int w = vih->bmiHeader.biWidth;
  const bool bottomUp = vih->bmiHeader.biHeight > 0;
  const int h = bottomUp ? vih->bmiHeader.biHeight : -vih->bmiHeader.biHeight;
  AVPixelFormat target;
  if (mt.subtype == MEDIASUBTYPE_RGB32)
    target = AV_PIX_FMT_BGRA;
  else if (mt.subtype == MEDIASUBTYPE_RGB24)
    target = AV_PIX_FMT_BGR24;
  else if (mt.subtype == MEDIASUBTYPE_I420)
    target = AV_PIX_FMT_YUV420P;
  else
    return false;
  uint8_t* planes[4] = {};
  int strides[4] = {};
  if (target == AV_PIX_FMT_YUV420P) {
    av_image_fill_arrays(planes, strides, dst, target, w, h, 1);
  } else {
    const int bpp = target == AV_PIX_FMT_BGRA ? 4 : 3;
    // DIB rows are padded to four bytes: a width of 101 in RGB24 gives 303 bytes, rounded up to
    // 304.
    const int stride = (w * bpp + 3) & ~3;
    // With a positive height, the picture's top row goes into the buffer's last row, and the
    // negative stride walks backwards through the buffer.
    planes[0] = bottomUp ? dst + static_cast<std::ptrdiff_t>(stride) * (h - 1) : dst;
    strides[0] = bottomUp ? -stride : stride;
  }
  return scaler->Scale(frame, target, w, h, planes, strides);
}
