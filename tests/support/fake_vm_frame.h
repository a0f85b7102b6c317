// A grabbed picture for tests: one colour, a size, and a shared record of what was done
// with it (saves, clipboard copies, draws, releases).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/interface/ivm_frame.h"

class FakeVMFrame final : public IVMFrame {
 public:
  struct Log {
    std::vector<std::string> saved;  // paths written
    int clipboardCopies = 0;
    int draws = 0;
    int released = 0;
    bool failSave = false;
    bool failClipboard = false;
    // Paints a draw into the device context when set (UI tests); gets the colour.
    std::function<void(HDC dc, int x, int y, int width, int height, unsigned rgb)> paint;
  };

  // A new frame with one reference; rgb is the picture's colour (0xRRGGBB).
  static FakeVMFrame* Create(std::shared_ptr<Log> log, unsigned rgb = 0x808080, int width = 16, int height = 16);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  int Reserved3(int) override { return 3; }
  int Reserved4(int) override { return 3; }
  int GetImageSize(int reserved, int* bytes) override;
  // Writes a real 24-bit bottom-up BMP file of the colour.
  int SaveAsBmp(const char* path) override;
  int CopyToClipboard() override;
  // Fills the rectangle of the device context (a CDC*) with the colour.
  int Draw(HDC dc, int x, int y, int width, int height) override;
  int DrawUnscaled(HDC dc, int x, int y) override { return Draw(dc, x, y, width_, height_); }

 private:
  FakeVMFrame(std::shared_ptr<Log> log, unsigned rgb, int width, int height)
      : log_(std::move(log)), rgb_(rgb), width_(width), height_(height) {}
  ~FakeVMFrame() = default;
  RefCount refs_;
  std::shared_ptr<Log> log_;
  unsigned rgb_;
  int width_, height_;
};
