// An off-screen device context for one rectangle of a target: drawing uses the target's
// coordinates and lands on the target in one block transfer when the object goes away.
#pragma once

#include "platform/ui/gdi.h"

namespace platform::ui {
struct MemoryImageHolder {
  explicit MemoryImageHolder(const RECT& rect);
  QImage image;
};
}  // namespace platform::ui

class CMemoryDC : private platform::ui::MemoryImageHolder, public CDC {
 public:
  CMemoryDC(CDC* target, const RECT& rect);
  ~CMemoryDC() override;

 private:
  CDC* target_;
  RECT rect_;
};
