/*
 * Implements the shared half of a plug-in object: COM identity and reference counting, the info
 * texts, fixed options, and Render's checks before a subclass draws. Render turns the host's
 * pointer and pitch into a top-down PixelTarget and substitutes silence for a missing audio block,
 * so RenderFrame always receives a VisData it can read.
 */
#include "visualizations/common/visualization_object.h"

#include <cstring>
#include <new>

namespace vis {
namespace {
void CopyText(char* buffer, const char* text) {
  // Copies the terminator too, so the host's buffer must have room for it (see
  // kVisInfoTextCapacity).
  if (buffer != nullptr) std::memcpy(buffer, text, std::strlen(text) + 1);
}

// Stands in for a host that passes no audio block.
const VisData& SilentData() {
  static const VisData silence{};
  return silence;
}
}  // namespace

HRESULT CVisualizationObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IVisualization) {
    *out = static_cast<IVisualization*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG CVisualizationObject::AddRef() { return refs_.Increment(); }

ULONG CVisualizationObject::Release() {
  const ULONG count = refs_.Decrement();
  // After delete, only the local copy of the count is read.
  if (count == 0) delete this;
  return count;
}

HRESULT CVisualizationObject::GetInfo(char* name, char* author, char* description) {
  CopyText(name, info_.name);
  CopyText(author, info_.author);
  CopyText(description, info_.description);
  return S_OK;
}

HRESULT CVisualizationObject::GetOptions(std::int32_t* a, BYTE* b, std::int32_t) {
  if (a != nullptr) *a = 0;
  if (b != nullptr) *b = 1;
  return S_OK;
}

HRESULT CVisualizationObject::Render(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                     std::int32_t pitch, std::int32_t bitsPerPixel,
                                     const VisData* data) {
  if (bitsPerPixel != 32) return E_FAIL;
  try {
    return RenderFrame(MakePixelTarget(pixels, width, height, pitch), data ? *data : SilentData());
  } catch (const std::bad_alloc&) {
    return E_FAIL;  // no exception crosses the plug-in's interface
  }
}
}  // namespace vis
