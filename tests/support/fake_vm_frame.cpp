/*
 * Implements a test picture that reports every save, clipboard copy, draw and final release into a
 * Log shared with the test, and fails saves or copies when the Log asks it to. The frame is
 * reference counted: Create hands out one reference, QueryInterface adds one, and the Release that
 * reaches zero counts itself in the Log and deletes the frame.
 */
#include "tests/support/fake_vm_frame.h"

#include <cstdint>
#include <fstream>

#include "engine/interface/player_types.h"

FakeVMFrame* FakeVMFrame::Create(std::shared_ptr<Log> log, unsigned rgb, int width, int height) {
  return new FakeVMFrame(std::move(log), rgb, width, height);
}

HRESULT FakeVMFrame::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid != IID_IUnknown) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *out = static_cast<IUnknown*>(this);
  return S_OK;
}

ULONG FakeVMFrame::AddRef() { return refs_.Increment(); }

ULONG FakeVMFrame::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) {
    ++log_->released;
    delete this;
  }
  return left;
}

int FakeVMFrame::GetImageSize(int, int* bytes) {
  // Each row is padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16, so
  // the size is 16 × height.
  if (bytes) *bytes = ((width_ * 3 + 3) / 4 * 4) * height_;
  return kPlayerOk;
}

int FakeVMFrame::SaveAsBmp(const char* path) {
  if (log_->failSave || path == nullptr) return kPlayerFailed;
  const int stride = (width_ * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = static_cast<std::uint32_t>(stride * height_);
  std::ofstream file(path, std::ios::binary);
  if (!file) return kPlayerFailed;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  file.put('B');
  file.put('M');
  // The file header takes 14 bytes and the info header 40, so the pixels start at offset 54.
  put(14 + 40 + pixels, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<std::uint32_t>(width_), 4);
  put(static_cast<std::uint32_t>(height_), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(pixels, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = 0; y < height_; ++y) {
    // Bytes go blue, green, red, so the low byte of 0xRRGGBB is written first.
    for (int x = 0; x < width_; ++x) put(rgb_ & 0xFF, 1), put((rgb_ >> 8) & 0xFF, 1), put((rgb_ >> 16) & 0xFF, 1);
    for (int pad = width_ * 3; pad < stride; ++pad) file.put(0);
  }
  if (!file) return kPlayerFailed;
  log_->saved.emplace_back(path);
  return kPlayerOk;
}

int FakeVMFrame::CopyToClipboard() {
  if (log_->failClipboard) return kPlayerFailed;
  ++log_->clipboardCopies;
  return kPlayerOk;
}

int FakeVMFrame::Draw(HDC dc, int x, int y, int width, int height) {
  ++log_->draws;
  if (log_->paint) log_->paint(dc, x, y, width, height, rgb_);
  return kPlayerOk;
}
