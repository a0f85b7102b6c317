/*
 * Converts uncompressed I420 or RGB pictures to RGB32 or RGB24 of the same size. Transform points
 * an AVFrame at the input sample's bytes and hands it to ConvertFrame, together with the output
 * type and the filter's scaler, which lasts across pictures.
 */
#include "platform/media/ffmpeg/colour_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include "platform/media/ffmpeg/pixel_convert.h"

namespace {
// A negative biHeight marks a top-down picture, and the height given back is always positive.
// Example: -480 gives 480.
[[nodiscard]] bool Dimensions(const CMediaType& mt, int* w, int* h) {
  const VIDEOINFOHEADER* vih = mt.VideoInfo();
  if (!vih || vih->bmiHeader.biWidth <= 0 || vih->bmiHeader.biHeight == 0) return false;
  *w = vih->bmiHeader.biWidth;
  *h = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
  return true;
}
}  // namespace

CColourConverter::CColourConverter() : CTransformFilter("Colour Space Converter", CLSID_ColourConverter) {}

HRESULT CColourConverter::CheckInputType(const CMediaType& in) {
  int w, h;
  if (in.majortype != MEDIATYPE_Video || !IsConvertibleSubtype(in.subtype) || !Dimensions(in, &w, &h))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CColourConverter::CheckTransform(const CMediaType& in, const CMediaType& out) {
  int w, h, ow, oh;
  if (out.majortype != MEDIATYPE_Video || (out.subtype != MEDIASUBTYPE_RGB32 && out.subtype != MEDIASUBTYPE_RGB24))
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (!Dimensions(in, &w, &h) || !Dimensions(out, &ow, &oh) || w != ow || h != oh) return VFW_E_TYPE_NOT_ACCEPTED;
  if (in.subtype == out.subtype && in.format == out.format) return VFW_E_TYPE_NOT_ACCEPTED;  // nothing to convert
  return S_OK;
}

HRESULT CColourConverter::GetMediaType(int position, CMediaType* mt) {
  const CMediaType& in = input_->CurrentMediaType();
  int w, h;
  if (!Dimensions(in, &w, &h)) return S_FALSE;
  const REFERENCE_TIME perFrame = in.VideoInfo()->AvgTimePerFrame;
  switch (position) {
    // RGB32 is offered first, with a negative height so it is top-down; bottom-up RGB24 comes
    // second.
    case 0: *mt = MakeRgbType(MEDIASUBTYPE_RGB32, w, -h, perFrame); return S_OK;
    case 1: *mt = MakeRgbType(MEDIASUBTYPE_RGB24, w, h, perFrame); return S_OK;
    default: return S_FALSE;
  }
}

HRESULT CColourConverter::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = static_cast<LONG>(output_->CurrentMediaType().lSampleSize);
  return S_OK;
}

HRESULT CColourConverter::Transform(IMediaSample* in, IMediaSample* out) {
  const CMediaType& inType = input_->CurrentMediaType();
  const VIDEOINFOHEADER* vih = inType.VideoInfo();
  int w, h;
  if (!Dimensions(inType, &w, &h)) return E_FAIL;
  BYTE *src = nullptr, *dst = nullptr;
  in->GetPointer(&src);
  out->GetPointer(&dst);
  AVFrame* frame = av_frame_alloc();
  if (!frame) return E_OUTOFMEMORY;
  frame->width = w;
  frame->height = h;
  if (inType.subtype == MEDIASUBTYPE_I420) {
    frame->format = AV_PIX_FMT_YUV420P;
    // With alignment 1, the three planes lie packed one after another with no row padding.
    av_image_fill_arrays(frame->data, frame->linesize, src, AV_PIX_FMT_YUV420P, w, h, 1);
  } else {
    const bool rgb32 = inType.subtype == MEDIASUBTYPE_RGB32;
    frame->format = rgb32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
    // Rows are padded to 4 bytes. Example: width 641 in RGB24 is 1,923 bytes, rounded up to 1,924.
    const int stride = (w * (rgb32 ? 4 : 3) + 3) & ~3;
    const bool bottomUp = vih->bmiHeader.biHeight > 0;
    // A bottom-up picture starts at its last row and steps back with a negative line size, so the
    // frame reads the top row first.
    frame->data[0] = bottomUp ? src + static_cast<std::ptrdiff_t>(stride) * (h - 1) : src;
    frame->linesize[0] = bottomUp ? -stride : stride;
  }
  const bool ok = ConvertFrame(frame, output_->CurrentMediaType(), dst, &scaler_);
  av_frame_free(&frame);
  if (!ok) return E_FAIL;
  // The output always fills the type's whole sample size.
  out->SetActualDataLength(static_cast<LONG>(output_->CurrentMediaType().lSampleSize));
  return S_OK;
}
