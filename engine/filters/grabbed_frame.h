// CGrabbedFrame: a captured RGB24 picture behind IVMFrame, kept as a bitmap file image
// (14-byte file header, 40-byte info header, the pixel rows as delivered).
//
// Drawing takes an HDC that is the address of the QPainter the caller paints with
// (CDC::Painter() of the window framework).
#pragma once

#include <vector>

#include "engine/interface/ivm_frame.h"
#include "platform/media/core/media_types.h"

class CGrabbedFrame final : public IVMFrame {
 public:
  // A frame of width x height (height with its sign: positive rows bottom-up), reference count 0.
  CGrabbedFrame(LONG width, LONG height, const BYTE* pixels, DWORD bytes);
  CGrabbedFrame();  // an empty frame

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return refs_.Increment(); }
  ULONG Release() override;

  int Reserved3(int) override { return holds_ ? 0 : 2; }
  int Reserved4(int) override { return holds_ ? 0 : 2; }
  int GetImageSize(int reserved, int* bytes) override;
  int SaveAsBmp(const char* path) override;
  int CopyToClipboard() override;
  int Draw(HDC dc, int x, int y, int width, int height) override;
  int DrawUnscaled(HDC dc, int x, int y) override;

  // The file image SaveAsBmp writes.
  std::vector<BYTE> FileBytes() const;

 private:
  ~CGrabbedFrame() = default;
  bool ToImage(class QImage* image) const;

  RefCount refs_{0};
  bool holds_ = false;
  BITMAPFILEHEADER fileHeader_{};
  BITMAPINFOHEADER infoHeader_{};
  std::vector<BYTE> pixels_;
};
