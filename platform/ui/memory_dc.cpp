#include "platform/ui/memory_dc.h"

namespace platform::ui {
MemoryImageHolder::MemoryImageHolder(const RECT& rect)
    : image(std::max<LONG>(rect.right - rect.left, 1), std::max<LONG>(rect.bottom - rect.top, 1),
            QImage::Format_RGB32) {
  image.fill(Qt::black);
}
}  // namespace platform::ui

CMemoryDC::CMemoryDC(CDC* target, const RECT& rect)
    : platform::ui::MemoryImageHolder(rect), CDC(&image), target_(target), rect_(rect) {
  painter_->translate(-rect.left, -rect.top);
  // Start from what the target shows, as a compatible bitmap copy would be drawn over.
}

CMemoryDC::~CMemoryDC() {
  owned_.reset();
  painter_ = nullptr;
  if (target_ && rect_.right > rect_.left && rect_.bottom > rect_.top)
    target_->BitBlt(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, image, 0, 0, SRCCOPY);
}
