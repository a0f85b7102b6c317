// Colour converter: uncompressed planar 4:2:0 or RGB pictures into 32-bit or 24-bit RGB.
#pragma once

#include "platform/media/base/transform_filter.h"
#include "platform/media/ffmpeg/picture_scaler.h"

inline constexpr CLSID CLSID_ColourConverter = MakeGuid("{91B7E04C-6F28-4D3A-8C15-2A9E73F0B6D1}");

// A transform filter: each input sample gives one converted output sample.
class CColourConverter final : public CTransformFilter {
 public:
  CColourConverter();
  HRESULT CheckInputType(const CMediaType& in) override;
  HRESULT CheckTransform(const CMediaType& in, const CMediaType& out) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(LONG* count, LONG* size) override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

 private:
  // Handed to every ConvertFrame call, so what it sets up outlasts a single picture.
  PictureScaler scaler_;
};
