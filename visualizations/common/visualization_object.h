// What both plug-in objects share: reference counting, QueryInterface, GetInfo's texts,
// GetOptions, and the common start of Render (pixel format check, bottom-up buffers).
#pragma once

#include <new>

#include "platform/base/com.h"
#include "visualizations/common/pixel_target.h"
#include "visualizations/common/vis_interface.h"

namespace vis {
struct VisualizationInfo {
  const char* name;
  const char* author;
  const char* description;
};

class CVisualizationObject : public IVisualization {
 public:
  CVisualizationObject(const CVisualizationObject&) = delete;
  CVisualizationObject& operator=(const CVisualizationObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetInfo(char* name, char* author, char* description) override;
  HRESULT GetOptions(std::int32_t* a, BYTE* b, std::int32_t unused) override;
  HRESULT Render(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::int32_t pitch,
                 std::int32_t bitsPerPixel, const VisData* data) override;

 protected:
  // Starts with a count of 0: the factory takes the first reference.
  explicit CVisualizationObject(const VisualizationInfo& info) : refs_(0), info_(info) {}
  virtual ~CVisualizationObject() = default;

  // Draws one frame into a 32-bit target already turned top-down.
  virtual HRESULT RenderFrame(const PixelTarget& target, const VisData& data) = 0;

 private:
  RefCount refs_;
  VisualizationInfo info_;
};

// The factory's steps: a new object or E_OUTOFMEMORY, and the first reference.
template <typename Object>
HRESULT CreateVisualizationObject(IVisualization** out) {
  if (out == nullptr) return E_POINTER;
  auto* object = new (std::nothrow) Object();
  *out = object;
  if (object == nullptr) return E_OUTOFMEMORY;
  object->AddRef();
  return S_OK;
}
}  // namespace vis
