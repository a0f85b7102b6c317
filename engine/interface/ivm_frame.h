// A grabbed video picture (RGB24) that its holder can draw, copy or save.
#pragma once

#include "platform/base/com.h"

// A device context handle, opaque to the engine: the drawing layer passes its device
// context object (platform::ui CDC*) through it.
struct HDC__;
using HDC = HDC__*;

struct IVMFrame : IUnknown {
  virtual int Reserved3(int unused) = 0;
  virtual int Reserved4(int unused) = 0;
  virtual int GetImageSize(int reserved, int* bytes) = 0;
  virtual int SaveAsBmp(const char* path) = 0;
  virtual int CopyToClipboard() = 0;
  virtual int Draw(HDC dc, int x, int y, int width, int height) = 0;
  virtual int DrawUnscaled(HDC dc, int x, int y) = 0;

 protected:
  ~IVMFrame() = default;
};
