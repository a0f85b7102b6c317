/*
 * Keeps one captured RGB24 picture as a bitmap file image and serves it through IVMFrame. The
 * constructor copies the rows and fills both headers. FileBytes joins the headers and rows for
 * SaveAsBmp. ToImage turns the rows into a top-down QImage, which the clipboard and both drawing
 * calls share. Each public call checks holds_ first, so a default-constructed frame answers
 * kPlayerNotNow before any argument is looked at. Release deletes the object when the count
 * reaches zero.
 */
#include "engine/filters/grabbed_frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>

#include "engine/interface/player_types.h"

CGrabbedFrame::CGrabbedFrame() = default;

// The pixel data starts after both headers (14 + 40 = 54). For 320 x 240 rows of 960 bytes, bfSize
// is 230400 + 54 = 230454.
CGrabbedFrame::CGrabbedFrame(LONG width, LONG height, const BYTE* pixels, DWORD bytes)
    : holds_(true), pixels_(pixels, pixels + bytes) {
  fileHeader_.bfType = 0x4D42;
  fileHeader_.bfSize = bytes + 54;
  fileHeader_.bfOffBits = 54;
  infoHeader_.biSize = 40;
  infoHeader_.biWidth = width;
  infoHeader_.biHeight = height;
  infoHeader_.biPlanes = 1;
  infoHeader_.biBitCount = 24;
  infoHeader_.biCompression = BI_RGB;
  infoHeader_.biSizeImage = bytes;
}

HRESULT CGrabbedFrame::QueryInterface(REFIID iid, void** out) {
  return QueryInterfaceFor<IVMFrame>(this, iid, out, IID_IVMFrame);
}

ULONG CGrabbedFrame::Release() {
  const ULONG left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

int CGrabbedFrame::GetImageSize(int, int* bytes) {
  if (!holds_) return kPlayerNotNow;
  if (!bytes) return kPlayerBadArgument;
  *bytes = static_cast<int>(pixels_.size());
  return kPlayerOk;
}

// Copies the structs' bytes as they are, so the file layout depends on both headers holding their
// fields at the bitmap offsets with no padding.
std::vector<BYTE> CGrabbedFrame::FileBytes() const {
  std::vector<BYTE> out(54 + pixels_.size());
  std::memcpy(out.data(), &fileHeader_, 14);
  std::memcpy(out.data() + 14, &infoHeader_, 40);
  if (!pixels_.empty()) std::memcpy(out.data() + 54, pixels_.data(), pixels_.size());
  return out;
}

int CGrabbedFrame::SaveAsBmp(const char* path) {
  if (!holds_) return kPlayerNotNow;
  if (!path) return kPlayerFailed;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return kPlayerFailed;
  const std::vector<BYTE> bytes = FileBytes();
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs before ok is tested, so the file is closed even after a short write; either
  // failure gives kPlayerFailed.
  return std::fclose(f) == 0 && ok ? kPlayerOk : kPlayerFailed;
}

bool CGrabbedFrame::ToImage(QImage* image) const {
  const int w = infoHeader_.biWidth;
  const bool bottomUp = infoHeader_.biHeight > 0;
  const int h = bottomUp ? infoHeader_.biHeight : -infoHeader_.biHeight;
  // Each row is padded to a multiple of 4 bytes: width 2 gives 6 bytes, rounded up to 8.
  const int stride = (w * 3 + 3) & ~3;
  if (w <= 0 || h <= 0 || pixels_.size() < static_cast<std::size_t>(stride) * h) return false;
  // The view reads pixels_ without copying it. mirrored and copy each give an image of its own.
  // Mirroring puts the last stored row of a bottom-up frame at the top.
  QImage view(pixels_.data(), w, h, stride, QImage::Format_BGR888);
  *image = bottomUp ? view.mirrored(false, true) : view.copy();
  return true;
}

int CGrabbedFrame::CopyToClipboard() {
  if (!holds_) return kPlayerNotNow;
  QImage image;
  // The clipboard needs a QGuiApplication; without one, or with too few bytes for the rows, the
  // call fails.
  if (!ToImage(&image) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return kPlayerFailed;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return kPlayerFailed;
  clipboard->setImage(image);
  return kPlayerOk;
}

int CGrabbedFrame::Draw(HDC dc, int x, int y, int width, int height) {
  if (!holds_) return kPlayerNotNow;
  auto* painter = reinterpret_cast<QPainter*>(dc);
  QImage image;
  if (!painter || !painter->isActive() || !ToImage(&image)) return kPlayerFailed;
  // Colour-on-colour stretching: rows and columns are copied or dropped, never blended;
  // the painter keeps that mode afterwards.
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(QRect(x, y, width, height), image);
  return kPlayerOk;
}

int CGrabbedFrame::DrawUnscaled(HDC dc, int x, int y) {
  if (!holds_) return kPlayerNotNow;
  auto* painter = reinterpret_cast<QPainter*>(dc);
  QImage image;
  if (!painter || !painter->isActive() || !ToImage(&image)) return kPlayerFailed;
  painter->drawImage(QPoint(x, y), image);
  return kPlayerOk;
}
