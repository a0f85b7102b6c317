// Conversion of decoded pictures into the uncompressed video types of the graph.
#pragma once

#include "platform/media/core/media_types.h"

struct AVFrame;
class PictureScaler;

// Planar 4:2:0 (I420) of the given size.
CMediaType MakePlanarType(int width, int height, REFERENCE_TIME timePerFrame);
bool IsConvertibleSubtype(const GUID& subtype);
// Converts `frame` into `dst` laid out as `mt` (RGB32/RGB24 DIB rows, bottom-up when the
// height is positive; or I420). `scaler` is kept between calls.
bool ConvertFrame(const AVFrame* frame, const CMediaType& mt, BYTE* dst, PictureScaler* scaler);
